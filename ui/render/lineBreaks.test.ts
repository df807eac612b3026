import { describe, expect, it } from "vitest";

import { breaksInside, mayBreakBetween } from "./lineBreaks";

describe("breaks inside a word", () => {
  it.each<[string, string[]]>([
    ["漢字です", ["漢", "字", "で", "す"]],
    ["「山札」から", ["「山", "札」", "か", "ら"]],
    ["引く。次に、", ["引", "く。", "次", "に、"]],
    ["カード", ["カー", "ド"]],
    ["한국어로", ["한", "국", "어", "로"]],
    ["HP10を", ["HP10", "を"]],
    ["𠮷野家", ["𠮷", "野", "家"]],
    // The space-separated scripts break at spaces only, whatever the algorithm would allow.
    ["well-known", ["well-known"]],
    ["and/or", ["and/or"]],
    ["a—b", ["a—b"]],
    ["שלום-עולם", ["שלום-עולם"]],
    ["مرحبا/عالم", ["مرحبا/عالم"]],
    ["จั่วการ์ดสองใบ", ["จั่วการ์ดสองใบ"]],
    ["😀😀", ["😀😀"]],
  ])("%j", (word, parts) => {
    const cuts = [0, ...breaksInside(word), word.length];
    expect(cuts.slice(1).map((cut, i) => word.slice(cuts[i], cut))).toEqual(parts);
  });
});

describe("breaks between words that touch", () => {
  it.each<[string, string, boolean]>([
    ["い", "。", false],
    ["「", "い", false],
    ["あ", "い", true],
    ["A", "い", true],
    ["word", "。", false],
    // Neither side of those scripts: free, as between any tokens.
    ["well", "-known", true],
    ["a", "b", true],
  ])("%j | %j: %s", (left, right, may) => {
    expect(mayBreakBetween(left, right)).toBe(may);
  });
});
