// @vitest-environment node
import { writeFileSync } from "node:fs";
import { afterAll, describe, expect, it } from "vitest";

import { tokenize } from "./markup";
import { type RecordedLayout, recordingMeasurer, summarise } from "./testing/layoutRecord";
import {
  type DrawOp,
  type Measure,
  type TextPlan,
  type TextSpec,
  layoutText as layoutTextAsIs,
  textHeight,
} from "./textLayout";

// With OV_RECORD_LAYOUTS=1 every layout these tests make goes into the table
// that textLayout.identity.test.ts lays out again.
const recording = process.env.OV_RECORD_LAYOUTS === "1";
const records: RecordedLayout[] = [];
const layoutText: typeof layoutTextAsIs = (tokens, textSpec, measurer, startReduction = 0) => {
  if (!recording) return layoutTextAsIs(tokens, textSpec, measurer, startReduction);
  const noted = recordingMeasurer(measurer);
  const result = layoutTextAsIs(tokens, textSpec, noted.measure, startReduction);
  records.push({
    name: `${expect.getState().currentTestName} #${records.length}`,
    tokens: [...tokens],
    textSpec,
    startReduction,
    widths: noted.widths,
    plan: summarise(result),
  });
  return result;
};
// Through a variable: the bundler would take `new URL("…", import.meta.url)` for an asset.
const here = import.meta.url;
afterAll(() => {
  if (recording) writeFileSync(new URL("./testing/layouts-unit.json", here), `${JSON.stringify(records)}\n`);
});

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

  // Japanese, wrapping between its characters, with markup between and inside its words.
  const japanese =
    "このカードが場に出たとき、{b}相手{b}の手札を1枚選んで捨てさせる。{n}その後「山札」からカードを{fs2}1{fs1}枚引く。";
  for (const [name, measurer] of measurers) {
    cases.push([
      `${name}, Japanese`,
      `${japanese} ${japanese}`,
      { family: "Test", fontSize: "60", justification: "middle-center", box: { width: 230, height: 160 } },
      measurer,
    ]);
  }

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

describe("lines of the scripts written without spaces", () => {
  // Ideographs, kana and hangul take a whole size; everything else half of it.
  const wide: Measure = (text, font) => {
    const size = Number(/(-?[\d.]+)px/.exec(font)?.[1]);
    let em = 0;
    for (const ch of text) em += /[\p{scx=Han}\p{scx=Hira}\p{scx=Kana}\p{scx=Hang}\uff01-\uff60]/u.test(ch) ? 1 : 0.5;
    return em * size;
  };
  function wrap(text: string, width: number, { fontSize = "10", height = 300, justification = "" } = {}) {
    const result = layoutText(
      tokenize(text),
      { family: "Test", fontSize, justification, box: { width, height } },
      wide,
    );
    if (result === undefined) throw new Error("nothing drawn");
    return result;
  }
  const lineTexts = (p: TextPlan) =>
    p.lines.map((line) =>
      line.words
        .map((w) => w.word)
        .filter((w) => !w.startsWith("{"))
        .join(""),
    );

  it.each<[string, string, number, string[]]>([
    ["Japanese breaks between kana and ideographs", "このカードを出す", 30, ["この", "カード", "を出す"]],
    ["Chinese breaks between ideographs", "我们的卡牌游戏", 30, ["我们的", "卡牌游", "戏"]],
    ["Korean breaks between syllables", "가나다라마바", 30, ["가나다", "라마바"]],
    ["no line starts with a closing mark: the character before comes along", "ああああ、い", 40, ["あああ", "あ、い"]],
    ["nor with a full stop", "ああああ。", 40, ["あああ", "あ。"]],
    ["nor with a closing bracket", "あ「いいい」", 40, ["あ「いい", "い」"]],
    ["no line ends with an opening bracket", "あああ「い」", 40, ["あああ", "「い」"]],
    ["a small kana or the long vowel mark stays with the kana before", "ああカーード", 30, ["ああ", "カーー", "ド"]],
    ["digits and Latin letters among kana", "HP10を回復する", 40, ["HP10を回", "復する"]],
    ["spaces still break", "カード を引く", 40, ["カード", "を引く"]],
  ])("%s: %j", (_, text, width, lines) => {
    const p = wrap(text, width);
    expect(lineTexts(p)).toEqual(lines);
    for (const line of p.lines) expect(line.lineWidth).toBeLessThanOrEqual(width);
  });

  it("keeps a closing mark with the word before across a style command", () => {
    // "い" ends the first line exactly at its edge; "。" may not start the next, so "い" goes with it.
    expect(lineTexts(wrap("あああい{b}。", 40))).toEqual(["あああ", "い。"]);
    // Between two ideographs the command changes nothing: the line breaks before the one that does not fit.
    expect(lineTexts(wrap("あああい{b}う", 40))).toEqual(["あああい", "う"]);
  });

  it("places the parts of a word side by side, without spaces, and draws each", () => {
    const p = wrap("このカードを出す", 30);
    const second = p.lines[1];
    // "カー": the long vowel mark never starts a line.
    expect(second.words.map((w) => [w.word, w.xpos])).toEqual([
      ["カー", 0],
      ["ド", 20],
    ]);
    expect(drawn(p).map((o) => o.text)).toEqual(["こ", "の", "カー", "ド", "を", "出", "す"]);
  });

  it("a line that ends inside a word is as wide as its characters", () => {
    const p = wrap("ああああ", 30, { justification: "top-right" });
    expect(p.lines.map((l) => l.lineWidth)).toEqual([30, 10]);
    expect(at(p, "あ").x).toBe(0);
  });

  it("shrinks a long Japanese rule until it fits the box, on several lines inside its width", () => {
    const rule = "このカードが場に出たとき、相手の手札を1枚選んで捨てさせる。その後、カードを1枚引く。";
    const p = wrap(rule, 200, { fontSize: "40", height: 90 });
    expect(p.size).toBeLessThan(40);
    expect(p.lines.length).toBeGreaterThan(1);
    for (const line of p.lines) expect(line.lineWidth).toBeLessThanOrEqual(200);
    expect(lineTexts(p).join("")).toBe(rule);
    for (const text of lineTexts(p)) expect(text).not.toMatch(/^[、。」]|「$/u);
  });
});
