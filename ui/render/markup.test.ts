// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { FieldValue } from "../storage/types";
import { MAX_EXPANDED_LENGTH, ParseOutFields, fontStylesUsed, fontText, resolveReferences, tokenize } from "./markup";

describe("tokenize", () => {
  it.each([
    ["a{b}c", ["a", "{b}", "c"]],
    ["a {b}c", ["a", "", "{b}", "c"]],
    ["a {b} c", ["a", "", "{b}", "", "c"]],
    ["{$dmg}", ["{$dmg}"]],
    ["Deal 3 {$dmg} damage", ["Deal", "3", "", "{$dmg}", "", "damage"]],
    ["{n}abc", ["{n}", "abc"]],
    ["a\nb", ["a", "{n}", "b"]],
    ["  padded  ", ["padded"]],
    ["", [""]],
    ["{$fire ball}", ["{$fire", "ball}"]],
    ["x{n}{fs2}y", ["x", "{n}", "", "{fs2}", "y"]],
  ])("%j", (text, tokens) => {
    expect(tokenize(text)).toEqual(tokens);
  });
});

describe("field references", () => {
  const fields: FieldValue[] = [
    { name: "Title", type: "text", value: "{@Subtitle}" },
    { name: "Subtitle", type: "text", value: "Dragon" },
    { name: "Flavor Text", type: "text", value: "Old and wise" },
    { name: "Cost", type: "number", value: 3 },
    { name: "Empty", type: "text" },
    { name: "Self", type: "text", value: "a{@Self}" },
  ];

  it.each([
    ["{@Title}", "Dragon"],
    ["{@Flavor Text}", "Old and wise"],
    ["{@Cost}", "{Cost}"],
    ["{@Nobody}", "{Nobody}"],
    ["{@Empty}!", "!"],
    ["{@Subtitle} and {@Subtitle}", "Dragon and Dragon"],
    ["{@a$b}", "{@a$b}"],
    ["{@Self}", `${"a".repeat(10)}{@Self}`],
  ])("%j resolves to %j", (text, expected) => {
    expect(resolveReferences(text, fields)).toBe(expected);
  });

  it("replacements are not searched again within the same pass", () => {
    // One pass turns "{@Title}" into "{@Subtitle}", a second into "Dragon".
    expect(ParseOutFields("Title", fields)).toBe("{@Subtitle}");
    expect(resolveReferences("{@Title}", fields)).toBe("Dragon");
  });

  it("takes the first text field of the name, passing over other types", () => {
    const twice: FieldValue[] = [
      { name: "X", type: "number", value: 1 },
      { name: "X", type: "text", value: "first" },
      { name: "X", type: "text", value: "second" },
    ];
    expect(ParseOutFields("X", twice)).toBe("first");
  });

  it("stops expanding a self-multiplying field past 64 KiB and keeps the rest literal", () => {
    const value = "x".repeat(50) + "{@B}{@B}{@B}{@B}";
    const result = resolveReferences("{@B}", [{ name: "B", type: "text", value }]);
    expect(result.length).toBeGreaterThan(MAX_EXPANDED_LENGTH / 2);
    expect(result.length).toBeLessThanOrEqual(MAX_EXPANDED_LENGTH + value.length);
    expect(result).toContain("{@B}");
  });
});

describe("fonts", () => {
  it.each([
    [{ italic: false, bold: false }, 16, "Roboto", "16px Roboto"],
    [{ italic: true, bold: false }, 16, "Roboto", "italic 16px Roboto"],
    [{ italic: true, bold: true }, 12.5, "Roboto Serif", "italic bold 12.5px Roboto Serif"],
  ])("%j %d %s", (style, size, family, expected) => {
    expect(fontText(style, size, family)).toBe(expected);
  });

  it("lists every face the text switches through", () => {
    expect(fontStylesUsed(tokenize("plain"))).toEqual([{ italic: false, bold: false }]);
    expect(fontStylesUsed(tokenize("{b}bold{i}both{b}italic"))).toEqual([
      { italic: false, bold: false },
      { italic: false, bold: true },
      { italic: true, bold: true },
      { italic: true, bold: false },
    ]);
  });
});
