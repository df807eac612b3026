// Card text in the scripts and symbols people type, drawn through the real
// renderer on the real canvas with the fonts the program carries.
import "../fonts.css";

import { describe, expect, it } from "vitest";

import { cardFamily, planText } from "./canvasText";
import { createRenderer } from "./renderer";
import { card, layout, memoryStore, project, textBlock } from "./testing/fixtures";

const BOX = { x: 50, y: 40, width: 300, height: 220 };

async function render(text: string, font: string, fontSize: string, size = { width: 400, height: 300 }) {
  const { store } = memoryStore();
  const element = textBlock("t", BOX, text, { font, fontSize, fontColor: "#000000ff", justification: "top-left" });
  const canvas = await createRenderer(store).generateImage(
    card,
    layout(size.width, size.height, [element]),
    undefined,
    { bleedIncluded: false, project },
  );
  return { canvas, element };
}

/**
 * How far the font's glyphs rise above the top of their em box, which is
 * where the text is placed: ink there is the font's, not the layout's.
 */
function riseAboveTop(text: string, font: string): number {
  const ctx = document.createElement("canvas").getContext("2d")!;
  ctx.font = font;
  ctx.textBaseline = "top";
  return Math.max(0, Math.ceil(ctx.measureText(text).actualBoundingBoxAscent));
}

/** Inked pixels inside and outside the box, and the rows of the box that hold ink. */
function ink(canvas: HTMLCanvasElement, rise: number) {
  const { data, width, height } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
  let inside = 0;
  let outside = 0;
  const rows = new Set<number>();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      if (data[i] + data[i + 1] + data[i + 2] > 3 * 200) continue;
      const within = x >= BOX.x && x < BOX.x + BOX.width && y >= BOX.y && y < BOX.y + BOX.height;
      if (within) {
        inside++;
        rows.add(y);
      } else if (!(x >= BOX.x && x < BOX.x + BOX.width && y >= BOX.y - rise && y < BOX.y)) outside++;
    }
  }
  return { inside, outside, rows };
}

/** How many bands of inked rows, one per line of text, with blank rows between. */
function bands(rows: Set<number>): number {
  let count = 0;
  for (const y of rows) if (!rows.has(y - 1)) count++;
  return count;
}

describe("text written without spaces", () => {
  // A rule as long as the one that ran off the card's edge in one line.
  const japanese =
    "このカードが場に出たとき、相手の手札を1枚選んで捨てさせる。その後「山札」からカードを2枚引き、好きな順番で山札の上に戻す。";
  const chinese = "当这张卡牌进入战场时，对手弃一张手牌。然后你从「牌库」抽两张牌，并将它们以任意顺序放回牌库顶。";

  it.each([
    ["Japanese", japanese, "Roboto"],
    ["Chinese", chinese, "Roboto Serif"],
    ["Japanese in the fallback font", japanese, ""],
  ])(
    "%s wraps inside its box, on several lines, never starting a line with closing punctuation",
    async (_, text, font) => {
      const { canvas, element } = await render(text, font, "28");
      const plan = await planText(text, element);
      const { inside, outside, rows } = ink(canvas, riseAboveTop(text, `${plan!.size}px ${cardFamily(font)}`));
      expect(outside).toBe(0);
      expect(inside).toBeGreaterThan(2000);
      expect(bands(rows)).toBeGreaterThan(2);

      const lines = plan!.lines.map((line) => line.words.map((w) => w.word).join(""));
      expect(lines.join("")).toBe(text);
      expect(lines.length).toBeGreaterThan(2);
      for (const line of lines) {
        expect(line, lines.join(" / ")).not.toMatch(/^[、。，」）]/u);
        expect(line, lines.join(" / ")).not.toMatch(/[「（]$/u);
      }
      for (const line of plan!.lines) expect(line.lineWidth).toBeLessThanOrEqual(BOX.width);
    },
  );

  it("shrinks to fit a box too low for it at its size, still inside the box", async () => {
    const { canvas, element } = await render(japanese, "Roboto", "60");
    const plan = await planText(japanese, element);
    expect(plan!.size).toBeLessThan(60);
    const { outside, rows } = ink(canvas, riseAboveTop(japanese, `${plan!.size}px ${cardFamily("Roboto")}`));
    expect(outside).toBe(0);
    expect(bands(rows)).toBeGreaterThan(2);
  });
});

describe("emoji", () => {
  // What a keyboard's emoji chooser gives: presentation sequences, joiner
  // sequences, a flag, a keycap and a skin tone.
  const EMOJI = ["❤️", "🏳️‍🌈", "🏳️‍⚧️", "☀️", "✔️", "⚔️", "⭐", "✨", "🎲", "😀", "👍🏽", "🇯🇵", "1️⃣"];
  // Drawn in greys by this font: checked for being one picture only.
  const GREY = ["👨‍👩‍👧"];
  const CELL = 48;

  it("draw in colour from the carried emoji font, each as one picture, in every card font", async () => {
    for (const font of ["Roboto", "Lobster", ""]) {
      const { store } = memoryStore();
      const elements = EMOJI.map((emoji, i) =>
        textBlock(`e${i}`, { x: i * CELL, y: 0, width: CELL, height: CELL }, emoji, {
          font,
          fontSize: "32",
          fontColor: "#000000ff",
        }),
      );
      const canvas = await createRenderer(store).generateImage(
        card,
        layout(EMOJI.length * CELL, CELL, elements),
        undefined,
        { bleedIncluded: false, project },
      );
      const ctx = canvas.getContext("2d")!;
      EMOJI.forEach((emoji, i) => {
        const { data } = ctx.getImageData(i * CELL, 0, CELL, CELL);
        let coloured = 0;
        for (let p = 0; p < data.length; p += 4) {
          if (Math.max(data[p], data[p + 1], data[p + 2]) - Math.min(data[p], data[p + 1], data[p + 2]) > 24)
            coloured++;
        }
        // Text in black has no colour at all; an emoji is a picture of many.
        expect(coloured, `${emoji} in ${font || "the fallback font"}`).toBeGreaterThan(20);
      });
      // One picture each: as wide as one emoji of the font, not a row of boxes.
      const measure = document.createElement("canvas").getContext("2d")!;
      measure.font = `32px ${cardFamily(font)}`;
      const one = measure.measureText("😀").width;
      for (const emoji of [...EMOJI, ...GREY]) expect(measure.measureText(emoji).width, emoji).toBeCloseTo(one, 0);
    }
  });

  it("the emoji face is the carried one, loaded", async () => {
    await render("❤️", "Roboto", "20");
    const faces = [...document.fonts].filter((face) => face.family.replaceAll('"', "") === "Noto Color Emoji");
    expect(faces).toHaveLength(1);
    expect(faces[0].status).toBe("loaded");
  });
});
