// Image bytes as data URLs, with the browser's own reader.
import { describe, expect, it } from "vitest";

import { dataUrlBytes } from "../print/dataUrl";
import { imageDataUrl } from "./imageBytes";

const PNG_URL =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
const png = dataUrlBytes(PNG_URL);

describe("image data URLs", () => {
  it("round-trips bytes through a typed data URL", async () => {
    const url = await imageDataUrl(png);
    expect(url).toBe(PNG_URL);
    expect(dataUrlBytes(url)).toEqual(png);
  });
});
