import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { zlibSync } from "fflate";
import { afterAll, describe, expect, it } from "vitest";
import { assemblePdf, pointsPerUnit, type PdfImage } from "./pdf";
import { pngAsPdfImage } from "./pngStream";

const scratch = mkdtempSync(join(tmpdir(), "ov-pdf-"));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

function tool(name: string, ...args: string[]): string {
  return execFileSync(name, args, { encoding: "utf8" });
}

// Page `page` rendered by poppler at `dpi`, as pixels.
function render(file: string, page: number, dpi: number) {
  const ppm = execFileSync("pdftoppm", ["-r", String(dpi), "-f", String(page), "-l", String(page), file]);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString("latin1"))!;
  const [width, height, start] = [Number(header[1]), Number(header[2]), header[0].length];
  return {
    width,
    height,
    at: (x: number, y: number) => [...ppm.subarray(start + (y * width + x) * 3, start + (y * width + x) * 3 + 3)],
  };
}

function save(bytes: Uint8Array): string {
  const file = join(scratch, `p${Math.random()}.pdf`);
  writeFileSync(file, bytes);
  return file;
}

// A raw RGB image of one colour.
function flat(width: number, height: number, rgb: [number, number, number]): PdfImage {
  const raw = new Uint8Array(width * height * 3);
  for (let i = 0; i < raw.length; i += 3) raw.set(rgb, i);
  return { width, height, colors: 3, predicted: false, data: zlibSync(raw) };
}

describe("PDF assembly", () => {
  it("makes a valid file of full-page images, one per page", () => {
    const file = save(assemblePdf([flat(4, 6, [255, 0, 0]), flat(4, 6, [0, 0, 255])], 8.5 * 72, 11 * 72));
    expect(() => tool("qpdf", "--check", file)).not.toThrow();
    const info = tool("pdfinfo", "-f", "1", "-l", "9", file);
    expect(info).toMatch(/^Pages: +2$/m);
    expect([...info.matchAll(/^Page +\d+ size: +(.*)$/gm)].map((m) => m[1])).toEqual([
      "612 x 792 pts (letter)",
      "612 x 792 pts (letter)",
    ]);
    // Each page is its image, edge to edge.
    for (const [page, rgb] of [
      [1, [255, 0, 0]],
      [2, [0, 0, 255]],
    ] as const) {
      const { width, height, at } = render(file, page, 4);
      expect([width, height]).toEqual([34, 44]);
      for (const [x, y] of [
        [0, 0],
        [33, 43],
        [17, 22],
      ])
        expect(at(x, y)).toEqual(rgb);
    }
  });

  it.each<[string, number]>([
    ["in", 72],
    ["pt", 1],
    ["mm", 72 / 25.4],
    ["cm", 72 / 2.54],
    ["px", 0.75],
  ])("converts %s to points", (unit, factor) => expect(pointsPerUnit(unit)).toBeCloseTo(factor, 12));

  it("refuses a unit it does not know", () => {
    expect(() => pointsPerUnit("furlong")).toThrow('Unknown PDF unit "furlong"');
    expect(() => pointsPerUnit("toString")).toThrow("Unknown PDF unit");
  });
});

// PNG files built by hand: chunks with dummy CRCs, which the reader does not check.
function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  new DataView(out.buffer).setUint32(0, data.length);
  out.set(
    [...type].map((c) => c.charCodeAt(0)),
    4,
  );
  out.set(data, 8);
  return out;
}

function png(options: {
  colorType?: number;
  depth?: number;
  interlace?: number;
  extra?: Uint8Array[];
  end?: boolean;
  split?: boolean;
}): Uint8Array {
  const { colorType = 2, depth = 8, interlace = 0, extra = [], end = true, split = false } = options;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, 3);
  view.setUint32(4, 2);
  header.set([depth, colorType, 0, 0, interlace], 8);
  const channels = colorType === 2 ? 3 : colorType === 6 ? 4 : 1;
  // Two rows: unfiltered 10, 20, 30, …, then "up" (filter 2) adding 5 to each.
  const row = 3 * channels;
  const rows = new Uint8Array(2 * (1 + row));
  for (let i = 0; i < row; i++) {
    rows[1 + i] = 10 * (i + 1);
    rows[2 + row + i] = 5;
  }
  rows[1 + row] = 2;
  const data = zlibSync(rows);
  const idat = split ? [chunk("IDAT", data.subarray(0, 5)), chunk("IDAT", data.subarray(5))] : [chunk("IDAT", data)];
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...extra,
    ...idat,
  ];
  if (end) parts.push(chunk("IEND", new Uint8Array(0)));
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) out.set(part, (at += part.length) - part.length);
  return out;
}

describe("PNG data taken as it stands", () => {
  it.each<[string, Parameters<typeof png>[0], 1 | 3]>([
    ["RGB", {}, 3],
    ["grey", { colorType: 0 }, 1],
    ["RGB in several data chunks, with other chunks", { split: true, extra: [chunk("sRGB", new Uint8Array([0]))] }, 3],
  ])("takes %s", (_name, options, colors) => {
    const image = pngAsPdfImage(png(options))!;
    expect(image).toMatchObject({ width: 3, height: 2, colors, predicted: true });
    // The data is the zlib stream the PNG holds.
    expect(image.data[0]).toBe(0x78);
  });

  it.each<[string, Uint8Array]>([
    ["RGBA", png({ colorType: 6 })],
    ["a palette", png({ colorType: 3 })],
    ["16 bits", png({ depth: 16 })],
    ["interlaced", png({ interlace: 1 })],
    ["transparency", png({ extra: [chunk("tRNS", new Uint8Array(6))] })],
    ["no end", png({ end: false })],
    ["cut short", png({}).subarray(0, 40)],
    ["not a PNG", new Uint8Array(64)],
  ])("leaves %s to the decoder", (_name, bytes) => {
    expect(pngAsPdfImage(bytes)).toBeNull();
  });

  it("makes a PDF the tools read, predictor and all", () => {
    const file = save(assemblePdf([pngAsPdfImage(png({}))!], 3, 2));
    expect(() => tool("qpdf", "--check", file)).not.toThrow();
    expect(tool("pdfinfo", file)).toMatch(/^Page size: +3 x 2 pts$/m);
    // At 288 dpi each image pixel is 4 by 4; the second row is the first plus 5.
    const { at } = render(file, 1, 288);
    expect([at(2, 2), at(10, 2)]).toEqual([
      [10, 20, 30],
      [70, 80, 90],
    ]);
    expect([at(2, 6), at(10, 6)]).toEqual([
      [15, 25, 35],
      [75, 85, 95],
    ]);
  });
});
