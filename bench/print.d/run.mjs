// Serves bench.ts with Vite, drives it in headless Chromium and prints the
// figures. Memory is the renderer's resident peak (VmHWM, reset before each
// measured step through /proc/PID/clear_refs).
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const uiRequire = createRequire(join(root, "ui", "package.json"));
const { createServer } = await import(pathToFileURL(uiRequire.resolve("vite")).href);
const { chromium } = uiRequire("playwright-core");

const repetitions = Number(process.argv[2] ?? 3);

const server = await createServer({
  root: here,
  configFile: false,
  logLevel: "error",
  server: { port: 0, host: "127.0.0.1", fs: { strict: false }, hmr: false, watch: null },
});
await server.listen();
const address = server.httpServer.address();

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--renderer-process-limit=1"],
});

function rendererPids() {
  const out = execFileSync("ps", ["-eo", "pid=,args="], { encoding: "utf8" });
  return out
    .split("\n")
    .filter((line) => line.includes("/usr/lib/chromium/chromium") && line.includes("--type=renderer") && !line.includes("--extension-process"))
    .map((line) => Number(line.trim().split(/\s+/)[0]));
}

function status(pid, field) {
  const text = readFileSync(`/proc/${pid}/status`, "utf8");
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
  return match ? Number(match[1]) / 1024 : 0;
}

// Resets the peak, runs the step, and returns the peak above the resident
// size it started from.
async function withPeak(pids, step) {
  for (const pid of pids) writeFileSync(`/proc/${pid}/clear_refs`, "5");
  const before = Math.max(...pids.map((pid) => status(pid, "VmRSS")));
  const result = await step();
  const peak = Math.max(...pids.map((pid) => status(pid, "VmHWM")));
  return { result, peakMb: peak - before };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const line = (name, value, unit) => console.log(`${name} ${Number.isInteger(value) ? value : value.toFixed(3)} ${unit}`);

try {
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  await page.goto(`http://127.0.0.1:${address.port}/index.html`);
  await page.waitForFunction(() => typeof window.printBench === "object", null, { timeout: 60_000 });
  const pids = rendererPids();
  const bench = (name, arg) => page.evaluate(([n, a]) => window.printBench[n](a), [name, arg]);

  const setup = await bench("makeCards");
  const sheets = [];
  for (let i = 0; i < repetitions; i++) sheets.push((await bench("buildSheets")).ms);
  const info = await bench("sheetInfo");
  const floor = [];
  const deflateFloor = [];
  for (let i = 0; i < repetitions; i++) {
    const f = await bench("floor");
    floor.push(f.pngMs);
    deflateFloor.push(f.deflateMs);
  }

  const writers = {};
  for (const writer of ["own", "own_decoded", "jspdf"]) {
    const times = [];
    let bytes = 0;
    let peak = 0;
    for (let i = 0; i < repetitions; i++) {
      const { result, peakMb } = await withPeak(pids, () => bench("pdf", writer));
      if (result.error) {
        console.error(`${writer}: ${result.error}`);
        break;
      }
      times.push(result.ms);
      bytes = result.bytes;
      peak = Math.max(peak, peakMb);
    }
    writers[writer] = { ms: times.length ? median(times) : NaN, mb: bytes / 2 ** 20, peak };
  }

  const floorMs = median(floor);
  line("print.cards.count", setup.copies, "copies");
  line("print.sheets.count", info.count, "sheets");
  line("print.sheets.ms", median(sheets), "ms");
  line("print.sheets.png.mb", info.bytes / 2 ** 20, "MiB");
  line("print.floor.ms", floorMs, "ms");
  line("print.floor.deflate.ms", median(deflateFloor), "ms");
  for (const [writer, w] of Object.entries(writers)) {
    line(`print.pdf.${writer}.ms`, w.ms, "ms");
    line(`print.pdf.${writer}.ratio`, w.ms / floorMs, "x_floor");
    line(`print.pdf.${writer}.mb`, w.mb, "MiB");
    line(`print.peak.${writer}.mb`, w.peak, "MiB");
    line(`print.peak.${writer}.ratio`, w.peak / w.mb, "x_output");
  }
  const chosen = writers.own;
  line("print.pdf.ms", chosen.ms, "ms");
  line("print.pdf.ratio", chosen.ms / floorMs, "x_floor");
  line("print.pdf.mb", chosen.mb, "MiB");
  line("print.peak.mb", chosen.peak, "MiB");
  line("print.peak.ratio", chosen.peak / chosen.mb, "x_output");
  line("print.pdf.size.jspdf_over_own", writers.jspdf.mb / chosen.mb, "ratio");
} finally {
  await browser.close();
  await server.close();
}
