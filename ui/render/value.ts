// What an element shows for a card: its fixed value, or the first fitting card
// property, or the value its category gives the chosen option. Pure.

import type { Card, Category, FieldValue, LayoutElement } from "../storage/types";
import { assertNever } from "../storage/elementGuards";

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

/**
 * The value that `category` gives element `elementId` when a card picks
 * `chosen` in the choice field `fieldName`; none when any level is missing.
 * Names are user data, so only own properties count.
 */
export function optionValue(
  category: Category | undefined,
  fieldName: string,
  chosen: string,
  elementId: string,
): string | undefined {
  const choices = category?.choices;
  if (choices === null || typeof choices !== "object" || !hasOwn(choices, fieldName)) return undefined;
  const options = choices[fieldName];
  if (options === null || typeof options !== "object" || !hasOwn(options, chosen)) return undefined;
  const perElement = options[chosen];
  if (perElement === null || typeof perElement !== "object" || !hasOwn(perElement, elementId)) return undefined;
  const value = perElement[elementId];
  return typeof value === "string" ? value : undefined;
}

/** Numbers read as their shortest text that parses back to the same number. */
export function numberText(value: number): string {
  return String(value);
}

function hasChoice(property: FieldValue): property is FieldValue & { type: "choice"; chosen: string } {
  return property.type === "choice" && typeof property.chosen === "string" && property.chosen !== "-";
}

/** A stored image reference kept in a choice entry, as JSON text of {fileName, id}. */
function imageIdOf(entry: string): string | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(entry);
  } catch (err) {
    throw new Error(`Invalid image choice value: ${entry}`, { cause: err });
  }
  if (parsed === null || typeof parsed !== "object") throw new Error(`Invalid image choice value: ${entry}`);
  const id = (parsed as { id?: unknown }).id;
  return typeof id === "string" ? id : undefined;
}

/** Looked up where a property fits; `undefined` means the scan goes on past it. */
type Fit = { value: string | undefined } | undefined;

function fit(element: LayoutElement, property: FieldValue, category: Category | undefined): Fit {
  const option = () =>
    hasChoice(property) ? optionValue(category, property.name, property.chosen, element.id) : undefined;
  switch (element.type) {
    case "image":
      if (property.type === "image") return { value: property.id };
      if (hasChoice(property)) {
        const entry = option();
        // An emptied entry is no image, like a missing one.
        if (entry !== undefined && entry !== "") return { value: imageIdOf(entry) };
      }
      return undefined;
    case "color":
      if (property.type === "color") return { value: property.rgbaHex };
      if (hasChoice(property)) return { value: option() || "#000000" };
      return undefined;
    case "text":
      if (property.type === "text") return { value: property.value ?? "" };
      if (property.type === "number") return { value: property.value === undefined ? "" : numberText(property.value) };
      if (hasChoice(property)) return { value: option() || "" };
      return undefined;
    case "border":
      return undefined;
    default:
      return assertNever(element);
  }
}

/**
 * The value element shows for card: a file id for images, a colour for colour
 * blocks, a text for text. Throws when a choice entry of an image element is
 * not the JSON text of an image reference.
 */
export function elementValue(element: LayoutElement, card: Card, category: Category | undefined): string | undefined {
  const start = element.type === "image" ? element.staticValue?.id : element.staticValue;
  if (element.static === true) return start;
  for (const property of card.properties) {
    if (property.name !== element.fieldName) continue;
    const found = fit(element, property, category);
    if (found) return found.value;
  }
  return start;
}
