// Card values as the card form and viewer change them. Pure: no React, no bridge.
// Stored cards are frozen, so every change builds new objects.

import type { Card, Category, Field, FieldValue, Layout } from "../storage/types";

/** The value an image input hands over: the stored file's id and name. */
export interface ImagePick {
  id: string;
  filename: string;
}

export type FieldChange = string | ImagePick;

export const NAME_FIELD = "Internal ID";
export const DESCRIPTION_FIELD = "Description";

/**
 * The box, in layout pixels, the image field `fieldName` is drawn into on the
 * faces of cards of `category`: the widest and the tallest of the image
 * elements that show it; undefined when no face shows it.
 */
export function imageFieldBox(
  category: Category | undefined,
  layouts: readonly Layout[] | undefined,
  fieldName: string,
): { width: number; height: number } | undefined {
  let box: { width: number; height: number } | undefined;
  for (const id of [category?.layoutFrontsideId, category?.layoutBacksideId]) {
    const layout = id === undefined ? undefined : layouts?.find((l) => l.id === id);
    for (const element of layout?.elements ?? []) {
      if (element.type !== "image" || element.static === true || element.fieldName !== fieldName) continue;
      box = {
        width: Math.max(box?.width ?? 0, element.pos.width),
        height: Math.max(box?.height ?? 0, element.pos.height),
      };
    }
  }
  return box;
}

/** The value a fresh property of this field starts with. */
export function defaultValue(field: Field): FieldValue {
  const name = field.fieldName;
  switch (field.type) {
    case "text":
      return { name, type: "text", value: "" };
    case "number":
      return { name, type: "number", value: 0 };
    case "color":
      return { name, type: "color", rgbaHex: "#000000ff" };
    case "image":
      return { name, type: "image", id: "", filename: "" };
    case "choice":
      return { name, type: "choice", chosen: "-" };
  }
}

/** One fresh property per field of the category, in field order; none without a category. */
export function defaultProperties(category: Category | undefined): FieldValue[] {
  return category ? category.fields.map(defaultValue) : [];
}

/** A draft for the category: no id, no name, default properties. */
export function newDraft(category: Category | undefined): Card {
  return { id: "", categoryId: category?.id ?? "", name: "", description: "", properties: defaultProperties(category) };
}

/**
 * The number a number input's text stands for. An emptied input holds no
 * number: the property is then stored without a value instead of a
 * not-a-number that storage cannot keep.
 */
export function numberFromInput(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isNaN(value) ? undefined : value;
}

function changedProperty(property: FieldValue, change: FieldChange): FieldValue {
  if (typeof change !== "string") {
    return property.type === "image" ? { ...property, id: change.id, filename: change.filename } : property;
  }
  switch (property.type) {
    case "text":
      return { ...property, value: change };
    case "number": {
      const { value: _old, ...rest } = property;
      const value = numberFromInput(change);
      return value === undefined ? rest : { ...rest, value };
    }
    case "color":
      return { ...property, rgbaHex: change };
    case "choice":
      return { ...property, chosen: change };
    case "image":
      return property;
  }
}

/**
 * The card after one change from the form or the text editor: every property
 * of that name takes the value, and "Internal ID" and "Description" also set
 * the card's name and description.
 */
export function applyFieldChange(card: Card, fieldName: string, change: FieldChange): Card {
  const properties = card.properties.map((p) => (p.name === fieldName ? changedProperty(p, change) : p));
  const next: Card = { ...card, properties };
  if (typeof change === "string") {
    if (fieldName === NAME_FIELD) next.name = change;
    if (fieldName === DESCRIPTION_FIELD) next.description = change;
  }
  return next;
}

/** What the colour picker shows of a stored "#rrggbbaa": its colour part, black when there is none. */
export function pickerColor(rgbaHex: string | undefined): string {
  const colour = (rgbaHex ?? "").slice(0, 7);
  return /^#[0-9a-fA-F]{6}$/.test(colour) ? colour.toLowerCase() : "#000000";
}

/** A picked "#rrggbb" with the old value's alpha kept, or full opacity when it had none. */
export function completeColor(oldRgbaHex: string | undefined, picked: string): string {
  const alpha = (oldRgbaHex ?? "").slice(7);
  return picked + (alpha === "" ? "ff" : alpha);
}

/** The entries of a choice property's menu: "-" and then the category's options for it. */
export function choiceOptions(category: Category | undefined, fieldName: string): string[] {
  const choices = category?.choices;
  // Field and option names are user data: only the object's own entries count.
  if (!choices || !Object.hasOwn(choices, fieldName)) return ["-"];
  return ["-", ...Object.keys(choices[fieldName])];
}

/**
 * The id of a card created at `now`: its time in decimal milliseconds, or the
 * next free millisecond when a card already has that id (two cards made in
 * the same millisecond must not share a row).
 */
export function newCardId(now: number, cards: readonly Card[]): string {
  const taken = new Set(cards.map((c) => c.id));
  let time = Math.floor(now);
  while (taken.has(String(time))) time++;
  return String(time);
}

/** Cards whose lower-cased name holds `query`, of the category when one is given, in list order. */
export function searchCards(cards: readonly Card[], query: string, category?: Category): Card[] {
  return cards.filter(
    (card) => card.name.toLowerCase().includes(query) && (category === undefined || card.categoryId === category.id),
  );
}

/** Cards of any category whose name holds the suggestion's name, letter case ignored. */
export function cardsLike(cards: readonly Card[], name: string): Card[] {
  return searchCards(cards, name.toLowerCase());
}

/** What a card is called where it must be named (a tile, a control that acts on it): its name, or "Unnamed card". */
export function cardName(card: Pick<Card, "name">): string {
  return card.name || "Unnamed card";
}
