import { afterEach, describe, expect, it, vi } from "vitest";
import { EMPTY_IMAGE } from "../render/renderer";
import { getPDFPageAsDataURL } from "./sheet";
import { PALETTE, pixelsOf, solidCard, type Rgb } from "./testing/images";

const PAGE: [number, number] = [8.5, 11];
const CARD: [number, number] = [2.5, 3.5];
const MARGIN: [number, number, number, number] = [0.125, 0.25, 0.25, 0.125];
const WHITE: Rgb = [255, 255, 255];

function sheet(
  fronts: string[],
  backs: string[],
  withBacks: boolean,
  n: number,
  border: [number, string] = [0, "#000f"],
) {
  return getPDFPageAsDataURL(fronts, backs, withBacks, n, 100, PAGE, CARD, [0, 0], MARGIN, true, border);
}

afterEach(() => vi.restoreAllMocks());

describe("print sheet", () => {
  const fronts = Array.from({ length: 10 }, (_, i) => solidCard(250, 350, PALETTE[i]));
  const backs = Array.from({ length: 10 }, (_, i) => solidCard(250, 350, PALETTE[9 - i]));

  it("draws nine cards in a centred 3 by 3 grid on a white 850 by 1100 sheet", async () => {
    const pixels = await pixelsOf(await sheet(fronts, [], false, 0));
    expect([pixels.width, pixels.height]).toEqual([850, 1100]);
    // Slot 0 spans x 56.25..306.25, y 12.5..362.5; slot 8 x 556.25..806.25, y 712.5..1062.5.
    expect(pixels.at(57, 13)).toEqual(PALETTE[0]);
    expect(pixels.at(305, 361)).toEqual(PALETTE[0]);
    expect(pixels.at(307, 13)).toEqual(PALETTE[1]);
    expect(pixels.at(57, 363)).toEqual(PALETTE[3]);
    expect(pixels.at(805, 1061)).toEqual(PALETTE[8]);
    for (const [x, y] of [
      [55, 13],
      [57, 11],
      [807, 1061],
      [805, 1063],
      [0, 0],
      [849, 1099],
    ])
      expect(pixels.at(x, y)).toEqual(WHITE);
  });

  it("ends after the last card, and puts backs in their fronts' slots", async () => {
    const second = await pixelsOf(await sheet(fronts, [], false, 1));
    expect(second.at(57, 13)).toEqual(PALETTE[9]);
    expect(second.at(307, 13)).toEqual(WHITE);
    expect(await sheet(fronts, [], false, 2)).toBe("");

    const backSheet = await pixelsOf(await sheet(fronts, backs, true, 1));
    expect(backSheet.at(57, 13)).toEqual(PALETTE[9]);
    expect(backSheet.at(805, 1061)).toEqual(PALETTE[1]);
    const lastBack = await pixelsOf(await sheet(fronts, backs, true, 3));
    expect(lastBack.at(57, 13)).toEqual(PALETTE[0]);
    expect(lastBack.at(307, 13)).toEqual(WHITE);
    expect(await sheet(fronts, backs, true, 4)).toBe("");
    // Unequal lists: fronts only.
    expect(await sheet(fronts, backs.slice(1), true, 1)).not.toBe("");
    expect(await sheet(fronts, backs.slice(1), true, 2)).toBe("");
  });

  it.each<[string, [number, number], number, [number, number]]>([
    ["a 300-dpi card at 600 dpi keeps its size in the slot's corner", [750, 1050], 600, [750, 1050]],
    ["a 300-dpi card at 100 dpi is reduced to the slot", [750, 1050], 100, [250, 350]],
    ["a card with bleed is reduced by its width", [760, 1060], 100, [250, 348]],
  ])("%s", async (_name, [w, h], dpi, [drawnW, drawnH]) => {
    const card = solidCard(w, h, PALETTE[2]);
    const url = await getPDFPageAsDataURL([card], [], false, 0, dpi, [3, 4], CARD, [0, 0], [0, 0, 0, 0], false, [
      0,
      "",
    ]);
    const pixels = await pixelsOf(url);
    expect([pixels.width, pixels.height]).toEqual([3 * dpi, 4 * dpi]);
    expect(pixels.at(drawnW - 1, drawnH - 1)).toEqual(PALETTE[2]);
    expect(pixels.at(drawnW + 1, 1)).toEqual(WHITE);
    expect(pixels.at(1, drawnH + 1)).toEqual(WHITE);
  });

  it.each<[string, [number, string], (pixel: Rgb) => boolean]>([
    ["no border at width 0", [0, "red"], (p) => p.every((c) => c === 255)],
    ["a red border", [1, "#f00"], ([r, g, b]) => r > 200 && g < 200 && b < 200],
    [
      "black in place of a colour the canvas refuses",
      [1, "not a colour"],
      ([r, g, b]) => r < 200 && r === g && g === b,
    ],
  ])("outlines the drawn image: %s", async (_name, border, expected) => {
    const card = solidCard(100, 100, [255, 255, 255]);
    // The image sits at (10, 10); a 1-pixel line centred on its edge covers half of pixel 9.
    const url = await getPDFPageAsDataURL(
      [card],
      [],
      false,
      0,
      100,
      [3, 4],
      CARD,
      [0, 0],
      [0.1, 0, 0.1, 0],
      false,
      border,
    );
    const pixels = await pixelsOf(url);
    expect(expected(pixels.at(9, 50))).toBe(true);
    expect(expected(pixels.at(50, 9))).toBe(true);
    // Outside the drawn image, not the slot.
    expect(expected(pixels.at(110, 50))).toBe(true);
    expect(pixels.at(200, 50)).toEqual(WHITE);
  });

  it("leaves the slot of a card without pixels empty and draws the others, borders included", async () => {
    const pixels = await pixelsOf(
      await sheet([fronts[0], EMPTY_IMAGE, fronts[2], EMPTY_IMAGE], [], false, 0, [1, "#f00"]),
    );
    expect(pixels.at(57, 13)).toEqual(PALETTE[0]);
    // Slot 1 (x 306.25..556.25) holds no image and no outline.
    for (const [x, y] of [
      [308, 13],
      [430, 180],
      [308, 100],
      [554, 360],
    ])
      expect(pixels.at(x, y)).toEqual(WHITE);
    expect(pixels.at(557, 13)).toEqual(PALETTE[2]);
    // The back sheet of a card without pixels is empty too.
    const backSheet = await pixelsOf(await sheet([fronts[0], fronts[1]], [EMPTY_IMAGE, backs[1]], true, 1));
    expect(backSheet.at(57, 13)).toEqual(WHITE);
    expect(backSheet.at(307, 13)).toEqual(PALETTE[8]);
  });

  it("fails with the decoder's error for an image that is not one", async () => {
    const broken = "data:image/png;base64," + btoa("not a png at all");
    await expect(sheet([fronts[0], broken], [], false, 0)).rejects.toThrow();
  });

  it("fails when no drawing context can be had", async () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    await expect(sheet(fronts, [], false, 0)).rejects.toThrow("Unable to get canvas context");
  });

  it("refuses impossible settings and oversized sheets with a message", async () => {
    await expect(
      getPDFPageAsDataURL(fronts, [], false, 0, 0, PAGE, CARD, [0, 0], MARGIN, true, [1, "#000"]),
    ).rejects.toThrow("The DPI must be a number greater than 0.");
    await expect(
      getPDFPageAsDataURL(fronts, [], false, 0, 5000, PAGE, CARD, [0, 0], MARGIN, true, [1, "#000"]),
    ).rejects.toThrow(/42500 by 55000 pixels cannot be drawn/);
  });
});
