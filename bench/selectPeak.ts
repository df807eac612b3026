// The host's memory for a select of a 10 MB BLOB, through the harness (the
// same services as the window's): its resident peak once the answer is in,
// and how far above the resident size it started from. A fresh host each run.
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { startHarness } from "../ui/native/testing/harness";
import { line, median, withPeak } from "./session";

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const QUERY = "SELECT zeroblob(10000000) AS data";

const peakMb = (pid: number) =>
  Number(/^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]) / 1024;

const peaks: number[] = [];
const above: number[] = [];
for (let r = 0; r < RUNS; r++) {
  const harness = await startHarness();
  try {
    mkdirSync(harness.dataDir, { recursive: true });
    const db = `sqlite:${join(harness.dataDir, "bench-select.db")}`;
    await harness.transport.invoke("plugin:sql|load", { db });
    const { result, peakMb: grew } = await withPeak([harness.pid!], () =>
      harness.transport.invoke("plugin:sql|select", { db, query: QUERY, values: [] }),
    );
    const rows = result as { data: number[] }[];
    if (rows[0]?.data.length !== 10_000_000) throw new Error("the select answered no 10 MB value");
    peaks.push(peakMb(harness.pid!));
    above.push(grew);
  } finally {
    await harness.stop();
  }
}
line("bridge.select_10mb_blob.host_peak.mb", median(peaks), "MB", 1);
line("bridge.select_10mb_blob.host_growth.mb", median(above), "MB", 1);
