// @vitest-environment node
import { describe, expect, it } from "vitest";

import { tokenize } from "./markup";
import { type DrawOp, type Measure, type TextPlan, type TextSpec, layoutText, textHeight } from "./textLayout";

/** A monospaced font: every character, space included, is half the size wide. */
const measure: Measure = (text, font) => {
  const size = Number(/(-?[\d.]+)px/.exec(font)?.[1]);
  return text.length * size * 0.5;
};

interface Options {
  fontSize?: string;
  width?: number;
  height?: number;
  justification?: string;
}

function plan(text: string, { fontSize = "16", width = 400, height = 300, justification }: Options = {}): TextPlan {
  const result = layoutText(
    tokenize(text),
    { family: "Test", fontSize, justification, box: { width, height } },
    measure,
  );
  if (result === undefined) throw new Error("nothing drawn");
  return result;
}

type TextOp = Extract<DrawOp, { op: "text" }>;
const texts = (p: TextPlan) => p.ops.filter((op): op is TextOp => op.op === "text");
const drawn = (p: TextPlan) => texts(p).filter((op) => op.text !== "");
const at = (p: TextPlan, text: string) => {
  const found = texts(p).find((op) => op.text === text);
  if (!found) throw new Error(`${text} not drawn`);
  return found;
};

describe("spaces between tokens", () => {
  // Size 16: "a" and a space are 8 wide each.
  it.each([
    ["a{b}c", 8],
    ["a {b}c", 16],
    ["a {b} c", 24],
  ])("%j puts c at x %d", (text, x) => {
    const p = plan(text);
    expect(at(p, "a").x).toBe(0);
    expect(at(p, "c").x).toBe(x);
    expect(p.ops).toContainEqual({ op: "font", font: "bold 16px Test" });
  });

  it("leaves one space on each side of a symbol, a square of the font size at the line top", () => {
    const p = plan("Deal 3 {$dmg} damage");
    const symbol = p.ops.find((op) => op.op === "symbol");
    // "3" ends at 48; the symbol starts one space later and "damage" one space after its 16.
    expect(symbol).toEqual({ op: "symbol", name: "dmg", x: 56, y: 0, size: 16 });
    expect(at(p, "damage").x).toBe(56 + 16 + 8);
  });
});

