// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { Card, Category, FieldValue, LayoutElement } from "../storage/types";
import { elementValue } from "./value";

const base = {
  pos: { x: 0, y: 0, width: 10, height: 10 },
  angle: 0,
  locked: false,
  inherited: false,
  overwritten: false,
};

const text = (fieldName: string): LayoutElement => ({ ...base, id: "el-text", type: "text", static: false, fieldName });
const color = (fieldName: string): LayoutElement => ({
  ...base,
  id: "el-color",
  type: "color",
  static: false,
  fieldName,
});
const image = (fieldName: string): LayoutElement => ({
  ...base,
  id: "el-image",
  type: "image",
  static: false,
  fieldName,
});

const category: Category = {
  id: "cat",
  name: "Cat",
  abstract: false,
  fields: [],
  choices: {
    Kind: {
      fire: {
        "el-text": "Burns",
        "el-color": "#ff0000ff",
        "el-image": JSON.stringify({ fileName: "f.png", id: "file-fire" }),
      },
      empty: { "el-text": "", "el-color": "", "el-image": "" },
      "": { "el-text": "never set", "el-color": "#00ff00ff" },
      broken: { "el-image": "not json" },
    },
    // Names are user data: inherited members must not count.
    constructor: {},
  },
};

const card = (...properties: FieldValue[]): Card => ({ id: "c1", categoryId: "cat", name: "Card", properties });

describe("element value", () => {
  it.each<[string, LayoutElement, FieldValue[], string | undefined]>([
    ["static text", { ...base, id: "s", type: "text", static: true, staticValue: "Fixed" }, [], "Fixed"],
    ["static colour", { ...base, id: "s", type: "color", static: true, staticValue: "#123456ff" }, [], "#123456ff"],
    [
      "static image takes the file id",
      { ...base, id: "s", type: "image", static: true, staticValue: { id: "f1", fileName: "a.png" } },
      [],
      "f1",
    ],
    [
      "static element ignores the card",
      { ...base, id: "s", type: "text", static: true, staticValue: "Fixed" },
      [{ name: "Fixed", type: "text", value: "no" }],
      "Fixed",
    ],
    ["text field", text("Title"), [{ name: "Title", type: "text", value: "Dragon" }], "Dragon"],
    ["text field without value", text("Title"), [{ name: "Title", type: "text" }], ""],
    ["number field, integer", text("Cost"), [{ name: "Cost", type: "number", value: 3 }], "3"],
    ["number field, fraction", text("Cost"), [{ name: "Cost", type: "number", value: 2.5 }], "2.5"],
    ["number field without value", text("Cost"), [{ name: "Cost", type: "number" }], ""],
    ["colour field", color("Tint"), [{ name: "Tint", type: "color", rgbaHex: "#abcdefff" }], "#abcdefff"],
    ["colour field without value", color("Tint"), [{ name: "Tint", type: "color" }], undefined],
    ["image field", image("Art"), [{ name: "Art", type: "image", id: "file-1", filename: "a.png" }], "file-1"],
    ["type that does not fit is passed over", text("Art"), [{ name: "Art", type: "image", id: "x" }], undefined],
    [
      "first fitting property wins",
      text("T"),
      [
        { name: "T", type: "text", value: "one" },
        { name: "T", type: "text", value: "two" },
      ],
      "one",
    ],
    ["no property of that name", text("Missing"), [{ name: "Title", type: "text", value: "x" }], undefined],
  ])("%s", (_, element, properties, expected) => {
    expect(elementValue(element, card(...properties), category)).toBe(expected);
  });

  describe("choice fields", () => {
    const kind = (chosen: string | undefined) => ({ name: "Kind", type: "choice", chosen }) as FieldValue;
    it.each<[string, LayoutElement, string | undefined, string | undefined]>([
      ["text with option value", text("Kind"), "fire", "Burns"],
      ["text with empty option value", text("Kind"), "empty", ""],
      ["text with deleted option", text("Kind"), "gone", ""],
      ["text, never set option looked up as a name", text("Kind"), "", "never set"],
      ["text, chosen '-'", text("Kind"), "-", undefined],
      ["text, chosen absent", text("Kind"), undefined, undefined],
      ["colour with option value", color("Kind"), "fire", "#ff0000ff"],
      ["colour with empty option value", color("Kind"), "empty", "#000000"],
      ["colour with deleted option", color("Kind"), "gone", "#000000"],
      ["colour, chosen '-'", color("Kind"), "-", undefined],
      ["colour, chosen absent", color("Kind"), undefined, undefined],
      ["image with option value", image("Kind"), "fire", "file-fire"],
      ["image with deleted option", image("Kind"), "gone", undefined],
      ["image with emptied option", image("Kind"), "empty", undefined],
      ["image, chosen '-'", image("Kind"), "-", undefined],
      ["inherited member names are not options", text("Kind"), "toString", ""],
    ])("%s", (_, element, chosen, expected) => {
      expect(elementValue(element, card(kind(chosen)), category)).toBe(expected);
    });

    it("a choice without an option value does not fit an image, so the scan goes on", () => {
      const value = elementValue(
        image("Kind"),
        card(kind("gone"), { name: "Kind", type: "image", id: "later" }),
        category,
      );
      expect(value).toBe("later");
    });

    it("works without a category", () => {
      expect(elementValue(color("Kind"), card(kind("fire")), undefined)).toBe("#000000");
      expect(elementValue(image("Kind"), card(kind("fire")), undefined)).toBeUndefined();
    });

    it("a field named like an Object member is user data", () => {
      const own: Category = { ...category, choices: { constructor: { on: { "el-text": "yes" } } } };
      expect(elementValue(text("constructor"), card({ name: "constructor", type: "choice", chosen: "on" }), own)).toBe(
        "yes",
      );
      expect(
        elementValue(text("constructor"), card({ name: "constructor", type: "choice", chosen: "off" }), category),
      ).toBe("");
    });

    it("an image entry that is not JSON of an image reference fails", () => {
      expect(() => elementValue(image("Kind"), card(kind("broken")), category)).toThrow(/Invalid image choice value/);
    });
  });
});
