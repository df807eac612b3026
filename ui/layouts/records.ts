// The layout editor's records: new elements, the back layout made on demand,
// list labels and the value rules of the element editor. Pure.

import { v4 as uuidv4 } from "uuid";

import type { Category, FieldType, Layout, LayoutElement } from "../storage/types";
import { bindToField, bindToValue } from "../storage/elementGuards";

export const fonts = ["Roboto", "Roboto Serif", "Source Code Pro", "Pacifico", "Lobster"] as const;

export const justification = [
  "Top-Left",
  "Top-Center",
  "Top-Right",
  "Middle-Left",
  "Middle-Center",
  "Middle-Right",
  "Bottom-Left",
  "Bottom-Center",
  "Bottom-Right",
] as const;

export type NewElementKind = "Text Element" | "Image Element" | "Color Block Element";
export const newElementKinds: readonly NewElementKind[] = ["Text Element", "Image Element", "Color Block Element"];

export function newElement(kind: NewElementKind, id: string = uuidv4()): LayoutElement {
  const common = {
    id,
    angle: 0,
    pos: { x: 25, y: 50, width: 150, height: 50 },
    inherited: false,
    overwritten: false,
    locked: false,
  };
  switch (kind) {
    case "Text Element":
      return {
        ...common,
        type: "text",
        static: true,
        staticValue: "NewTextElement",
        font: "Roboto",
        fontColor: "#000000ff",
        fontSize: "16",
        justification: "center",
      };
    case "Image Element":
      return { ...common, type: "image", static: false, fieldName: "" };
    case "Color Block Element":
      return { ...common, type: "color", static: false, fieldName: "" };
  }
}

/** A new id that no layout of the project holds yet. */
export function freshLayoutId(layouts: readonly Layout[], draw: () => string = uuidv4): string {
  const taken = new Set(layouts.map((layout) => layout.id));
  let id = draw();
  while (taken.has(id)) id = draw();
  return id;
}

/** The back layout made when a category has none: fixed values, not the user's layout defaults. */
export function newBackLayout(id: string): Layout {
  return { id, elements: [], height: 1050, width: 750, margin: 5, cornerRoundness: 5, bgColor: "#ffffffff" };
}

export function capitalizeFirstLetter(val: string): string {
  return val.charAt(0).toUpperCase() + val.slice(1);
}

/** The element list's label: the type, then the bound field or the start of the static text. */
export function elementLabel(element: LayoutElement): string {
  const type = capitalizeFirstLetter(element.type);
  if (typeof element.fieldName === "string" && element.fieldName !== "") return `${type} - ${element.fieldName}`;
  if (typeof element.staticValue === "string") {
    const start = element.staticValue.split(" ").slice(0, 3).join(" ").slice(0, 25);
    return `${type} - "${start}"`;
  }
  return type;
}

/** A font colour the renderer may not read as meant: "#" and four or eight characters pass. */
export function fontColorMarked(value: string | undefined): boolean {
  return !/^#....(....)?$/.test(value ?? "");
}

export const compatibleFields: Record<"text" | "color" | "image", readonly FieldType[]> = {
  text: ["text", "number", "choice"],
  color: ["color", "choice"],
  image: ["image", "choice"],
};

/** The element switched to static (true) or field based (false); the same object when already so. */
export function switchBinding(element: LayoutElement, notDynamic: boolean): LayoutElement {
  if (element.static === notDynamic) return element;
  if (!notDynamic) return bindToField(element, "Choose Field");
  return bindToValue(element, element.type === "image" ? { id: "", fileName: "" } : "");
}

/** Writes an element's value for one option of a choice field into the category's option table, in place. */
export function setOptionValue(
  category: Category,
  fieldName: string,
  option: string,
  elementId: string,
  value: string,
): void {
  // Field and option names are user data: only own properties count, and
  // every level is created as a record without a prototype chain to fall into.
  const own = <T extends object>(record: T, key: string) => Object.prototype.hasOwnProperty.call(record, key);
  const choices = (category.choices ??= {});
  if (!own(choices, fieldName)) define(choices, fieldName, {});
  const options = choices[fieldName]!;
  if (!own(options, option)) define(options, option, {});
  define(options[option]!, elementId, value);
}

/** An element's value for one option, or undefined when it has none. */
export function optionValue(category: Category | undefined, fieldName: string, option: string, elementId: string) {
  const own = (record: object | undefined, key: string) =>
    record !== undefined && Object.prototype.hasOwnProperty.call(record, key);
  const options = own(category?.choices, fieldName) ? category!.choices![fieldName] : undefined;
  const values = own(options, option) ? options![option] : undefined;
  return own(values, elementId) ? values![elementId] : undefined;
}

/** The option names of a choice field, in option order. */
export function optionNames(category: Category | undefined, fieldName: string | undefined): string[] {
  if (category?.choices === undefined || !fieldName) return [];
  if (!Object.prototype.hasOwnProperty.call(category.choices, fieldName)) return [];
  return Object.keys(category.choices[fieldName]!);
}

function define(record: object, key: string, value: unknown): void {
  Object.defineProperty(record, key, { value, writable: true, enumerable: true, configurable: true });
}
