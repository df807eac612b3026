// Card render figures: the typical card from an in-memory store in headless
// Chromium, and from a project stored through the real storage and host in
// the real window. Prints `name value unit` lines.
import { chromiumPage, line, realWindow, serveSources } from "./session";

const runs = Number(process.env.BENCH_RUNS ?? 21);
const storedRuns = Number(process.env.BENCH_STORED_RUNS ?? 5);

const sources = await serveSources();
try {
  const chromium = await chromiumPage(sources);
  try {
    for (const text of await chromium.call<string[]>("bench/renderPage.ts", "run", runs)) console.log(text);
  } finally {
    await chromium.stop();
  }
  const window = await realWindow(sources);
  try {
    const module = "bench/renderStored.ts";
    const { pictureBytes } = await window.call<{ pictureBytes: number }>(module, "store");
    const { coldMs, warmMs, encodeMs } = await window.call<{ coldMs: number; warmMs: number; encodeMs: number }>(
      module,
      "renders",
      storedRuns,
    );
    line("render.stored.picture.mb", pictureBytes / 2 ** 20, "MiB", 2);
    line("render.stored.cold.ms", coldMs, "ms", 2);
    line("render.stored.warm.ms", warmMs, "ms", 2);
    line("render.stored.encode.ms", encodeMs, "ms", 2);
    line("render.stored.cold.ratio", coldMs / encodeMs, "x_encode", 3);
    line("render.stored.warm.ratio", warmMs / encodeMs, "x_encode", 3);
    // Where a stored picture's time goes, step by step.
    const steps = await window.call<Record<string, number>>(module, "profile", storedRuns);
    for (const [step, ms] of Object.entries(steps)) line(`render.stored.profile.${step}.ms`, ms, "ms", 2);
  } finally {
    await window.stop();
  }
} finally {
  await sources.close();
}
