// Times the bridge through the real window: a small command's round trip,
// 64 MiB written and read back over the raw-byte path, and a project archive
// of about 200 MiB exported and imported as the settings and open-project
// pages do it, each against cp of the same bytes. Prints `name value unit` lines.
import { spawnSync } from "node:child_process";
import { closeSync, fsyncSync, openSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { line, median, realWindow, serveSources } from "./session";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
// bench/scale asks for the archive alone, under its own names.
const ARCHIVE_ONLY = process.env.BENCH_ARCHIVE_ONLY === "1";
const PREFIX = process.env.BENCH_PREFIX ?? "bridge";
const ARCHIVE_FILES = 20;
const ARCHIVE_MIB_EACH = 10;

function cp(source: string, target: string, durable: boolean): number {
  const start = process.hrtime.bigint();
  spawnSync("cp", [source, target]);
  if (durable) {
    // As durable as the file service's write, which syncs before it replaces.
    const fd = openSync(target, "r");
    fsyncSync(fd);
    closeSync(fd);
  }
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  rmSync(target);
  return ms;
}

const cpTimes = (source: string, durable: boolean) =>
  Array.from({ length: RUNS }, (_, r) => cp(source, `${source}.copy-${r}`, durable));

const sources = await serveSources();
const page = await realWindow(sources);
try {
  const module = "bench/bridgePage.ts";
  if (!ARCHIVE_ONLY) {
    const roundTrips = await page.call<number[]>(module, "roundTrips");
    const rawPath = join(page.appData, "bench-64mib.bin");
    const raw = await page.call<{ write: number; read: number }[]>(module, "rawBytes", rawPath, 64, RUNS);
    rmSync(rawPath, { force: true });
    const rawSource = join(page.home, "cp-64mib.bin");
    writeFileSync(rawSource, Buffer.alloc(64 << 20, 7));
    const rawCp = median(cpTimes(rawSource, false));
    const rawTotal = median(raw.map((r) => r.write + r.read));
    line("bridge.roundtrip.us", median(roundTrips), "us", 1);
    line("bridge.64mib.write.ms", median(raw.map((r) => r.write)), "ms", 1);
    line("bridge.64mib.read.ms", median(raw.map((r) => r.read)), "ms", 1);
    line("bridge.64mib.ms", rawTotal, "ms", 1);
    line("bridge.cp.ms", rawCp, "ms", 1);
    line("bridge.64mib.ratio", rawTotal / rawCp, "x", 2);
  }

  await page.call(module, "makeLargeProject", "bench-archive", ARCHIVE_FILES, ARCHIVE_MIB_EACH);
  const archive = join(page.appData, "bench-archive.ombrelvistan");
  const exports: number[] = [];
  const exportWrites: number[] = [];
  const imports: number[] = [];
  const importReads: number[] = [];
  let bytes = 0;
  for (let r = 0; r < RUNS; r++) {
    const out = await page.call<{ ms: number; writeMs: number; bytes: number }>(
      module,
      "exportArchive",
      "bench-archive",
      archive,
    );
    exports.push(out.ms);
    exportWrites.push(out.writeMs);
    bytes = out.bytes;
    const back = await page.call<{ ms: number; readMs: number }>(
      module,
      "importArchive",
      archive,
      `bench-imported-${r}`,
    );
    imports.push(back.ms);
    importReads.push(back.readMs);
  }
  const archiveCp = median(cpTimes(archive, false));
  const archiveCpSync = median(cpTimes(archive, true));
  if (statSync(archive).size !== bytes) throw new Error("the written archive differs in size from the exported one");

  const mib = bytes / 2 ** 20;
  const rate = (ms: number) => mib / (ms / 1000);
  line(`${PREFIX}.archive.mib`, mib, "MiB", 1);
  line(`${PREFIX}.archive.export.ms`, median(exports), "ms", 1);
  line(`${PREFIX}.archive.import.ms`, median(imports), "ms", 1);
  line(`${PREFIX}.archive.export.write.ms`, median(exportWrites), "ms", 1);
  line(`${PREFIX}.archive.import.read.ms`, median(importReads), "ms", 1);
  line(`${PREFIX}.archive.export.mibs`, rate(median(exports)), "MiB/s", 1);
  line(`${PREFIX}.archive.import.mibs`, rate(median(imports)), "MiB/s", 1);
  line(`${PREFIX}.archive.mibs`, rate(Math.max(median(exports), median(imports))), "MiB/s", 1);
  line(`${PREFIX}.cp.mibs`, rate(archiveCp), "MiB/s", 1);
  line(`${PREFIX}.cp.sync.mibs`, rate(archiveCpSync), "MiB/s", 1);
  line(`${PREFIX}.archive.cp.ratio`, rate(Math.max(median(exports), median(imports))) / rate(archiveCp), "x_cp", 3);
  line(
    `${PREFIX}.archive.cp.sync.ratio`,
    rate(Math.max(median(exports), median(imports))) / rate(archiveCpSync),
    "x_cp",
    3,
  );
} finally {
  await page.stop();
  await sources.close();
}
