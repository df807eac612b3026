import { describe, expect, it } from "vitest";
import { checkSettings, fitImage, gridOf, planSheet, sheetCount, type SheetSettings } from "./imposition";

const letter: SheetSettings = {
  dpi: 100,
  pageSize: [8.5, 11],
  cardSize: [2.5, 3.5],
  spacing: [0, 0],
  margin: [0.125, 0.25, 0.25, 0.125],
  centered: true,
};

function sheets(front: number, back: number, backs: boolean, settings: SheetSettings) {
  const out: string[] = [];
  for (let n = 0; n < 20; n++) {
    const plan = planSheet(front, back, backs, n, settings);
    if (!plan) break;
    out.push((plan.side === "front" ? "F" : "B") + plan.slots.length);
  }
  return out;
}

describe("sheet geometry", () => {
  it.each<{
    name: string;
    settings: SheetSettings;
    front: number;
    back: number;
    backs: boolean;
    grid: [number, number];
    pages: string[];
    // Sheet 0's size in pixels and its first and last slots.
    sheet?: { size: [number, number]; first: [number, number]; last: [number, number] };
  }>([
    {
      name: "letter at 100 dpi with the default margins",
      settings: letter,
      front: 9,
      back: 0,
      backs: false,
      grid: [3, 3],
      pages: ["F9"],
      sheet: { size: [850, 1100], first: [56.25, 12.5], last: [556.25, 712.5] },
    },
    { name: "10 copies", settings: letter, front: 10, back: 0, backs: false, grid: [3, 3], pages: ["F9", "F1"] },
    {
      name: "10 copies with backs",
      settings: letter,
      front: 10,
      back: 10,
      backs: true,
      grid: [3, 3],
      pages: ["F9", "B9", "F1", "B1"],
    },
    {
      name: "backs given but not wanted",
      settings: letter,
      front: 10,
      back: 10,
      backs: false,
      grid: [3, 3],
      pages: ["F9", "F1"],
    },
    {
      name: "unequal front and back lists",
      settings: letter,
      front: 10,
      back: 9,
      backs: true,
      grid: [3, 3],
      pages: ["F9", "F1"],
    },
    { name: "no copies", settings: letter, front: 0, back: 0, backs: true, grid: [3, 3], pages: [] },
    {
      // 8.4 inches hold three 2.8-inch pitches although 8.4 / 2.8 < 3 in binary.
      name: "9-inch page, 0.3 margins and spacing",
      settings: { ...letter, pageSize: [9, 11], spacing: [0.3, 0], margin: [0.125, 0.25, 0.3, 0.3] },
      front: 3,
      back: 0,
      backs: false,
      grid: [3, 3],
      pages: ["F3"],
      sheet: { size: [900, 1100], first: [45, 12.5], last: [605, 12.5] },
    },
    {
      name: "spacing 0.3 in 8.125 inches counts the last gap",
      settings: { ...letter, spacing: [0.3, 0] },
      front: 7,
      back: 0,
      backs: false,
      grid: [2, 3],
      pages: ["F6", "F1"],
    },
    {
      name: "card wider than the page",
      settings: { ...letter, cardSize: [9, 3.5] },
      front: 5,
      back: 0,
      backs: false,
      grid: [0, 3],
      pages: [],
    },
    {
      name: "margins leave no width",
      settings: { ...letter, margin: [0.125, 0.25, 5, 5] },
      front: 5,
      back: 5,
      backs: true,
      grid: [0, 3],
      pages: [],
    },
    {
      name: "margins leave no height",
      settings: { ...letter, margin: [6, 6, 0, 0] },
      front: 5,
      back: 0,
      backs: false,
      grid: [3, 0],
      pages: [],
    },
    {
      // Pitch 2 in 8.125 inches: four cards overlapping by half an inch, centred
      // as if the overlap were a gap: (812.5 - 4 * 250 + 3 * 50) / 2 = -18.75.
      name: "negative spacing overlaps the cards",
      settings: { ...letter, spacing: [-0.5, -0.5] },
      front: 16,
      back: 0,
      backs: false,
      grid: [4, 3],
      pages: ["F12", "F4"],
      sheet: { size: [850, 1100], first: [6.25, 12.5], last: [606.25, 612.5] },
    },
    {
      name: "spacing that cancels the card fits none",
      settings: { ...letter, spacing: [-2.5, 0] },
      front: 5,
      back: 0,
      backs: false,
      grid: [0, 3],
      pages: [],
    },
    {
      name: "spacing beyond the card fits none",
      settings: { ...letter, spacing: [0, -4] },
      front: 5,
      back: 0,
      backs: false,
      grid: [3, 0],
      pages: [],
    },
    {
      // Usable 9.5 by 11.75 inches: the grid starts above the page and reaches past its sides.
      name: "negative margins widen the usable area",
      settings: { ...letter, margin: [-1, 0.25, -0.5, -0.5] },
      front: 9,
      back: 0,
      backs: false,
      grid: [3, 3],
      pages: ["F9"],
      sheet: { size: [850, 1100], first: [50, -100], last: [550, 600] },
    },
  ])("$name", ({ settings, front, back, backs, grid, pages, sheet }) => {
    const { across, down } = gridOf(settings);
    expect([across, down]).toEqual(grid);
    expect(sheets(front, back, backs, settings)).toEqual(pages);
    expect(sheetCount(front, back, backs, settings)).toBe(pages.length);
    if (sheet) {
      const plan = planSheet(front, back, backs, 0, settings)!;
      expect([plan.width, plan.height]).toEqual(sheet.size);
      for (const [slot, [x, y]] of [
        [plan.slots[0], sheet.first],
        [plan.slots.at(-1)!, sheet.last],
      ] as const) {
        expect(slot.x).toBeCloseTo(x, 9);
        expect(slot.y).toBeCloseTo(y, 9);
      }
    }
  });

  it("places the worked example's slots", () => {
    const plan = planSheet(9, 0, false, 0, letter)!;
    expect(plan).toMatchObject({ side: "front", width: 850, height: 1100, slotWidth: 250, slotHeight: 350 });
    expect(plan.slots[0]).toEqual({ image: 0, x: 56.25, y: 12.5 });
    expect(plan.slots[8]).toEqual({ image: 8, x: 556.25, y: 712.5 });
    // Row by row, left to right.
    expect(plan.slots.map((s) => [s.x, s.y]).slice(0, 4)).toEqual([
      [56.25, 12.5],
      [306.25, 12.5],
      [556.25, 12.5],
      [56.25, 362.5],
    ]);
  });

  it("puts each back in its front's slot, and takes the next page's images", () => {
    const front = planSheet(10, 10, true, 2, letter)!;
    const back = planSheet(10, 10, true, 3, letter)!;
    expect(front.side).toBe("front");
    expect(back.side).toBe("back");
    expect(back.slots).toEqual(front.slots);
    expect(front.slots).toEqual([{ image: 9, x: 56.25, y: 12.5 }]);
  });

  it("starts at the left margin when not centred", () => {
    const plan = planSheet(1, 0, false, 0, { ...letter, centered: false })!;
    expect(plan.slots[0]).toEqual({ image: 0, x: 25, y: 12.5 });
  });

  it("centres the grid without the spacing after its last column", () => {
    // usable 8.125 at 100 dpi = 812.5 px; 2 cards of 250 and one gap of 30.
    const plan = planSheet(2, 0, false, 0, { ...letter, spacing: [0.3, 0] })!;
    expect(plan.slots.map((s) => s.x)).toEqual([25 + 141.25, 25 + 141.25 + 280]);
  });

  it.each<[string, [number, number], [number, number], [number, number]]>([
    ["a 300-dpi card fills its 300-dpi slot", [750, 1050], [750, 1050], [750, 1050]],
    ["a larger image is reduced", [750, 1050], [250, 350], [250, 350]],
    ["a smaller image is never enlarged", [750, 1050], [1500, 2100], [750, 1050]],
    ["bleed reduces by width first", [760, 1060], [250, 350], [250, (250 * 1060) / 760]],
    ["a tall image is reduced by height", [100, 1000], [250, 350], [35, 350]],
  ])("%s", (_name, [w0, h0], [slotW, slotH], [w, h]) => {
    expect(fitImage(w0, h0, slotW, slotH)).toEqual({ width: w, height: h });
  });

  it.each<[string, Partial<SheetSettings>, string]>([
    ["zero DPI", { dpi: 0 }, "The DPI must be a number greater than 0."],
    ["NaN DPI", { dpi: Number.NaN }, "The DPI must be a number greater than 0."],
    ["infinite page", { pageSize: [Infinity, 11] }, "The page width must be a number greater than 0."],
    ["negative card height", { cardSize: [2.5, -1] }, "The card height must be a number greater than 0."],
    ["infinite spacing", { spacing: [0, -Infinity] }, "The vertical spacing must be a number."],
    ["NaN margin", { margin: [0.1, 0.1, Number.NaN, 0.1] }, "The left margin must be a number."],
  ])("refuses %s", (_name, change, message) => {
    expect(() => checkSettings({ ...letter, ...change })).toThrow(message);
    expect(() => planSheet(1, 0, false, 0, { ...letter, ...change })).toThrow(message);
  });

  it("refuses a sheet larger than a canvas, but only when it would be drawn", () => {
    const huge = { ...letter, dpi: 4000 };
    expect(() => planSheet(1, 0, false, 0, huge)).toThrow(/34000 by 44000 pixels cannot be drawn/);
    expect(planSheet(1, 0, false, 1, huge)).toBeNull();
    // 16384 x 16384 fits; one more row of pixels does not.
    const square = {
      ...letter,
      pageSize: [16.384, 16.384] as const,
      cardSize: [1, 1] as const,
      margin: [0, 0, 0, 0] as const,
      dpi: 1000,
    };
    expect(planSheet(1, 0, false, 0, square)).toMatchObject({ width: 16384, height: 16384 });
    expect(() => planSheet(1, 0, false, 0, { ...square, pageSize: [16.384, 16.385] })).toThrow(/cannot be drawn/);
  });
});
