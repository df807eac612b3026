// Drives bench.ts in headless Chromium and in the real window (WebKitGTK,
// where opaque canvases encode as RGBA) and prints the figures. Memory is the
// page renderer's resident peak (VmHWM, reset before each measured step
// through /proc/PID/clear_refs), of the renderer this benchmark started.
import { chromiumPage, line, median, realWindow, serveSources, withPeak, type PageSession } from "../session";

const repetitions = Number(process.argv[2] ?? 3);
const module = "bench/print.d/bench.ts";

interface Writer {
  ms: number;
  mb: number;
  peak: number;
}

async function measure(page: PageSession, prefix: string, writers: readonly string[]): Promise<void> {
  const pids = page.renderers();
  if (pids.length === 0) throw new Error("found no renderer of our own to measure");
  const call = <T>(name: string, ...args: unknown[]) => page.call<T>(module, name, ...args);

  const setup = await call<{ copies: number }>("makeCards");
  const sheets: number[] = [];
  for (let i = 0; i < repetitions; i++) sheets.push((await call<{ ms: number }>("sheetsStep")).ms);
  const info = await call<{ count: number; bytes: number }>("sheetInfo");
  const floor: number[] = [];
  const deflateFloor: number[] = [];
  for (let i = 0; i < repetitions; i++) {
    const f = await call<{ pngMs: number; deflateMs: number }>("floor");
    floor.push(f.pngMs);
    deflateFloor.push(f.deflateMs);
  }

  const results: Record<string, Writer> = {};
  for (const writer of writers) {
    const times: number[] = [];
    let bytes = 0;
    let peak = 0;
    for (let i = 0; i < repetitions; i++) {
      const { result, peakMb } = await withPeak(pids, () =>
        call<{ ms: number; bytes: number; error?: string }>("pdf", writer),
      );
      if (result.error) {
        console.error(`${prefix}${writer}: ${result.error}`);
        break;
      }
      times.push(result.ms);
      bytes = result.bytes;
      peak = Math.max(peak, peakMb);
    }
    results[writer] = { ms: times.length ? median(times) : Number.NaN, mb: bytes / 2 ** 20, peak };
  }

  const totals: { ms: number; sheetsMs: number; pdfMs: number }[] = [];
  let totalPeak = 0;
  for (let i = 0; i < repetitions; i++) {
    const { result, peakMb } = await withPeak(pids, () =>
      call<{ ms: number; sheetsMs: number; pdfMs: number }>("total"),
    );
    totals.push(result);
    totalPeak = Math.max(totalPeak, peakMb);
  }

  const floorMs = median(floor);
  const totalMs = median(totals.map((t) => t.ms));
  line(`${prefix}cards.count`, setup.copies, "copies");
  line(`${prefix}sheets.count`, info.count, "sheets");
  line(`${prefix}sheets.ms`, median(sheets), "ms");
  line(`${prefix}sheets.png.mb`, info.bytes / 2 ** 20, "MiB");
  line(`${prefix}floor.ms`, floorMs, "ms");
  line(`${prefix}floor.deflate.ms`, median(deflateFloor), "ms");
  for (const [writer, w] of Object.entries(results)) {
    line(`${prefix}pdf.${writer}.ms`, w.ms, "ms");
    line(`${prefix}pdf.${writer}.ratio`, w.ms / floorMs, "x_floor");
    line(`${prefix}pdf.${writer}.mb`, w.mb, "MiB");
    line(`${prefix}peak.${writer}.mb`, w.peak, "MiB");
    line(`${prefix}peak.${writer}.ratio`, w.peak / w.mb, "x_output");
  }
  const chosen = results.own!;
  line(`${prefix}pdf.ms`, chosen.ms, "ms");
  line(`${prefix}pdf.ratio`, chosen.ms / floorMs, "x_floor");
  line(`${prefix}pdf.mb`, chosen.mb, "MiB");
  line(`${prefix}peak.mb`, chosen.peak, "MiB");
  line(`${prefix}peak.ratio`, chosen.peak / chosen.mb, "x_output");
  if (results.jspdf) line(`${prefix}pdf.size.jspdf_over_own`, results.jspdf.mb / chosen.mb, "ratio");
  line(`${prefix}total.sheets.ms`, median(totals.map((t) => t.sheetsMs)), "ms");
  line(`${prefix}total.pdf.ms`, median(totals.map((t) => t.pdfMs)), "ms");
  line(`${prefix}total.ms`, totalMs, "ms");
  line(`${prefix}total.ratio`, totalMs / floorMs, "x_floor");
  // Against what deflating the same sheets' pixels costs: the floor of a
  // writer that never encodes a sheet as anything but its deflated rows.
  line(`${prefix}total.ratio.deflate`, totalMs / median(deflateFloor), "x_floor");
  line(`${prefix}total.peak.mb`, totalPeak, "MiB");
}

const sources = await serveSources();
try {
  const chromium = await chromiumPage(sources);
  try {
    await measure(chromium, "print.", ["own", "own_decoded", "jspdf"]);
  } finally {
    await chromium.stop();
  }
  const window = await realWindow(sources);
  try {
    await measure(window, "print.window.", ["own", "own_decoded"]);
  } finally {
    await window.stop();
  }
} finally {
  await sources.close();
}
