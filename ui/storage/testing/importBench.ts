// Peak memory of importing an archive that unpacks to 1 GiB, through the real
// host services: `name value unit` lines. Run by bench/import.
import { readFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { deflateRawSync, constants as zlibConstants } from "node:zlib";
import { buf as crc32 } from "crc-32";
import { unzipSync } from "fflate";
import { setTransport } from "../../native/invoke";
import { startHarness } from "../../native/testing/harness";
import { ExportProject, ImportProject } from "../archive";
import { CreateProject, DeleteProject, LoadProject } from "../index";
import { rawZip } from "./rawZip";

const MIB = 1024 * 1024;
const BLOCKS = 1024;

// A deflate stream of `BLOCKS` flushed copies of one 1 MiB block that packs
// about 30 times (mostly zeros, one random byte in fifty), then an empty final
// block: 1 GiB unpacked, well inside the packing limit.
function bigEntry(): { packed: Uint8Array; crc: number } {
  const block = Buffer.alloc(MIB);
  let seed = 1;
  for (let i = 0; i < MIB; i += 50) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    block[i] = seed >>> 24;
  }
  const packedBlock = deflateRawSync(block, { level: 6, finishFlush: zlibConstants.Z_FULL_FLUSH });
  let crc = 0;
  for (let i = 0; i < BLOCKS; i++) crc = crc32(block, crc);
  const packed = Buffer.concat([...Array<Buffer>(BLOCKS).fill(packedBlock), Buffer.from([0x03, 0x00])]);
  return { packed: new Uint8Array(packed), crc: crc >>> 0 };
}

function hostPeakMiB(pid: number): number {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
  return line ? Number(line[1]) / 1024 : NaN;
}

async function main(): Promise<void> {
  const harness = await startHarness();
  setTransport(harness.transport);
  try {
    const source = await CreateProject("source");
    const database = unzipSync(await ExportProject(source))["source/source.db"]!;
    await DeleteProject(source);
    const { packed, crc } = bigEntry();
    const archive = rawZip([
      { name: "source/source.db", data: database },
      { name: "source/big.bin", data: packed, method: 8, size: BLOCKS * MIB, crc },
    ]);

    globalThis.gc?.();
    const base = process.memoryUsage();
    let peakRss = base.rss;
    let peakBuffers = base.arrayBuffers;
    const sampler = setInterval(() => {
      const now = process.memoryUsage();
      peakRss = Math.max(peakRss, now.rss);
      peakBuffers = Math.max(peakBuffers, now.arrayBuffers);
    }, 2);
    const start = performance.now();
    await ImportProject("imported", archive);
    const ms = performance.now() - start;
    clearInterval(sampler);
    await LoadProject("imported");

    console.log(`import.archive_bytes ${(archive.length / MIB).toFixed(1)} MiB`);
    console.log(`import.unpacked_bytes ${BLOCKS} MiB`);
    console.log(`import.page.peak_rss_growth ${((peakRss - base.rss) / MIB).toFixed(1)} MiB`);
    console.log(`import.page.peak_array_buffer_growth ${((peakBuffers - base.arrayBuffers) / MIB).toFixed(1)} MiB`);
    console.log(`import.ms ${ms.toFixed(0)} ms`);
    const pid = harness.pid;
    if (pid) console.log(`import.host.peak_rss ${hostPeakMiB(pid).toFixed(1)} MiB`);
  } finally {
    await harness.stop();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