describe("commands", () => {
  it.each<[string, string, DrawOp]>([
    ["italic", "{i}x", { op: "font", font: "italic 16px Test" }],
    ["bold", "{b}x", { op: "font", font: "bold 16px Test" }],
    ["size factor", "{fs2}x", { op: "font", font: "32px Test" }],
    ["fractional size factor", "{fs0.5}x", { op: "font", font: "8px Test" }],
    ["text colour, 4 digits", "{#f00f}x", { op: "fillColor", color: "#f00f" }],
    ["text colour, 6 digits", "{#ff0000}x", { op: "fillColor", color: "#ff0000" }],
    ["text colour, 8 digits", "{#ff0000ff}x", { op: "fillColor", color: "#ff0000ff" }],
    ["text colour the canvas rejects is still a command", "{#zzzz}x", { op: "fillColor", color: "#zzzz" }],
    ["outline colour", "{bo#00ff00}x", { op: "strokeColor", color: "#00ff00" }],
    ["outline width", "{bo3}x", { op: "lineWidth", width: 3 }],
  ])("%s: %j", (_, text, op) => {
    const p = plan(text);
    expect(p.ops).toContainEqual(op);
    expect(drawn(p).map((o) => o.text)).toEqual(["x"]);
  });

  it("switches italic and bold off again", () => {
    const fonts = plan("{i}{b}a{i}b{b}c").ops.filter((op) => op.op === "font");
    expect(fonts).toEqual([
      { op: "font", font: "italic 16px Test" },
      { op: "font", font: "italic bold 16px Test" },
      { op: "font", font: "bold 16px Test" },
      { op: "font", font: "16px Test" },
    ]);
  });

  it.each([
    "{#fff}",
    "{fs}",
    "{fs0}",
    "{fs-1}",
    "{fsx}",
    "{bo}",
    "{bold}",
    "{I}",
    "{n",
    "{h#fff}",
    "{u#12}",
    "{bo#12}",
    "{}",
  ])("%j is literal text", (token) => {
    const p = plan(`${token}`);
    expect(drawn(p).map((o) => o.text)).toEqual([token]);
    expect(p.ops.filter((op) => op.op !== "text")).toEqual([]);
  });

  it("outlines from a positive width until a width of 0 or less", () => {
    const p = plan("a {bo2}b {bo0}c {bo3}d {bo-1}e");
    expect(
      drawn(p)
        .filter((o) => o.stroke)
        .map((o) => o.text),
    ).toEqual(["b", "d"]);
    // Widths of 0 or less leave the width in force.
    expect(p.ops.filter((op) => op.op === "lineWidth")).toEqual([
      { op: "lineWidth", width: 2 },
      { op: "lineWidth", width: 3 },
    ]);
  });

  it("highlights every following word on every following line, but no space", () => {
    const p = plan("a {h#ffff00ff}b c{n}d", { width: 400 });
    const lit = drawn(p).filter((o) => o.highlight === "#ffff00ff");
    expect(lit.map((o) => o.text)).toEqual(["b", "c", "d"]);
    expect(lit.every((o) => o.width === 8)).toBe(true);
    // Empty tokens take no width, so the gaps stay unlit.
    expect(
      texts(p)
        .filter((o) => o.text === "" && o.highlight)
        .every((o) => o.width === 0),
    ).toBe(true);
  });

  it("underlines with the latest colour until the end; a later command only changes the colour", () => {
    const p = plan("a{u#ff0000ff}b{u#00ff00ff}c");
    expect(drawn(p).map((o) => [o.text, o.underline])).toEqual([
      ["a", undefined],
      ["b", "#ff0000ff"],
      ["c", "#00ff00ff"],
    ]);
  });

  it("an unresolved reference that spells a command acts as one", () => {
    expect(plan("{b}x").ops[0]).toEqual({ op: "font", font: "bold 16px Test" });
  });

  it("symbols take the size in force and are not drawn as text", () => {
    const p = plan("{fs2}{$fire}");
    expect(p.ops).toContainEqual({ op: "symbol", name: "fire", x: 0, y: 0, size: 32 });
    expect(drawn(p)).toEqual([]);
  });

  it("a symbol name ends at the first closing brace", () => {
    expect(plan("{$a}}").ops).toContainEqual({ op: "symbol", name: "a", x: 0, y: 0, size: 16 });
  });
});

describe("lines", () => {
  const linesOf = (p: TextPlan) =>
    p.lines.map((line) => line.words.map((w) => w.word).filter((w) => !w.startsWith("{") && w !== ""));

  it.each<[string, Options, string[][]]>([
    ["{n}abc", {}, [[], ["abc"]]],
    ["a{n}{n}b", {}, [["a"], [], ["b"]]],
    ["a\nb", {}, [["a"], ["b"]]],
    // "bb" ends exactly at the right edge and stays; "cc" would pass it.
    ["aa bb cc", { width: 40 }, [["aa", "bb"], ["cc"]]],
    ["aaaaaaaaaa b", { width: 40 }, [[], ["aaaaaaaaaa"], ["b"]]],
  ])("%j", (text, options, expected) => {
    expect(linesOf(plan(text, options))).toEqual(expected);
  });

  it("a word wider than the box runs past its right edge", () => {
    const p = plan("aaaaaaaaaa", { width: 40 });
    expect(at(p, "aaaaaaaaaa")).toMatchObject({ x: 0, y: 16, width: 80 });
  });

  it("line heights follow the largest size on each line; highlights take the last line's height", () => {
    const p = plan("x{n}{fs2}y{fs1}{n}z", { fontSize: "10" });
    expect(p.lines.map((l) => l.lineOffset)).toEqual([0, 10, 30]);
    expect(at(p, "y")).toMatchObject({ y: 10, lineHeight: 10 });
    expect(at(p, "z").y).toBe(30);
  });
});

