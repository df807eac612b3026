import { describe, expect, it } from "vitest";

import type { Category, LayoutElement } from "../storage/types";
import {
  elementLabel,
  fontColorMarked,
  freshLayoutId,
  newBackLayout,
  newElement,
  optionNames,
  optionValue,
  setOptionValue,
  switchBinding,
} from "./records";

const text = (extra: Partial<LayoutElement>): LayoutElement =>
  ({
    ...newElement("Text Element", "t"),
    ...extra,
  }) as LayoutElement;

describe("element list labels", () => {
  it.each([
    ["a bound field", text({ static: false, fieldName: "name", staticValue: undefined }), "Text - name"],
    ["the first three words", text({ staticValue: "Fill out this field" }), 'Text - "Fill out this"'],
    [
      "cut to 25 characters",
      text({ staticValue: "Supercalifragilistic expialidocious words" }),
      'Text - "Supercalifragilistic expi"',
    ],
    ["an empty text", text({ staticValue: "" }), 'Text - ""'],
    ["an unbound image", newElement("Image Element", "i"), "Image"],
    [
      "a static image",
      {
        ...newElement("Image Element", "i"),
        static: true,
        fieldName: undefined,
        staticValue: { id: "f", fileName: "x.png" },
      } as LayoutElement,
      "Image",
    ],
  ])("%s", (_, element, label) => {
    expect(elementLabel(element)).toBe(label);
  });
});

describe("font colour marking", () => {
  it.each([
    ["#ff0000", true],
    ["#000f", false],
    ["#ff0000ff", false],
    ["#zzzz", false],
    ["", true],
    ["#ff00000", true],
  ])("%s marked: %s", (value, marked) => {
    expect(fontColorMarked(value)).toBe(marked);
  });
});

describe("new records", () => {
  it("a new text element is black Roboto 16 at the fixed box", () => {
    expect(newElement("Text Element", "id")).toEqual({
      id: "id",
      type: "text",
      angle: 0,
      pos: { x: 25, y: 50, width: 150, height: 50 },
      static: true,
      staticValue: "NewTextElement",
      inherited: false,
      overwritten: false,
      locked: false,
      font: "Roboto",
      fontColor: "#000000ff",
      fontSize: "16",
      justification: "center",
    });
  });

  it.each([
    ["Image Element", "image"],
    ["Color Block Element", "color"],
  ] as const)("a new %s is field based with no field chosen", (kind, type) => {
    const element = newElement(kind, "id");
    expect(element).toMatchObject({ type, static: false, fieldName: "" });
    expect("staticValue" in element).toBe(false);
  });

  it("draws again while the id is taken", () => {
    const ids = ["a", "a", "b", "c"];
    expect(freshLayoutId([newBackLayout("a"), newBackLayout("b")], () => ids.shift()!)).toBe("c");
  });
});

describe("switching between static and field based", () => {
  it("a static text becomes field based with the placeholder field, and back with an empty text", () => {
    const field = switchBinding(newElement("Text Element", "t"), false);
    expect(field).toMatchObject({ static: false, fieldName: "Choose Field" });
    expect("staticValue" in field).toBe(false);
    const back = switchBinding(field, true);
    expect(back).toMatchObject({ static: true, staticValue: "" });
    expect("fieldName" in back).toBe(false);
  });

  it("an image becomes static with an empty image value; the same mode changes nothing", () => {
    const image = newElement("Image Element", "i");
    expect(switchBinding(image, false)).toBe(image);
    expect(switchBinding(image, true)).toMatchObject({ static: true, staticValue: { id: "", fileName: "" } });
  });
});

describe("option values", () => {
  const category = (): Category => ({
    id: "c",
    name: "C",
    abstract: false,
    fields: [],
    choices: { kind: { A: {}, B: { e: "x" } } },
  });

  it("writes under field, option and element id, in place", () => {
    const target = category();
    const choices = target.choices;
    setOptionValue(target, "kind", "A", "e", "#00ff00");
    expect(target.choices).toBe(choices);
    expect(optionValue(target, "kind", "A", "e")).toBe("#00ff00");
    expect(optionValue(target, "kind", "B", "e")).toBe("x");
    expect(optionNames(target, "kind")).toEqual(["A", "B"]);
  });

  it.each(["__proto__", "constructor", "toString"])("treats %s as an ordinary name", (name) => {
    const target = category();
    expect(optionNames(target, name)).toEqual([]);
    expect(optionValue(target, name, name, "e")).toBeUndefined();
    setOptionValue(target, name, name, "e", "v");
    expect(optionValue(target, name, name, "e")).toBe("v");
    expect(({} as Record<string, unknown>).e).toBeUndefined();
    expect(JSON.parse(JSON.stringify(target.choices))[name][name].e).toBe("v");
  });

  it("gives no options for a missing field or an unbound element", () => {
    expect(optionNames(category(), "other")).toEqual([]);
    expect(optionNames(category(), "")).toEqual([]);
    expect(optionNames(undefined, "kind")).toEqual([]);
  });
});
