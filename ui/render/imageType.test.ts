// @vitest-environment node
import { describe, expect, it } from "vitest";

import { detectImageType, headerSize } from "./imageType";

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === "string" ? [...new TextEncoder().encode(p)] : p)));

describe("image type detection", () => {
  it.each<[string, Uint8Array, string | undefined]>([
    ["png", bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0]), "image/png"],
    ["jpeg", bytes([0xff, 0xd8, 0xff, 0xe0]), "image/jpeg"],
    ["gif 89a", bytes("GIF89a..."), "image/gif"],
    ["gif 87a", bytes("GIF87a..."), "image/gif"],
    ["webp", bytes("RIFF", [1, 2, 3, 4], "WEBPVP8 "), "image/webp"],
    ["riff that is not webp", bytes("RIFF", [1, 2, 3, 4], "WAVE"), undefined],
    ["bmp", bytes("BM", [0, 0]), "image/bmp"],
    ["ico", bytes([0, 0, 1, 0, 1, 0]), "image/x-icon"],
    ["avif", bytes([0, 0, 0, 0x1c], "ftypavif"), "image/avif"],
    ["bare svg", bytes('<svg xmlns="http://www.w3.org/2000/svg"/>'), "image/svg+xml"],
    [
      "svg with declaration, comment and doctype",
      bytes(
        '\uFEFF<?xml version="1.0"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "x.dtd">\n  <svg width="10">',
      ),
      "image/svg+xml",
    ],
    ["prefixed svg root", bytes("<svg:svg xmlns:svg='http://www.w3.org/2000/svg'>"), "image/svg+xml"],
    ["html is not svg", bytes("<html><svg></svg></html>"), undefined],
    ["a word starting with svg is not svg", bytes("<svgfoo>"), undefined],
    ["too short for any signature", bytes([0x89, 0x50]), undefined],
    ["empty", bytes(), undefined],
    ["random bytes", bytes([1, 2, 3, 4, 5, 6, 7, 8, 9]), undefined],
  ])("%s", (_, data, type) => {
    expect(detectImageType(data)).toBe(type);
  });
});

const u16 = (n: number) => [n >> 8, n & 255];
const u32 = (n: number) => [...u16(n >>> 16), ...u16(n & 0xffff)];
const png = (width: number, height: number) =>
  bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], u32(13), "IHDR", u32(width), u32(height), [8, 2, 0, 0, 0]);
// A baseline JPEG's start: an EXIF block with only an orientation, then the frame header.
const jpeg = (width: number, height: number, orientation?: number) => {
  const tiff = [..."MM".split("").map((c) => c.charCodeAt(0)), 0, 42, ...u32(8), ...u16(1)];
  const entry = [...u16(0x0112), ...u16(3), ...u32(1), ...u16(orientation ?? 1), 0, 0];
  const exif = [...bytes("Exif", [0, 0])];
  const app1 = [...exif, ...tiff, ...entry, ...u32(0)];
  const sof = [8, ...u16(height), ...u16(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1];
  const app0 = [0xff, 0xe0, ...u16(16), ...bytes("JFIF", [0, 1, 1, 0, 0, 1, 0, 1, 0, 0])];
  const app1Segment = [0xff, 0xe1, ...u16(app1.length + 2), ...app1];
  const frame = [0xff, 0xc0, ...u16(sof.length + 2), ...sof];
  return bytes([0xff, 0xd8], orientation === undefined ? app0 : app1Segment, frame);
};

describe("the pixel size in an image's header", () => {
  it.each<[string, Uint8Array, { width: number; height: number } | undefined]>([
    ["png", png(3920, 2940), { width: 3920, height: 2940 }],
    ["jpeg", jpeg(4000, 3000), { width: 4000, height: 3000 }],
    ["jpeg kept upright by its orientation", jpeg(4000, 3000, 1), { width: 4000, height: 3000 }],
    ["jpeg turned a quarter by its orientation", jpeg(4000, 3000, 6), { width: 3000, height: 4000 }],
    ["gif", bytes("GIF89a", [0x20, 0x03, 0x58, 0x02]), { width: 800, height: 600 }],
    ["png without width", png(0, 100), undefined],
    ["png larger than any decoder takes", png(70000, 100), undefined],
    ["a header cut short", png(3920, 2940).slice(0, 18), undefined],
    ["a header cut short in a longer buffer", png(3920, 2940).subarray(0, 18), undefined],
    ["bytes of no image", bytes("not a picture at all"), undefined],
    ["empty", bytes(), undefined],
  ])("%s", (_, data, size) => {
    expect(headerSize(data)).toEqual(size);
  });
});
