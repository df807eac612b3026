import { describe, expect, it } from "vitest";

import { encodePng, rgbaRowsDeflated } from "./imageWorkers";
import { pngFile } from "./pngFile";

// A canvas with what cards hold: opaque colour, noise (a photo), text,
// fully transparent corners and a half-transparent band.
function cardCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  ctx.fillStyle = "#f4ecd8";
  ctx.fillRect(10, 10, width - 20, height - 20);
  const noise = ctx.getImageData(20, 20, 60, 40);
  let seed = 7;
  for (let i = 0; i < noise.data.length; i++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    noise.data[i] = i % 4 === 3 ? 255 : seed & 255;
  }
  ctx.putImageData(noise, 20, 20);
  ctx.fillStyle = "#111111";
  ctx.font = "14px sans-serif";
  ctx.fillText("Fire Drake", 20, height - 30);
  ctx.fillStyle = "rgba(0, 80, 200, 0.5)";
  ctx.fillRect(0, height / 2, width, 12);
  return canvas;
}

async function pixelsOf(blob: Blob): Promise<{ width: number; height: number; data: number[] }> {
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  ctx.drawImage(bitmap, 0, 0);
  const data = Array.from(ctx.getImageData(0, 0, bitmap.width, bitmap.height).data);
  return { width: bitmap.width, height: bitmap.height, data };
}

const ownEncode = (canvas: HTMLCanvasElement) =>
  new Promise<Blob>((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no PNG"))), "image/png"),
  );

describe("encodePng, with whichever encoder it takes", () => {
  it.each([
    ["a card", 160, 120],
    ["a strip taller than the rows read at a time", 7, 300],
    ["a single pixel", 1, 1],
  ])("gives %s the pixels the canvas's own PNG holds", async (_what, width, height) => {
    const canvas = cardCanvas(width, height);
    const expected = await pixelsOf(await ownEncode(canvas));
    const blob = await encodePng(canvas);
    expect(blob.type).toBe("image/png");
    const got = await pixelsOf(blob);
    expect([got.width, got.height]).toEqual([width, height]);
    // Compared whole: a single differing channel anywhere fails.
    expect(got.data).toEqual(expected.data);
  });
});

describe("PNG of deflated rows", () => {
  it.each([
    ["a card", 160, 120],
    ["a strip taller than the rows read at a time", 7, 300],
    ["a single pixel", 1, 1],
  ])("holds the pixels of %s that the canvas's own PNG holds", async (_what, width, height) => {
    const canvas = cardCanvas(width, height);
    const expected = await pixelsOf(await ownEncode(canvas));
    const pixels = canvas.getContext("2d", { willReadFrequently: true })!.getImageData(0, 0, width, height).data;
    const rows = await rgbaRowsDeflated(pixels, width, height);
    const got = await pixelsOf(pngFile(width, height, "rgba", rows));
    expect([got.width, got.height]).toEqual([width, height]);
    expect(got.data).toEqual(expected.data);
  });
});
