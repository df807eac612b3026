// What tells layout elements apart, in one place: their kinds, their binding
// (a static value or a card field) and the end of every switch over a kind.
import { elementTypes, type ElementType, type ImageRef, type LayoutElement } from "./types";

export function isElementType(value: unknown): value is ElementType {
  return typeof value === "string" && (elementTypes as readonly string[]).includes(value);
}

/** The end of a switch that has a case for every kind: reaching it is a fault of the program. */
export function assertNever(value: never): never {
  const named = value as unknown;
  const kind = typeof named === "object" && named !== null && "type" in named ? named.type : named;
  throw new Error(`Unexpected kind: ${String(kind)}`);
}

/** The element bound to a card field, with no static value. */
export function bindToField(element: LayoutElement, fieldName: string | undefined): LayoutElement {
  const { staticValue: _value, ...rest } = element;
  void _value;
  // Every kind takes a field binding; the union cannot see that through the spread.
  return { ...rest, static: false, fieldName } as LayoutElement;
}

/** The element showing a fixed value (a file reference for an image), with no field. */
export function bindToValue(element: LayoutElement, staticValue: string | ImageRef): LayoutElement {
  const { fieldName: _field, ...rest } = element;
  void _field;
  return { ...rest, static: true, staticValue } as LayoutElement;
}
