// @vitest-environment node
import { describe, expect, it } from "vitest";

import { layout } from "../render/testing/fixtures";
import type { Card, Category, Layout, LayoutElement } from "../storage/types";
import {
  applyFieldChange,
  cardsLike,
  choiceOptions,
  completeColor,
  defaultProperties,
  imageFieldBox,
  newCardId,
  pickerColor,
  searchCards,
} from "./cardEdits";

const category: Category = {
  id: "c1",
  name: "Monsters",
  abstract: false,
  fields: [
    { type: "text", fieldName: "Title" },
    { type: "number", fieldName: "Power" },
    { type: "color", fieldName: "Tint" },
    { type: "image", fieldName: "Art" },
    { type: "choice", fieldName: "Kind" },
  ],
  choices: { Kind: { Beast: {}, Undead: {} } },
};

const card: Card = Object.freeze({
  id: "1",
  categoryId: "c1",
  name: "Goblin",
  description: "",
  properties: Object.freeze(defaultProperties(category)) as Card["properties"],
});

describe("default properties", () => {
  it("gives one value per field, in field order, by type", () => {
    expect(defaultProperties(category)).toEqual([
      { name: "Title", type: "text", value: "" },
      { name: "Power", type: "number", value: 0 },
      { name: "Tint", type: "color", rgbaHex: "#000000ff" },
      { name: "Art", type: "image", id: "", filename: "" },
      { name: "Kind", type: "choice", chosen: "-" },
    ]);
    expect(defaultProperties(undefined)).toEqual([]);
  });
});

describe("applying a change", () => {
  it.each([
    ["Title", "Hello", { name: "Title", type: "text", value: "Hello" }],
    ["Power", "12.5", { name: "Power", type: "number", value: 12.5 }],
    ["Power", "-3", { name: "Power", type: "number", value: -3 }],
    // An emptied number input holds no number rather than not-a-number.
    ["Power", "", { name: "Power", type: "number" }],
    ["Tint", "#ff000080", { name: "Tint", type: "color", rgbaHex: "#ff000080" }],
    ["Art", { id: "f1", filename: "a.png" }, { name: "Art", type: "image", id: "f1", filename: "a.png" }],
    ["Kind", "Beast", { name: "Kind", type: "choice", chosen: "Beast" }],
  ] as const)("%s <- %j", (fieldName, value, expected) => {
    const changed = applyFieldChange(card, fieldName, value);
    expect(changed.properties.find((p) => p.name === fieldName)).toEqual(expected);
    // The other properties are the very same objects; the frozen card is untouched.
    changed.properties
      .filter((p) => p.name !== fieldName)
      .forEach((p, i) => {
        expect(card.properties.filter((q) => q.name !== fieldName)[i]).toBe(p);
      });
    expect(changed).not.toBe(card);
    expect(card.properties).toEqual(defaultProperties(category));
  });

  it("sets the name and the description by their labels", () => {
    expect(applyFieldChange(card, "Internal ID", "Orc").name).toBe("Orc");
    expect(applyFieldChange(card, "Description", "green").description).toBe("green");
    expect(applyFieldChange(card, "Internal ID", "").name).toBe("");
  });

  it("changes every property of the name and leaves an image alone when given text", () => {
    const twice: Card = {
      ...card,
      properties: [
        { name: "T", type: "text", value: "a" },
        { name: "T", type: "text", value: "b" },
      ],
    };
    expect(applyFieldChange(twice, "T", "z").properties.map((p) => p.type === "text" && p.value)).toEqual(["z", "z"]);
    expect(applyFieldChange(card, "Art", "text").properties[3]).toBe(card.properties[3]);
  });
});

describe("colours", () => {
  it.each([
    ["#000000ff", "#ff0000", "#ff0000ff"],
    ["#12345680", "#abcdef", "#abcdef80"],
    ["#123456", "#abcdef", "#abcdefff"],
    ["", "#abcdef", "#abcdefff"],
    [undefined, "#abcdef", "#abcdefff"],
  ])("old %j, picked %s gives %s", (old, picked, expected) => {
    expect(completeColor(old, picked)).toBe(expected);
  });

  it.each([
    ["#FF8800cc", "#ff8800"],
    ["#123456", "#123456"],
    ["", "#000000"],
    [undefined, "#000000"],
    ["red", "#000000"],
  ])("picker shows %j as %s", (stored, shown) => {
    expect(pickerColor(stored)).toBe(shown);
  });
});