describe("shrink to fit", () => {
  it.each<[string, string, Options, number]>([
    ["one short line", "ab", { fontSize: "60", height: 50 }, 49],
    ["fits at once", "ab", { fontSize: "16", height: 50 }, 16],
    ["empty text in a box lower than the size", "", { fontSize: "30", height: 20 }, 19],
    ["two lines", "a{n}b", { fontSize: "20", height: 30 }, 14],
    ["four wrapped lines become two", "aa bb cc dd", { fontSize: "20", width: 45, height: 50 }, 18],
    ["size with trailing text", "ab", { fontSize: "12px", height: 50 }, 12],
  ])("%s", (_, text, options, size) => {
    expect(plan(text, options).size).toBe(size);
  });

  it("size factors scale the shrunk base size", () => {
    // "{fs2}" makes the line 32 tall at size 16; a 29 box needs a reduction of 2.
    const p = plan("a{fs2}b{fs0.5}c", { fontSize: "16", height: 29 });
    expect(p.reduction).toBe(2);
    expect(p.ops.filter((op) => op.op === "font")).toEqual([
      { op: "font", font: "28px Test" },
      { op: "font", font: "7px Test" },
    ]);
  });

  it.each<[string, string | undefined, number]>([
    ["empty size", "", 0],
    ["negative size", "-5", 0],
    ["no number", "big", 0],
  ])("%s draws nothing and does not fail", (_, fontSize) => {
    expect(
      layoutText(
        tokenize("a"),
        { family: "Test", fontSize, justification: "", box: { width: 50, height: 50 } },
        measure,
      ),
    ).toBeUndefined();
  });

  it("a box no taller than the reduction can reach draws nothing", () => {
    expect(
      layoutText(
        tokenize("a"),
        { family: "Test", fontSize: "16", justification: "", box: { width: 50, height: 0 } },
        measure,
      ),
    ).toBeUndefined();
  });
});

