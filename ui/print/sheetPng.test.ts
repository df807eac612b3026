// @vitest-environment node
import { crc32, deflateSync, inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";

import { pngAsPdfImage } from "./pngStream";
import { pngFile } from "../render/pngFile";

// The chunks of a PNG as a reader other than ours sees them.
function chunks(png: Buffer): { type: string; body: Buffer; crcOk: boolean }[] {
  const out = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.subarray(at + 4, at + 8).toString("latin1");
    const body = png.subarray(at + 8, at + 8 + length);
    const crc = png.readUInt32BE(at + 8 + length);
    out.push({ type, body, crcOk: crc32(png.subarray(at + 4, at + 8 + length)) === crc });
    at += 12 + length;
  }
  return out;
}

describe("sheet PNG around deflated rows", () => {
  it.each([
    [1, 1],
    [3, 2],
    [850, 4],
  ])("%i by %i: an 8-bit RGB PNG whose image data is the rows given, every CRC right", async (width, height) => {
    const rows = Buffer.alloc((1 + width * 3) * height);
    for (let i = 0; i < rows.length; i++) rows[i] = i % (1 + width * 3) === 0 ? 0 : (i * 7) % 256;
    const zlib = new Uint8Array(deflateSync(rows));
    const png = Buffer.from(await pngFile(width, height, "rgb", zlib).arrayBuffer());

    expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const parts = chunks(png);
    expect(parts.map((part) => part.type)).toEqual(["IHDR", "IDAT", "IEND"]);
    expect(parts.every((part) => part.crcOk)).toBe(true);
    const header = parts[0].body;
    expect([header.readUInt32BE(0), header.readUInt32BE(4), ...header.subarray(8)]).toEqual([
      width,
      height,
      8,
      2,
      0,
      0,
      0,
    ]);
    expect(inflateSync(parts[1].body)).toEqual(rows);
    // The PDF writer takes it as it stands.
    expect(pngAsPdfImage(new Uint8Array(png))).toEqual({ width, height, colors: 3, predicted: true, data: zlib });
  });
});
