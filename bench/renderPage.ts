// Runs inside Chromium: times a typical card's render against the PNG encode
// of the same canvas, a text that has to shrink by 30 pixels, and one of
// 3,000 words that has to shrink most of the way.

import type { Layout } from "../ui/storage/types";
import { createRenderer } from "../ui/render/renderer";
import { canvasMeasurer } from "../ui/render/canvasText";
import { tokenize } from "../ui/render/markup";
import { layoutText } from "../ui/render/textLayout";
import { card, layout, memoryStore, project, textBlock } from "../ui/render/testing/fixtures";
import { artwork, font, symbol, typicalLayout } from "./renderCard";

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function time(runs: number, work: () => Promise<unknown> | unknown): Promise<number> {
  for (let i = 0; i < 3; i++) await work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

/**
 * generateCard draws and encodes once; its drawing is what is left after the
 * encode of an equal canvas, timed right after it in the same round so that
 * the machine's load falls on both alike.
 */
async function renderAndEncode(runs: number, generate: () => Promise<unknown>, canvas: HTMLCanvasElement) {
  for (let i = 0; i < 3; i++) {
    await generate();
    canvas.toDataURL("image/png");
  }
  const cards: number[] = [];
  const encodes: number[] = [];
  const renders: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await generate();
    const generated = performance.now();
    canvas.toDataURL("image/png");
    const encoded = performance.now();
    cards.push(generated - start);
    encodes.push(encoded - generated);
    renders.push(generated - start - (encoded - generated));
  }
  return { renderMs: median(renders), encodeMs: median(encodes), cardMs: median(cards) };
}

export async function run(runs: number): Promise<string[]> {
  // Stored files arrive as parsed JSON lists of byte values.
  const asStored = (bytes: Uint8Array): number[] => JSON.parse(JSON.stringify(Array.from(bytes)));
  const { store } = memoryStore([
    { id: "art", name: "art.png", data: asStored(await artwork()) },
    { id: "symbol-dmg", name: "dmg", data: asStored(await symbol()) },
  ]);
  const renderer = createRenderer(store);
  const typical = typicalLayout("art");

  // Chromium records canvas drawing and rasterises it on the first read; a
  // one-pixel read puts that work on the render's side, where it belongs.
  const rendered = async (l: Layout) => {
    const c = await renderer.generateImage(card, l, undefined, { bleedIncluded: false, project });
    c.getContext("2d")?.getImageData(0, 0, 1, 1);
    return c;
  };
  const { renderMs, encodeMs, cardMs } = await renderAndEncode(
    runs,
    () => renderer.generateCard(card, typical, undefined, { bleedIncluded: false, project }),
    await rendered(typical),
  );
  const imageMs = await time(runs, () => rendered(typical));

  // A box whose height makes a 60-pixel text settle at 30 pixels.
  const text = Array.from(
    { length: 12 },
    (_, i) => `Line ${i} of rules text with {b}bold{b} words and {i}more{i} words.`,
  ).join(" ");
  const textSpec = (height: number) => ({
    family: "DejaVu Sans",
    fontSize: "60",
    justification: "",
    box: { width: 630, height },
  });
  const measure = canvasMeasurer();
  let height = 200;
  for (; height < 2000; height++) if (layoutText(tokenize(text), textSpec(height), measure)?.reduction === 30) break;
  const heavy = layout(750, 1050, [
    textBlock("rules", { x: 60, y: 20, width: 630, height }, text, { ...font, fontSize: "60" }),
  ]);
  const reduction = layoutText(tokenize(text), textSpec(height), measure)?.reduction ?? Number.NaN;
  const shrinkMs = (
    await renderAndEncode(
      runs,
      () => renderer.generateCard(card, heavy, undefined, { bleedIncluded: false, project }),
      await rendered(heavy),
    )
  ).renderMs;

  // Three thousand words in the rules box: the text shrinks most of the way to nothing.
  const words = ["Deal", "3", "damage", "to", "any", "{b}target{b}", "whenever", "it", "attacks."];
  const long = Array.from({ length: 3000 }, (_, i) => words[i % words.length]).join(" ");
  const flood = layout(750, 1050, [
    textBlock("rules", { x: 60, y: 640, width: 630, height: 300 }, long, { ...font, fontSize: "300" }),
  ]);
  const floodReduction =
    layoutText(tokenize(long), { ...textSpec(300), fontSize: "300" }, measure)?.reduction ?? Number.NaN;
  const floodMs = await time(Math.min(runs, 5), () =>
    renderer.generateCard(card, flood, undefined, { bleedIncluded: false, project }),
  );

  const f = (n: number) => n.toFixed(2);
  return [
    `render.card.ms ${f(renderMs)} ms`,
    `render.encode.ms ${f(encodeMs)} ms`,
    `render.ratio ${(renderMs / encodeMs).toFixed(3)} x`,
    `render.generate.ms ${f(cardMs)} ms`,
    `render.image.ms ${f(imageMs)} ms`,
    `render.shrink.ms ${f(shrinkMs)} ms`,
    `render.shrink.reduction ${reduction} px`,
    `render.shrink3000words.ms ${f(floodMs)} ms`,
    `render.shrink3000words.reduction ${floodReduction} px`,
  ];
}
