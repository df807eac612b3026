// The rules of the category editor as pure functions over project records:
// name checks, the option table, the cards' properties and new categories.
//
// Field and option names are user data, so the option table is read and
// written through own properties only: "__proto__", "constructor" or
// "toString" are names like any other. Saved cards are frozen; every change
// here builds new objects.
import type {
  Card,
  Category,
  Choices,
  Field,
  FieldType,
  FieldValue,
  Layout,
  LayoutElement,
  ProjectData,
  TextElement,
} from "../storage/types";
import { bindToValue } from "../storage/elementGuards";
import { ROOT_NAME } from "./categoryTree";
import type { LayoutDefaults } from "../frame/layoutDefaults";

// Own-property access to plain records.

export function ownValue<T>(record: Record<string, T> | undefined, key: string): T | undefined {
  return record !== undefined && Object.hasOwn(record, key) ? record[key] : undefined;
}

/** A copy of `record` with `key` set to `value` (appended when new). */
export function withOwn<T>(record: Record<string, T> | undefined, key: string, value: T): Record<string, T> {
  const copy: Record<string, T> = { ...record };
  Object.defineProperty(copy, key, { value, enumerable: true, writable: true, configurable: true });
  return copy;
}

export function withoutOwn<T>(record: Record<string, T> | undefined, key: string): Record<string, T> {
  const copy: Record<string, T> = { ...record };
  if (Object.hasOwn(copy, key)) delete copy[key];
  return copy;
}

// Names.

export const INVALID_FIELD_NAME = "Invalid field name, try again.";
export const DUPLICATE_FIELD_NAME = "Duplicate field name, choose a unique name.";

/**
 * Why `name` cannot name the field at `index` of `fields` (-1 for a new
 * field), or the empty text. Names are compared exactly, never trimmed.
 */
export function fieldNameProblem(fields: readonly Field[], name: string, index = -1): string {
  if (name === "" || name === "Internal ID" || name === "Description") return INVALID_FIELD_NAME;
  if (fields.some((field, i) => i !== index && field.fieldName === name)) return DUPLICATE_FIELD_NAME;
  return "";
}

/** A new category's name: exactly as typed, unique, never the tree's root. */
export function isValidNewCategoryName(categories: readonly Category[], name: string): boolean {
  return name !== "" && name !== ROOT_NAME && !categories.some((category) => category.name === name);
}

/** A rename, already trimmed: the category's own name counts as taken too. */
export function isValidCategoryRename(categories: readonly Category[], trimmed: string): boolean {
  return isValidNewCategoryName(categories, trimmed);
}

/** An option name: not blank, not "-" (no option), not already an option of the field. */
export function isValidOptionName(choices: Choices | undefined, fieldName: string, name: string): boolean {
  if (name.trim() === "" || name === "-") return false;
  return !Object.hasOwn(ownValue(choices, fieldName) ?? {}, name);
}

// The option table.

export function optionNames(choices: Choices | undefined, fieldName: string): string[] {
  return Object.keys(ownValue(choices, fieldName) ?? {});
}

export function withOption(choices: Choices | undefined, fieldName: string, option: string): Choices {
  return withOwn(choices, fieldName, withOwn(ownValue(choices, fieldName), option, {}));
}

export function withoutOption(choices: Choices | undefined, fieldName: string, option: string): Choices {
  const options = ownValue(choices, fieldName);
  if (options === undefined) return { ...choices };
  return withOwn(choices, fieldName, withoutOwn(options, option));
}

/** A choice field's options follow it to its new name. */
export function renameChoiceEntry(choices: Choices | undefined, from: string, to: string): Choices {
  const entry = ownValue(choices, from);
  if (entry === undefined) return { ...choices };
  return withOwn(withoutOwn(choices, from), to, entry);
}

// Fields and cards.

/** The value a card holds for a field until the user sets one. */
export function emptyFieldValue(field: Field): FieldValue {
  const name = field.fieldName;
  switch (field.type) {
    case "text":
      return { name, type: "text", value: "" };
    case "image":
      return { name, type: "image", id: "", filename: "" };
    case "color":
      return { name, type: "color", rgbaHex: "" };
    case "number":
      return { name, type: "number", value: 0 };
    case "choice":
      return { name, type: "choice", chosen: "-" };
  }
}

