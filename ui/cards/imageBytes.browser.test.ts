// The picked-image check with the browser's own decoder.
import { describe, expect, it } from "vitest";

import { dataUrlBytes } from "../print/dataUrl";
import { decodesAsImage, imageDataUrl } from "./imageBytes";

const PNG_URL =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
const png = dataUrlBytes(PNG_URL);
const text = (s: string) => new TextEncoder().encode(s);

describe("picked images", () => {
  it.each([
    ["a PNG", png, true],
    ["a PNG as a byte list", Array.from(png), true],
    ["an SVG", text('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>'), true],
    ["text", text("not an image"), false],
    ["a PNG signature and nothing after it", png.slice(0, 12), false],
    ["a PNG with its data cut off", png.slice(0, 40), false],
    ["a broken SVG", text("<svg><rect"), false],
    ["no bytes", new Uint8Array(0), false],
  ])("%s decodes: %s", async (_what, bytes, expected) => {
    expect(await decodesAsImage(bytes)).toBe(expected);
  });

  it("round-trips bytes through a typed data URL", async () => {
    const url = await imageDataUrl(png);
    expect(url).toBe(PNG_URL);
    expect(dataUrlBytes(url)).toEqual(png);
  });
});
