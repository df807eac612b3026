// @vitest-environment node
import { describe, expect, it } from "vitest";

import { colorToken, fontSizeToken, insertToken, symbolToken, wrapForShortcut } from "./textInsert";

describe("inserting a command", () => {
  it.each([
    // text, start, end, token, new text, caret
    ["abc", 1, 1, "{b}", "a{b}{b}bc", 4],
    ["abcd", 1, 3, "{i}", "a{i}bc{i}d", 6],
    ["abcd", 1, 3, "{b}", "a{b}bc{b}d", 6],
    ["abcd", 1, 3, "{fs2}", "a{fs2}bcd", 8],
    ["abcd", 2, 2, "{#000000}", "ab{#000000}cd", 11],
    ["", 0, 0, "{i}", "{i}{i}", 3],
    ["ab", 2, 2, "{$Sword}", "ab{$Sword}", 10],
    ["ab", 0, 2, "{#ff0000}", "{#ff0000}ab", 11],
  ])("%j [%d, %d) %s", (text, start, end, token, expected, caret) => {
    expect(insertToken(text, start, end, token)).toEqual({ text: expected, caret });
  });

  it.each([
    ["", "{fs16}"],
    ["2", "{fs2}"],
    ["0", "{fs0}"],
    ["-1", "{fs-1}"],
  ])("font size %j writes %s", (input, token) => {
    expect(fontSizeToken(input)).toBe(token);
  });

  it("writes colours and symbols", () => {
    expect(colorToken("#00ff00")).toBe("{#00ff00}");
    expect(colorToken("")).toBe("{#000000}");
    expect(symbolToken("Fire Ball")).toBe("{$Fire Ball}");
  });
});

describe("shortcuts", () => {
  it.each([
    ["abcd", 1, 3, "b", true, { text: "a{b}bc{b}d", selectionStart: 4, selectionEnd: 6 }],
    ["abcd", 0, 4, "i", true, { text: "{i}abcd{i}", selectionStart: 3, selectionEnd: 7 }],
    ["abcd", 1, 1, "b", true, undefined],
    ["abcd", 1, 3, "B", true, undefined],
    ["abcd", 1, 3, "b", false, undefined],
    ["abcd", 1, 3, "u", true, undefined],
  ])("%j [%d, %d) %s ctrl=%s", (text, start, end, key, ctrlKey, expected) => {
    expect(wrapForShortcut(text, start, end, { key, ctrlKey })).toEqual(expected);
  });
});