/** The category with a new field at the end and an empty option table for it. */
export function withNewField(category: Category, type: FieldType, fieldName: string): Category {
  return {
    ...category,
    fields: [...category.fields, { type, fieldName, description: "" }],
    choices: withOwn(category.choices, fieldName, {}),
  };
}

/** The category with field `index` renamed; a choice field takes its options along. */
export function withRenamedField(category: Category, index: number, newName: string): Category {
  const field = category.fields[index];
  const fields = category.fields.map((f, i) => (i === index ? { ...f, fieldName: newName } : f));
  const choices =
    field.type === "choice" ? renameChoiceEntry(category.choices, field.fieldName, newName) : category.choices;
  return { ...category, fields, choices };
}

function mapCardsOf(cards: readonly Card[], categoryId: string, change: (card: Card) => Card): Card[] {
  return cards.map((card) => (card.categoryId === categoryId ? change(card) : card));
}

/**
 * The state with `updated` in place of its category and the cards of
 * `categoryId` following the change: `fieldIndex` -1 appends the value of the
 * last field, any other index renames the cards' property of that field. A
 * property is found by the field's old name, not by position, so a card whose
 * properties are out of step is never given a wrong name.
 */
export function applyCategoryUpdate(
  state: ProjectData,
  categoryId: string,
  updated: Category,
  fieldIndex: number,
): ProjectData {
  const before = state.categories.find((category) => category.id === updated.id);
  const categories = state.categories.map((category) => (category.id === updated.id ? updated : category));
  let cards = state.cards;
  if (fieldIndex === -1) {
    const last = updated.fields[updated.fields.length - 1];
    if (last)
      cards = mapCardsOf(state.cards, categoryId, (card) => ({
        ...card,
        properties: [...card.properties, emptyFieldValue(last)],
      }));
  } else {
    const oldName = before?.fields[fieldIndex]?.fieldName;
    const newName = updated.fields[fieldIndex]?.fieldName;
    if (oldName !== undefined && newName !== undefined && oldName !== newName) {
      cards = mapCardsOf(state.cards, categoryId, (card) => ({
        ...card,
        properties: card.properties.map((property) =>
          property.name === oldName ? { ...property, name: newName } : property,
        ),
      }));
    }
  }
  return { ...state, categories, cards };
}

/** A field-based element turned static with nothing to show. */
export function convertToStaticElement(element: LayoutElement): LayoutElement {
  if (element.static === true) return element;
  return bindToValue(element, "");
}

/**
 * The state without field `index` of category `categoryId`: elements of its
 * two layouts that show the field become static, and its cards lose the
 * property. The option table keeps the field's entry.
 */
export function applyFieldDelete(state: ProjectData, categoryId: string, index: number): ProjectData {
  const category = state.categories.find((c) => c.id === categoryId);
  const field = category?.fields[index];
  if (!category || !field) return state;
  const name = field.fieldName;
  const sides = new Set([category.layoutFrontsideId, category.layoutBacksideId].filter((id) => id !== undefined));
  const layouts = state.layouts.map((layout) =>
    sides.has(layout.id) && layout.elements.some((e) => e.fieldName === name)
      ? { ...layout, elements: layout.elements.map((e) => (e.fieldName === name ? convertToStaticElement(e) : e)) }
      : layout,
  );
  const categories = state.categories.map((c) =>
    c.id === categoryId ? { ...c, fields: c.fields.filter((_, i) => i !== index) } : c,
  );
  const cards = mapCardsOf(state.cards, categoryId, (card) => ({
    ...card,
    properties: card.properties.filter((property) => property.name !== name),
  }));
  return { ...state, categories, layouts, cards };
}

/** Whether an element of the category's front or back layout shows the field. */
export function isFieldInLayout(category: Category, layouts: readonly Layout[], fieldName: string): boolean {
  return [category.layoutFrontsideId, category.layoutBacksideId].some((id) => {
    if (id === undefined) return false;
    const layout = layouts.find((l) => l.id === id);
    return layout?.elements.some((element) => element.fieldName === fieldName) ?? false;
  });
}

// New categories.