describe("shrink to fit finds what a shrink of one pixel at a time finds", () => {
  /** The shrink as it was: every reduction in turn until the text is less tall than the box. */
  function linearReduction(tokens: string[], textSpec: TextSpec, measurer: Measure): number | undefined {
    for (let reduction = 0; reduction <= textSpec.box.height; reduction++) {
      if (textHeight(tokens, textSpec, measurer, reduction) < textSpec.box.height) return reduction;
    }
    return undefined;
  }

  const sizeOf = (font: string) => Number(/(-?[\d.]+)px/.exec(font)?.[1]);
  // Proportional letters whose widths are rounded to whole pixels per token, as hinted fonts measure.
  const proportional: Measure = (text, font) => {
    const bold = font.includes("bold") ? 1.1 : 1;
    let em = 0;
    for (const ch of text) em += ch === " " ? 0.28 : 0.3 + (ch.charCodeAt(0) % 7) * 0.08;
    return Math.round(em * sizeOf(font) * bold);
  };
  // Widths that only grow in whole steps of the size.
  const stepped: Measure = (text, font) => text.length * Math.ceil(sizeOf(font) * 0.55);

  function seeded(seed: number) {
    return () => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  const vocabulary = ["Deal", "3", "damage", "to", "a", "goblin", "whenever", "it", "attacks.", "Draw", "two", "cards"];
  const markup = ["{b}", "{i}", "{n}", "{fs2}", "{fs0.5}", "{fs1}", "{$fire}", "{h#ffff00ff}", "{#ff0000}"];
  function words(count: number, random: () => number, withMarkup: boolean): string {
    const out: string[] = [];
    for (let i = 0; i < count; i++) {
      if (withMarkup && random() < 0.08) out.push(markup[Math.floor(random() * markup.length)]);
      out.push(vocabulary[Math.floor(random() * vocabulary.length)]);
    }
    return out.join(" ");
  }

  const random = seeded(13);
  const measurers: [string, Measure][] = [
    ["monospaced", measure],
    ["proportional", proportional],
    ["stepped", stepped],
  ];
  const cases: [string, string, TextSpec, Measure][] = [];
  for (const [name, measurer] of measurers) {
    for (const count of [0, 1, 5, 40, 300, 3000]) {
      for (const withMarkup of [false, true]) {
        const fontSize = String(8 + Math.floor(random() * 120));
        const box = { width: 20 + Math.floor(random() * 600), height: Math.floor(random() * 500) };
        const text = words(count, random, withMarkup);
        cases.push([
          `${name}, ${count} words${withMarkup ? " with markup" : ""}, size ${fontSize}, box ${box.width}x${box.height}`,
          text,
          { family: "Test", fontSize, justification: "middle-center", box },
          measurer,
        ]);
      }
    }
  }
  // Boxes lower than the size, and texts that only fit once the size is tiny.
  cases.push([
    "empty text, low box",
    "",
    { family: "Test", fontSize: "300", justification: "", box: { width: 100, height: 7 } },
    measure,
  ]);
  cases.push([
    "a word per line",
    words(200, random, false),
    { family: "Test", fontSize: "90", justification: "", box: { width: 1, height: 400 } },
    measure,
  ]);

  it.each(cases)("%s", (_, text, textSpec, measurer) => {
    const tokens = tokenize(text);
    const expected = linearReduction(tokens, textSpec, measurer);
    const found = layoutText(tokens, textSpec, measurer);
    expect(found?.reduction).toBe(expected);
    if (expected === undefined || found === undefined) return;
    expect(textHeight(tokens, textSpec, measurer, expected)).toBeLessThan(textSpec.box.height);
    // The plan is the one laid out at that reduction.
    expect(found).toEqual(layoutText(tokens, textSpec, measurer, expected));
  });

  it("tries a number of sizes that grows with the logarithm of the box height", () => {
    // Without markup every size measured is the base size of one attempt.
    const tokens = tokenize(words(3000, seeded(7), false));
    const textSpec: TextSpec = { family: "Test", fontSize: "400", justification: "", box: { width: 300, height: 400 } };
    const sizes = new Set<number>();
    const counting: Measure = (text, font) => {
      sizes.add(sizeOf(font));
      return measure(text, font);
    };
    const found = layoutText(tokens, textSpec, counting);
    expect(found?.reduction).toBe(linearReduction(tokens, textSpec, measure));
    expect(found!.reduction).toBeGreaterThan(350);
    expect(sizes.size).toBeLessThanOrEqual(Math.ceil(Math.log2(401)) + 1);
  });
});

describe("justification", () => {
  // Box 100 by 100, size 10: the line "ab" is 10 wide and 10 tall.
  it.each<[string | undefined, number, number]>([
    [undefined, 0, 0],
    ["top-left", 0, 0],
    ["top-center", 45, 0],
    ["top-right", 90, 0],
    ["middle-left", 0, 45],
    ["middle-center", 45, 45],
    ["middle-right", 90, 45],
    ["bottom-left", 0, 90],
    ["bottom-center", 45, 90],
    ["bottom-right", 90, 90],
    ["center", 45, 0],
    ["Bottom-Right", 0, 0],
    ["               bottom", 0, 0],
  ])("%j puts the line at (%d, %d)", (justification, x, y) => {
    const p = plan("ab", { fontSize: "10", width: 100, height: 100, justification });
    expect(at(p, "ab")).toMatchObject({ x, y });
  });

  it("aligns every line on its own", () => {
    const p = plan("ab{n}abcd", { fontSize: "10", width: 100, height: 100, justification: "bottom-right" });
    expect(at(p, "ab")).toMatchObject({ x: 90, y: 80 });
    expect(at(p, "abcd")).toMatchObject({ x: 80, y: 90 });
  });
});
