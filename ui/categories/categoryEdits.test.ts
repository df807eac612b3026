// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { Card, Category, Choices, Layout, LayoutElement, ProjectData } from "../storage/types";
import {
  DUPLICATE_FIELD_NAME,
  INVALID_FIELD_NAME,
  applyCategoryUpdate,
  applyFieldDelete,
  buildNewCategory,
  convertToStaticElement,
  fieldNameProblem,
  isFieldInLayout,
  isValidCategoryRename,
  isValidNewCategoryName,
  isValidOptionName,
  optionNames,
  renameChoiceEntry,
  withChildrenMovedUp,
  withNewField,
  withOption,
  withRenamedField,
  withoutCategory,
  withoutOption,
} from "./categoryEdits";
import { DEFAULT_LAYOUT_SETTINGS } from "../frame/layoutDefaults";

const fields = [
  { type: "text" as const, fieldName: "title" },
  { type: "choice" as const, fieldName: "suit" },
];

describe("field names", () => {
  it.each([
    ["", -1, INVALID_FIELD_NAME],
    ["Internal ID", -1, INVALID_FIELD_NAME],
    ["Description", -1, INVALID_FIELD_NAME],
    ["internal id", -1, ""],
    ["DESCRIPTION", -1, ""],
    [" title", -1, ""],
    ["title", -1, DUPLICATE_FIELD_NAME],
    ["suit", 0, DUPLICATE_FIELD_NAME],
    ["title", 0, ""],
    ["__proto__", -1, ""],
    ["constructor", -1, ""],
    ["toString", -1, ""],
  ])("%j at %i: %j", (name, index, problem) => {
    expect(fieldNameProblem(fields, name, index)).toBe(problem);
  });
});

describe("category names", () => {
  const categories: Category[] = [{ id: "1", name: "Heroes", abstract: false, fields: [] }];
  it.each([
    ["", false],
    ["Categories", false],
    ["Heroes", false],
    ["heroes", true],
    [" Heroes", true],
    ["__proto__", true],
  ])("new %j: %s", (name, valid) => {
    expect(isValidNewCategoryName(categories, name)).toBe(valid);
  });
  it("a rename to the category's own name is refused too", () => {
    expect(isValidCategoryRename(categories, "Heroes")).toBe(false);
    expect(isValidCategoryRename(categories, "Villains")).toBe(true);
  });
});

