import { describe, expect, it } from "vitest";

import { detectImageType } from "./imageType";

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
