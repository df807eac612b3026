// Stored pictures decoded at the size they are drawn at, with the browser's
// own decoder, on the page's thread and in the workers.
import { describe, expect, it } from "vitest";

import { decodeImage } from "./canvas";
import { decodeAndKeep, decodeKept, nameKeptDecode } from "./imageWorkers";

// A picture red on its left half and blue on its right, as PNG bytes.
async function halves(width: number, height: number): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#ff0000";
  ctx.fillRect(0, 0, width / 2, height);
  ctx.fillStyle = "#0000ff";
  ctx.fillRect(width / 2, 0, width / 2, height);
  const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), "image/png"));
  return new Uint8Array(await blob.arrayBuffer());
}

function pixel(source: CanvasImageSource, width: number, height: number, x: number, y: number): number[] {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  ctx.drawImage(source, 0, 0);
  return [...ctx.getImageData(x, y, 1, 1).data];
}

describe("decoding a stored picture for its box", () => {
  it.each([
    ["on the page's thread, for a small box", false, { maxSide: 4096, box: { width: 100, height: 40 } }, 100, 40],
    ["in a worker, for a small box", true, { maxSide: 4096, box: { width: 100, height: 40 } }, 100, 40],
    [
      "on the page's thread, for a box larger than it",
      false,
      { maxSide: 4096, box: { width: 900, height: 900 } },
      400,
      300,
    ],
    ["in a worker, held to the longest side", true, { maxSide: 200 }, 200, 150],
    ["in a worker, at its own size", true, { maxSide: Infinity }, 400, 300],
  ])("%s", async (_name, offThread, fit, width, height) => {
    const image = await decodeImage(await halves(400, 300), fit, offThread);
    try {
      expect([image.width, image.height]).toEqual([width, height]);
      expect(image.bytes).toBe(width * height * 4);
      // Scaled, not cropped: both halves are there.
      expect(pixel(image.source, width, height, Math.floor(width / 4), Math.floor(height / 2))).toEqual([
        255, 0, 0, 255,
      ]);
      expect(pixel(image.source, width, height, Math.floor((3 * width) / 4), Math.floor(height / 2))).toEqual([
        0, 0, 255, 255,
      ]);
    } finally {
      image.close();
    }
  });

  it("fails as an image load on bytes whose header promises a picture that is not there", async () => {
    const cut = (await halves(400, 300)).subarray(0, 40);
    await expect(decodeImage(cut, { maxSide: 4096, box: { width: 100, height: 40 } }, true)).rejects.toThrow(
      "failed to load image",
    );
  });
});

// Runs `body` counting the bitmaps closed on the page meanwhile.
async function countingCloses(body: (closed: () => number) => Promise<void>): Promise<void> {
  const close = ImageBitmap.prototype.close;
  let closed = 0;
  ImageBitmap.prototype.close = function (this: ImageBitmap) {
    closed++;
    close.call(this);
  };
  try {
    await body(() => closed);
  } finally {
    ImageBitmap.prototype.close = close;
  }
}

describe("what a worker's decode leaves alive", () => {
  it("closes the worker's bitmap before the decode is handed over, and keeps a copy of the page's own", async () => {
    const bytes = await halves(400, 300);
    await countingCloses(async (closed) => {
      const images = [];
      for (let i = 0; i < 3; i++)
        images.push(await decodeImage(bytes, { maxSide: 4096, box: { width: 100, height: 40 } }, true));
      // Held, none of them is a bitmap from the workers any more.
      expect(closed()).toBe(3);
      for (const image of images) {
        expect(image.source).not.toBeInstanceOf(ImageBitmap);
        expect(pixel(image.source, 100, 40, 75, 20)).toEqual([0, 0, 255, 255]);
        image.close();
      }
    });
  });

  it("hands over the check's decode, and the same decode asked for again by name, as copies too", async () => {
    const bytes = await halves(400, 300);
    await countingCloses(async (closed) => {
      const checked = (await decodeAndKeep(bytes, "image/png", { maxSide: 200 }, { width: 400, height: 300 }))!;
      nameKeptDecode(bytes, "stored");
      const drawn = (await decodeKept("stored", { maxSide: 4096, box: { width: 100, height: 40 } }))!;
      expect(closed()).toBe(2);
      for (const [image, width, height] of [
        [checked, 200, 150],
        [drawn, 100, 40],
      ] as const) {
        expect(image.source).not.toBeInstanceOf(ImageBitmap);
        expect([image.width, image.height]).toEqual([width, height]);
        expect(pixel(image.source, width, height, width * 0.75, height / 2)).toEqual([0, 0, 255, 255]);
        image.close();
      }
    });
  });

  it("keeps the check's decode no larger than the box its renders draw it into, where that is known", async () => {
    const bytes = await halves(400, 300);
    const box = { width: 100, height: 40 };
    const checked = (await decodeAndKeep(bytes, "image/png", { maxSide: 64 }, { width: 400, height: 300 }, box))!;
    expect([checked.width, checked.height]).toEqual([64, 48]);
    checked.close();
    nameKeptDecode(bytes, "boxed");
    const drawn = (await decodeKept("boxed", { maxSide: 4096, box }))!;
    expect([drawn.width, drawn.height]).toEqual([100, 40]);
    expect(pixel(drawn.source, 100, 40, 75, 20)).toEqual([0, 0, 255, 255]);
    drawn.close();
    // A render of a larger box holds more pixels than were kept: it decodes the stored file anew.
    expect(await decodeKept("boxed", { maxSide: 4096, box: { width: 200, height: 80 } })).toBeNull();
  });
});