describe("option table", () => {
  it.each([
    ["", false],
    ["   ", false],
    ["-", false],
    [" -", true],
    ["A", false],
    [" A", true],
    ["__proto__", true],
    ["constructor", true],
    ["toString", true],
  ])("option %j valid: %s", (name, valid) => {
    expect(isValidOptionName({ suit: { A: {} } }, "suit", name)).toBe(valid);
  });

  it.each(["__proto__", "constructor", "toString"])("%s works as a field and as an option name", (name) => {
    const before: Choices = {};
    expect(optionNames(before, name)).toEqual([]);
    expect(isValidOptionName(before, name, name)).toBe(true);
    const added = withOption(before, name, name);
    expect(Object.getPrototypeOf(added)).toBe(Object.prototype);
    expect(Object.hasOwn(added, name)).toBe(true);
    expect(optionNames(added, name)).toEqual([name]);
    expect(isValidOptionName(added, name, name)).toBe(false);
    // The JSON text that storage writes holds the member as data.
    expect(JSON.parse(JSON.stringify(added))).toEqual(JSON.parse(`{"${name}":{"${name}":{}}}`));
    expect(optionNames(withoutOption(added, name, name), name)).toEqual([]);
    expect(optionNames(renameChoiceEntry(added, name, "moved"), "moved")).toEqual([name]);
    expect(Object.hasOwn(renameChoiceEntry(added, name, "moved"), name)).toBe(false);
    expect(before).toEqual({});
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("keeps options in the order added and element values with them", () => {
    let choices: Choices = { suit: { Hearts: { e1: "red" } } };
    choices = withOption(choices, "suit", "Spades");
    choices = withOption(choices, "suit", "Clubs");
    expect(optionNames(choices, "suit")).toEqual(["Hearts", "Spades", "Clubs"]);
    choices = withoutOption(choices, "suit", "Spades");
    expect(choices).toEqual({ suit: { Hearts: { e1: "red" }, Clubs: {} } });
    expect(withoutOption(choices, "none", "x")).toEqual(choices);
  });

  it("a field gets an empty entry, replacing one left over", () => {
    const category: Category = { id: "c", name: "C", abstract: false, fields: [], choices: { old: { A: {} } } };
    const added = withNewField(category, "choice", "old");
    expect(added.fields).toEqual([{ type: "choice", fieldName: "old", description: "" }]);
    expect(added.choices).toEqual({ old: {} });
    expect(category.choices).toEqual({ old: { A: {} } });
  });

  it("renaming moves a choice field's entry but leaves other types' entries", () => {
    const category: Category = {
      id: "c",
      name: "C",
      abstract: false,
      fields,
      choices: { title: {}, suit: { A: { e: "x" } } },
    };
    expect(withRenamedField(category, 1, "colour").choices).toEqual({ title: {}, colour: { A: { e: "x" } } });
    expect(withRenamedField(category, 0, "heading").choices).toEqual(category.choices);
    expect(withRenamedField(category, 0, "heading").fields.map((f) => f.fieldName)).toEqual(["heading", "suit"]);
  });
});

function frozenCard(id: string, categoryId: string, properties: Card["properties"]): Card {
  const card: Card = { id, categoryId, name: id, properties };
  for (const p of properties) Object.freeze(p);
  Object.freeze(properties);
  return Object.freeze(card);
}

describe("cards follow the fields", () => {
  const category: Category = { id: "c", name: "C", abstract: false, fields: [{ type: "text", fieldName: "a" }] };
  const state = (): ProjectData => ({
    categories: [category, { id: "other", name: "O", abstract: false, fields: [] }],
    layouts: [],
    cards: [frozenCard("1", "c", [{ name: "a", type: "text", value: "one" }]), frozenCard("2", "other", [])],
  });

  it.each([
    ["text", { type: "text", value: "" }],
    ["image", { type: "image", id: "", filename: "" }],
    ["color", { type: "color", rgbaHex: "" }],
    ["choice", { type: "choice", chosen: "-" }],
  ] as const)("a new %s field appends its empty value", (type, value) => {
    const next = applyCategoryUpdate(state(), "c", withNewField(category, type, "n"), -1);
    expect(next.cards[0].properties).toEqual([
      { name: "a", type: "text", value: "one" },
      { name: "n", ...value },
    ]);
    expect(next.cards[1].properties).toEqual([]);
    expect(next.categories[0].fields.map((f) => f.fieldName)).toEqual(["a", "n"]);
  });

  it("a rename finds the property by the old name, wherever it sits", () => {
    const s = state();
    const twoFields: Category = { ...category, fields: [...category.fields, { type: "choice", fieldName: "b" }] };
    s.categories[0] = twoFields;
    s.cards[0] = frozenCard("1", "c", [
      { name: "b", type: "choice", chosen: "X" },
      { name: "a", type: "text", value: "one" },
    ]);
    const next = applyCategoryUpdate(s, "c", withRenamedField(twoFields, 1, "bee"), 1);
    expect(next.cards[0].properties).toEqual([
      { name: "bee", type: "choice", chosen: "X" },
      { name: "a", type: "text", value: "one" },
    ]);
  });

  it("deleting a field turns elements of both sides static and drops the property", () => {
    const bound = (id: string, fieldName: string): LayoutElement => ({
      id,
      type: "image",
      angle: 0,
      static: false,
      fieldName,
      locked: false,
      inherited: false,
      overwritten: false,
      pos: { x: 0, y: 0, width: 1, height: 1 },
    });
    const layout = (id: string, elements: LayoutElement[]): Layout => ({
      id,
      width: 1,
      height: 1,
      margin: 0,
      cornerRoundness: 0,
      bgColor: "#fff",
      elements,
    });
    const withLayouts: ProjectData = {
      ...state(),
      categories: [{ ...category, layoutFrontsideId: "f", layoutBacksideId: "b", choices: { a: {} } }],
      layouts: [
        layout("f", [bound("1", "a"), bound("2", "z")]),
        layout("b", [bound("3", "a")]),
        layout("x", [bound("4", "a")]),
      ],
    };
    const next = applyFieldDelete(withLayouts, "c", 0);
    expect(next.categories[0].fields).toEqual([]);
    expect(next.categories[0].choices).toEqual({ a: {} });
    expect(next.cards[0].properties).toEqual([]);
    const [front, back, other] = next.layouts;
    expect(front.elements[0]).toMatchObject({ static: true, staticValue: "" });
    expect("fieldName" in front.elements[0]).toBe(false);
    expect(front.elements[1]).toBe(withLayouts.layouts[0].elements[1]);
    expect(back.elements[0]).toMatchObject({ static: true, staticValue: "" });
    expect(other).toBe(withLayouts.layouts[2]);
    expect(isFieldInLayout(withLayouts.categories[0], withLayouts.layouts, "a")).toBe(true);
    expect(isFieldInLayout(next.categories[0], next.layouts, "a")).toBe(false);
    expect(isFieldInLayout({ ...category }, [], "a")).toBe(false);
  });

  it("a static element stays as it is", () => {
    const element: LayoutElement = {
      id: "s",
      type: "text",
      angle: 0,
      static: true,
      staticValue: "keep",
      locked: false,
      inherited: false,
      overwritten: false,
      pos: { x: 0, y: 0, width: 1, height: 1 },
    };
    expect(convertToStaticElement(element)).toBe(element);
  });
});

describe("new categories", () => {
  const counter = () => {
    let n = 0;
    return () => `id-${++n}`;
  };

  it("draws again while an id is taken", () => {
    const state: ProjectData = {
      categories: [{ id: "id-1", name: "X", abstract: false, fields: [] }],
      layouts: [{ id: "id-3", width: 1, height: 1, margin: 0, cornerRoundness: 0, bgColor: "", elements: [] }],
      cards: [],
    };
    const { category, front, back } = buildNewCategory(state, "New", undefined, DEFAULT_LAYOUT_SETTINGS, counter());
    expect([category.id, front.id, back.id]).toEqual(["id-2", "id-4", "id-5"]);
    expect(Object.keys(category)).toEqual([
      "name",
      "id",
      "abstract",
      "fields",
      "layoutFrontsideId",
      "layoutBacksideId",
      "choices",
    ]);
    expect(front.elements[0]).toMatchObject({ angle: 20, staticValue: "Fill out this empty layout!" });
    expect(back.elements[0]).toMatchObject({ angle: 0, staticValue: "Fill out this empty layout!" });
  });
});

describe("deleting a category", () => {
  const state: ProjectData = {
    categories: [
      { id: "g", name: "G", abstract: false, fields: [] },
      { id: "p", name: "P", abstract: false, fields: [], parentCategoryId: "g", layoutFrontsideId: "pf" },
      { id: "k1", name: "K1", abstract: false, fields: [{ type: "text", fieldName: "x" }], parentCategoryId: "p" },
      { id: "k2", name: "K2", abstract: false, fields: [], parentCategoryId: "p" },
      { id: "r", name: "R", abstract: false, fields: [] },
      { id: "rk", name: "RK", abstract: false, fields: [], parentCategoryId: "r" },
    ],
    layouts: [{ id: "pf", width: 1, height: 1, margin: 0, cornerRoundness: 0, bgColor: "", elements: [] }],
    cards: [frozenCard("c1", "p", []), frozenCard("c2", "k1", [])],
  };

  it("moves the children up to the deleted category's parent", () => {
    const next = withoutCategory(state, state.categories[1]);
    expect(next.categories.map((c) => [c.id, c.parentCategoryId])).toEqual([
      ["g", undefined],
      ["k1", "g"],
      ["k2", "g"],
      ["r", undefined],
      ["rk", "r"],
    ]);
    expect(next.categories[1].fields).toEqual([{ type: "text", fieldName: "x" }]);
    expect(next.layouts).toEqual([]);
    expect(next.cards.map((c) => c.id)).toEqual(["c2"]);
  });

  it("makes the children of a root category roots", () => {
    const next = withChildrenMovedUp(state, "r");
    expect(next.categories[5]).toEqual({ id: "rk", name: "RK", abstract: false, fields: [] });
    expect(next.categories[4]).toBe(state.categories[4]);
  });
});