describe("choice options", () => {
  it.each([
    ["Kind", category, ["-", "Beast", "Undead"]],
    ["Other", category, ["-"]],
    ["Kind", undefined, ["-"]],
    ["toString", category, ["-"]],
    ["__proto__", category, ["-"]],
  ] as const)("%s", (name, cat, expected) => {
    expect(choiceOptions(cat, name)).toEqual(expected);
  });

  it("takes names of the object's own entries only", () => {
    const choices = JSON.parse('{"__proto__": {"A": {}}, "constructor": {"B": {}}}') as Category["choices"];
    const withOdd: Category = { ...category, choices };
    expect(choiceOptions(withOdd, "__proto__")).toEqual(["-", "A"]);
    expect(choiceOptions(withOdd, "constructor")).toEqual(["-", "B"]);
  });
});

describe("new card ids", () => {
  const at = (...ids: string[]) => ids.map((id) => ({ ...card, id }));
  it.each([
    [1700000000123, [], "1700000000123"],
    [1700000000123.9, at("5"), "1700000000123"],
    [1700000000123, at("1700000000123"), "1700000000124"],
    [1700000000123, at("1700000000124", "1700000000123"), "1700000000125"],
  ])("at %d among %j", (now, cards, expected) => {
    expect(newCardId(now, cards)).toBe(expected);
  });
});

describe("searching", () => {
  const other: Category = { ...category, id: "c2", name: "Spells" };
  const cards: Card[] = [
    { ...card, id: "1", name: "Goblin King" },
    { ...card, id: "2", name: "fireball", categoryId: "c2" },
    { ...card, id: "3", name: "Goblin", categoryId: "c2" },
    { ...card, id: "4", name: "Dragon" },
  ];
  const ids = (list: Card[]) => list.map((c) => c.id);

  it.each([
    ["", undefined, ["1", "2", "3", "4"]],
    ["gob", undefined, ["1", "3"]],
    ["gob", category, ["1"]],
    ["gob", other, ["3"]],
    ["", other, ["2", "3"]],
    ["zzz", undefined, []],
  ] as const)("%j in %s", (query, cat, expected) => {
    expect(ids(searchCards(cards, query, cat))).toEqual(expected);
  });

  it("finds a suggestion's name in any letter case and any category", () => {
    expect(ids(cardsLike(cards, "Goblin"))).toEqual(["1", "3"]);
    expect(ids(cardsLike(cards, "FIRE"))).toEqual(["2"]);
  });
});

describe("the box a picked picture is drawn into", () => {
  const base = { angle: 0, locked: false, inherited: false, overwritten: false };
  const image = (id: string, width: number, height: number, bound: object): LayoutElement =>
    ({ ...base, id, type: "image", pos: { x: 0, y: 0, width, height }, ...bound }) as LayoutElement;
  const faceLayout = (id: string, elements: LayoutElement[]): Layout => ({ ...layout(750, 1050, elements), id });
  const layouts = [
    faceLayout("front", [
      image("art", 450, 300, { static: false, fieldName: "Art" }),
      image("logo", 900, 900, { static: true, staticValue: { id: "f", fileName: "f.png" } }),
      image("other", 800, 800, { static: false, fieldName: "Other" }),
    ]),
    faceLayout("back", [image("art again", 200, 600, { static: false, fieldName: "Art" })]),
  ];
  const faces = { ...category, layoutFrontsideId: "front", layoutBacksideId: "back" };

  it.each([
    ["the widest and tallest of the elements on both faces that show it", faces, "Art", { width: 450, height: 600 }],
    [
      "only the front's, without a back layout",
      { ...faces, layoutBacksideId: undefined },
      "Art",
      { width: 450, height: 300 },
    ],
    ["none for a field no element shows", faces, "Tint", undefined],
    ["none for a category without layouts", category, "Art", undefined],
    ["none without a category", undefined, "Art", undefined],
  ])("%s", (_what, cat, field, expected) => {
    expect(imageFieldBox(cat, layouts, field)).toEqual(expected);
  });
});