function placeholder(id: string, angle: number): TextElement {
  return {
    id,
    type: "text",
    angle,
    static: true,
    staticValue: "Fill out this empty layout!",
    inherited: false,
    overwritten: false,
    locked: false,
    pos: { x: 100, y: 400, width: 580, height: 300 },
    font: "Roboto",
    fontColor: "#ff0000ff",
    fontSize: "80",
    justification: "center",
  };
}

function emptyLayout(id: string, defaults: LayoutDefaults): Layout {
  return {
    id,
    elements: [],
    height: defaults.height,
    width: defaults.width,
    margin: defaults.margin,
    cornerRoundness: defaults.cornerRoundness,
    bgColor: defaults.bgColor,
  };
}

/** A draw of `uuid()` that no id in `taken` has. */
export function freshId(uuid: () => string, taken: (id: string) => boolean): string {
  let id = uuid();
  while (taken(id)) id = uuid();
  return id;
}

export interface NewCategory {
  category: Category;
  front: Layout;
  back: Layout;
}

/**
 * A new category named `name`: a root category with placeholder layouts, or
 * a child that starts from deep copies of its parent's fields, options and
 * layouts (the elements keep their ids, the layouts get new ones).
 */
export function buildNewCategory(
  state: ProjectData,
  name: string,
  parent: Category | undefined,
  defaults: LayoutDefaults,
  uuid: () => string,
): NewCategory {
  const categories = state.categories ?? [];
  const layouts = state.layouts ?? [];
  const id = freshId(uuid, (candidate) => categories.some((c) => c.id === candidate));
  const layoutTaken = (candidate: string) => layouts.some((l) => l.id === candidate);
  const frontId = freshId(uuid, layoutTaken);
  const backId = freshId(uuid, (candidate) => layoutTaken(candidate) || candidate === frontId);
  let fields: Field[] = [];
  let choices: Choices = {};
  let front = emptyLayout(frontId, defaults);
  let back = emptyLayout(backId, defaults);
  if (parent) {
    fields = structuredClone(parent.fields);
    choices = structuredClone(parent.choices ?? {});
    if (parent.layoutFrontsideId !== undefined) {
      const parentFront = layouts.find((l) => l.id === parent.layoutFrontsideId);
      const parentBack = layouts.find((l) => l.id === parent.layoutBacksideId);
      if (parentFront) front = { ...structuredClone(parentFront), id: frontId };
      if (parentBack) back = { ...structuredClone(parentBack), id: backId };
    }
  } else {
    front.elements = [placeholder(uuid(), 20)];
    back.elements = [placeholder(uuid(), 0)];
  }
  const category: Category = {
    name,
    id,
    abstract: false,
    fields,
    ...(parent ? { parentCategoryId: parent.id } : {}),
    layoutFrontsideId: frontId,
    layoutBacksideId: backId,
    choices,
  };
  return { category, front, back };
}

// Deleting a category.

/** The state with the children of `categoryId` moved up to its own parent (root when it has none). */
export function withChildrenMovedUp(state: ProjectData, categoryId: string): ProjectData {
  const deleted = state.categories.find((c) => c.id === categoryId);
  if (!deleted) return state;
  const categories = state.categories.map((c) => {
    if (c.id === categoryId || c.parentCategoryId !== categoryId) return c;
    const { parentCategoryId: _old, ...rest } = c;
    return deleted.parentCategoryId !== undefined && deleted.parentCategoryId !== ""
      ? { ...rest, parentCategoryId: deleted.parentCategoryId }
      : rest;
  });
  return { ...state, categories };
}

export function hasChildren(categories: readonly Category[], categoryId: string): boolean {
  return categories.some((c) => c.id !== categoryId && c.parentCategoryId === categoryId);
}

/** The state without the category, its two layouts and its cards (children moved up). */
export function withoutCategory(state: ProjectData, category: Category): ProjectData {
  const moved = withChildrenMovedUp(state, category.id);
  const sides = new Set([category.layoutFrontsideId, category.layoutBacksideId]);
  return {
    ...moved,
    categories: moved.categories.filter((c) => c.id !== category.id),
    layouts: (moved.layouts ?? []).filter((l) => !sides.has(l.id)),
    cards: (moved.cards ?? []).filter((card) => card.categoryId !== category.id),
  };
}
