// How records become column values and rows become records. Pure.
//
// Every value that goes to the host is a string, a finite number or null, so
// what storage last sent for a column can be compared with `===` to what it
// reads back or sends next.
import { isElementType } from "./elementGuards";
import {
  type Card,
  type Category,
  type Choices,
  type Field,
  type FieldType,
  type FieldValue,
  type Layout,
  type LayoutElement,
} from "./types";

export type Cell = string | number | null;
export type Row = Record<string, unknown>;

/** Every stored row of the category, layout and card tables, in row order. */
export interface ProjectRows {
  categories: Row[];
  fields: Row[];
  layouts: Row[];
  elements: Row[];
  cards: Row[];
  fieldValues: Row[];
}

/** Whether a stored parent column names a parent: empty and null name none. */
export function isParentId(value: unknown): value is string {
  return value !== null && value !== undefined && value !== "";
}

/** A record member as the host will store it. */
export function cell(value: unknown): Cell {
  if (value === undefined || value === null) return null;
  if (typeof value === "string") return value;
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "boolean") return value ? "true" : "false";
  if (typeof value === "bigint") return Number(value);
  // Anything else is stored as its JSON text.
  return JSON.stringify(value) ?? null;
}

/** Ids and names: a number is kept as its decimal text, not as the engine's REAL text. */
export function key(value: unknown): Cell {
  return typeof value === "number" && Number.isFinite(value) ? String(value) : cell(value);
}

export function flag(value: unknown): number {
  return value ? 1 : 0;
}

/** Stored booleans read as true only when they hold the number 1. */
export function readFlag(value: unknown): boolean {
  return value === 1;
}

function present(value: unknown): boolean {
  return value !== null && value !== undefined;
}

// Column lists after the key columns, in the order the statements bind them.
export const categoryColumns = [
  "layoutFrontsideId",
  "layoutBacksideId",
  "parentCategoryId",
  "abstract",
  "name",
  "description",
  "choices",
] as const;
export const fieldColumns = ["type", "description"] as const;
export const cardColumns = ["categoryId", "name", "description"] as const;
export const valueColumns = [
  "type",
  "textValue",
  "imageId",
  "imageFilename",
  "colorValue",
  "numberValue",
  "chosen",
] as const;
export const layoutColumns = ["height", "width", "margin", "cornerRoundness", "bgColor", "description"] as const;
export const elementColumns = [
  "layer",
  "type",
  "inherited",
  "overwritten",
  "locked",
  "angle",
  "x",
  "y",
  "width",
  "height",
  "static",
  "fieldName",
  "staticValue",
  "font",
  "fontColor",
  "fontSize",
  "justification",
  "spacing",
  "imageId",
  "imageFileName",
  "borderThickness",
  "borderColor",
] as const;

export function choicesText(choices: unknown): Cell {
  if (choices === undefined || choices === null) return null;
  return JSON.stringify(choices) ?? null;
}

export function categoryCells(category: Category): Cell[] {
  return [
    key(category.layoutFrontsideId),
    key(category.layoutBacksideId),
    key(category.parentCategoryId),
    flag(category.abstract),
    cell(category.name),
    cell(category.description),
    choicesText(category.choices),
  ];
}

export function fieldCells(type: unknown, description: unknown): Cell[] {
  return [cell(type), cell(description)];
}

export function cardCells(card: Card): Cell[] {
  return [key(card.categoryId), cell(card.name), cell(card.description)];
}

export const valueTypes: ReadonlySet<string> = new Set(["text", "image", "color", "number", "choice"]);

/** The value columns of a field value, or undefined for a type that is never written. */
export function valueCells(value: FieldValue): Cell[] | undefined {
  const v = value as FieldValue & Record<string, unknown>;
  switch (v.type) {
    case "text":
      return ["text", cell(v.value), null, null, null, null, null];
    case "image":
      return ["image", null, cell(v.id), cell(v.filename), null, null, null];
    case "color":
      return ["color", null, null, null, cell(v.rgbaHex), null, null];
    case "number":
      return ["number", null, null, null, null, cell(v.value), null];
    case "choice":
      return ["choice", null, null, null, null, null, cell(v.chosen)];
    default:
      return undefined;
  }
}

/** Whether stored value columns equal what the value would write; no allocation. */
export function valueCellsEqual(stored: readonly Cell[], value: FieldValue): boolean {
  const v = value as FieldValue & Record<string, unknown>;
  if (stored[0] !== v.type) return false;
  switch (v.type) {
    case "text":
      return (
        stored[1] === cell(v.value) &&
        stored[2] === null &&
        stored[3] === null &&
        stored[4] === null &&
        stored[5] === null &&
        stored[6] === null
      );
    case "image":
      return (
        stored[1] === null &&
        stored[2] === cell(v.id) &&
        stored[3] === cell(v.filename) &&
        stored[4] === null &&
        stored[5] === null &&
        stored[6] === null
      );
    case "color":
      return (
        stored[1] === null &&
        stored[2] === null &&
        stored[3] === null &&
        stored[4] === cell(v.rgbaHex) &&
        stored[5] === null &&
        stored[6] === null
      );
    case "number":
      return (
        stored[1] === null &&
        stored[2] === null &&
        stored[3] === null &&
        stored[4] === null &&
        stored[5] === cell(v.value) &&
        stored[6] === null
      );
    case "choice":
      return (
        stored[1] === null &&
        stored[2] === null &&
        stored[3] === null &&
        stored[4] === null &&
        stored[5] === null &&
        stored[6] === cell(v.chosen)
      );
    default:
      return false;
  }
}

export function layoutCells(layout: Layout): Cell[] {
  return [
    cell(layout.height),
    cell(layout.width),
    cell(layout.margin),
    cell(layout.cornerRoundness),
    cell(layout.bgColor),
    cell(layout.description),
  ];
}

/**
 * The element columns from `layer` on, or undefined for a type that is never
 * written. A field-based element stores no static value and a static one no
 * field name, so every row written here loads again.
 */
export function elementCells(element: LayoutElement, layer: number): Cell[] | undefined {
  const e = element as LayoutElement & Record<string, unknown>;
  if (!isElementType(e.type)) return undefined;
  const isStatic = e.static === true;
  const pos = (e.pos ?? {}) as unknown as Record<string, unknown>;
  const staticValue = isStatic ? e.staticValue : undefined;
  const text = e.type === "text";
  const border = e.type === "border";
  const image = e.type === "image";
  const imageRef =
    image && staticValue !== null && typeof staticValue === "object"
      ? (staticValue as unknown as Record<string, unknown>)
      : undefined;
  return [
    layer,
    e.type,
    flag(e.inherited),
    flag(e.overwritten),
    flag(e.locked),
    cell(e.angle),
    cell(pos.x),
    cell(pos.y),
    cell(pos.width),
    cell(pos.height),
    flag(isStatic),
    isStatic ? null : key(e.fieldName),
    image ? null : cell(staticValue),
    text ? cell(e.font) : null,
    text ? cell(e.fontColor) : null,
    text ? cell(e.fontSize) : null,
    text ? cell(e.justification) : null,
    text ? cell(e.spacing) : null,
    imageRef ? cell(imageRef.id) : null,
    imageRef ? cell(imageRef.fileName) : null,
    border ? cell(e.thickness) : null,
    border ? cell(e.color) : null,
  ];
}

export function cellsEqual(a: readonly Cell[], b: readonly Cell[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** A row's columns as stored, in the order of `columns`. */
export function rowCells(row: Row, columns: readonly string[]): Cell[] {
  return columns.map((column) => {
    const value = row[column];
    return value === undefined ? null : (value as Cell);
  });
}

// Files keep their bytes as the JSON text of the byte values.

export function encodeFileData(data: ArrayLike<number>): string {
  return JSON.stringify(Array.from(data));
}

export function decodeFileData(text: unknown): number[] {
  if (Array.isArray(text)) return text as number[];
  return JSON.parse(String(text)) as number[];
}

/**
 * The stored text of a file's bytes (a JSON list of byte values) read
 * straight into bytes, without the list of numbers in between: a picture of
 * a few megabytes is a list of millions. Anything that is not such a list
 * is read as JSON, so it fails as it would there.
 */
export function decodeFileBytes(text: unknown): Uint8Array {
  if (Array.isArray(text)) return Uint8Array.from(text as number[]);
  const source = String(text);
  const end = source.length - 1;
  const asJson = () => Uint8Array.from(JSON.parse(source) as number[]);
  if (source.charCodeAt(0) !== 0x5b || source.charCodeAt(end) !== 0x5d) return asJson();
  return byteList((i) => source.charCodeAt(i), 1, end) ?? asJson();
}

/**
 * The byte values of a list's text between its brackets, character codes
 * `from` up to `to` read through `code`; undefined for anything but decimal
 * values of at most 255 parted by commas (and spaces).
 */
function byteList(code: (i: number) => number, from: number, to: number): Uint8Array | undefined {
  const bytes = new Uint8Array((to - from + 1) >> 1);
  let count = 0;
  let value = -1;
  for (let i = from; i < to; i++) {
    const c = code(i);
    if (c >= 0x30 && c <= 0x39) {
      value = value < 0 ? c - 0x30 : value * 10 + (c - 0x30);
      if (value > 255) return undefined;
    } else if (c === 0x2c && value >= 0) {
      bytes[count++] = value;
      value = -1;
    } else if (c !== 0x20) {
      return undefined;
    }
  }
  if (value >= 0) bytes[count++] = value;
  else if (count > 0) return undefined;
  return bytes.slice(0, count);
}

const REPLY_START = Array.from('[{"data":"[', (c) => c.charCodeAt(0));
const REPLY_END = Array.from(']"}]', (c) => c.charCodeAt(0));

/**
 * The rows of `SELECT data FROM Files …`: parsed rows, or the bytes of their
 * JSON text. One row's text of byte values is read straight from those bytes
 * into bytes, so a picture of a few megabytes never exists as a string of
 * tens of megabytes or a list of millions of numbers; any other reply is
 * decoded and read as rows. Gives each row's bytes, as `decodeFileBytes`.
 */
export function fileBytesOfReply(answer: unknown): Uint8Array[] {
  if (!ArrayBuffer.isView(answer)) return (answer as Row[]).map((row) => decodeFileBytes(row.data));
  const reply = new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  const asRows = () => fileBytesOfReply(JSON.parse(new TextDecoder().decode(reply)) as Row[]);
  const end = reply.length - REPLY_END.length;
  if (end < REPLY_START.length) return asRows();
  for (let i = 0; i < REPLY_START.length; i++) if (reply[i] !== REPLY_START[i]) return asRows();
  for (let i = 0; i < REPLY_END.length; i++) if (reply[end + i] !== REPLY_END[i]) return asRows();
  const bytes = byteList((i) => reply[i], REPLY_START.length, end);
  return bytes ? [bytes] : asRows();
}

// Rows to records. Members whose column is NULL are left out.

function assign(target: Record<string, unknown>, key: string, value: unknown): void {
  if (present(value)) target[key] = value;
}

export function parseChoices(text: unknown): unknown {
  if (text === null || text === undefined) return undefined;
  return JSON.parse(String(text));
}

/** `forList`: the whole-project load puts an empty map in place of a falsy one. */
export function categoryFromRow(row: Row, fields: Field[], forList: boolean): Category {
  const category: Record<string, unknown> = { id: row.id };
  assign(category, "layoutFrontsideId", row.layoutFrontsideId);
  assign(category, "layoutBacksideId", row.layoutBacksideId);
  assign(category, "parentCategoryId", row.parentCategoryId);
  category.abstract = readFlag(row.abstract);
  assign(category, "name", row.name);
  assign(category, "description", row.description);
  category.fields = fields;
  if (forList) {
    const parsed = JSON.parse(row.choices === undefined ? "null" : String(row.choices)) as unknown;
    category.choices = parsed === null || parsed === false || parsed === 0 || parsed === "" ? {} : parsed;
  } else {
    const parsed = parseChoices(row.choices);
    if (parsed !== undefined) category.choices = parsed as Choices;
  }
  return category as unknown as Category;
}

export function fieldFromRow(row: Row): Field {
  const field: Record<string, unknown> = { type: row.type as FieldType, fieldName: row.name };
  assign(field, "description", row.description);
  return field as unknown as Field;
}

export function cardFromRow(row: Row, properties: FieldValue[]): Card {
  const card: Record<string, unknown> = { id: row.id };
  assign(card, "categoryId", row.categoryId);
  assign(card, "name", row.name);
  assign(card, "description", row.description);
  card.properties = properties;
  return card as unknown as Card;
}

/** A field value row as a record, or undefined for a type that is skipped. */
export function fieldValueFromRow(row: Row): FieldValue | undefined {
  const value: Record<string, unknown> = { name: row.name, type: row.type };
  switch (row.type) {
    case "text":
      assign(value, "value", row.textValue);
      break;
    case "image":
      assign(value, "id", row.imageId);
      assign(value, "filename", row.imageFilename);
      break;
    case "color":
      assign(value, "rgbaHex", row.colorValue);
      break;
    case "number":
      assign(value, "value", row.numberValue);
      break;
    case "choice":
      value.chosen = row.chosen === null || row.chosen === undefined || row.chosen === "" ? "" : row.chosen;
      break;
    default:
      return undefined;
  }
  return value as unknown as FieldValue;
}

export function layoutFromRow(row: Row, elements: LayoutElement[]): Layout {
  const layout: Record<string, unknown> = { id: row.id };
  for (const column of layoutColumns) assign(layout, column, row[column]);
  layout.elements = elements;
  return layout as unknown as Layout;
}

function nonEmptyText(value: unknown): boolean {
  return typeof value === "string" && value !== "";
}

function elementFromRow(row: Row): LayoutElement | undefined {
  if (!isElementType(row.type)) return undefined;
  const isStatic = row.static === 1;
  if (isStatic && nonEmptyText(row.fieldName)) throw new Error("Static element had fieldName defined");
  if (!isStatic && nonEmptyText(row.staticValue)) throw new Error("Dynamic element had staticValue defined");
  const element: Record<string, unknown> = {
    id: row.elementId,
    type: row.type,
    overwritten: readFlag(row.overwritten),
    locked: readFlag(row.locked),
    inherited: readFlag(row.inherited),
  };
  assign(element, "angle", row.angle);
  const pos: Record<string, unknown> = {};
  assign(pos, "x", row.x);
  assign(pos, "y", row.y);
  assign(pos, "width", row.width);
  assign(pos, "height", row.height);
  element.pos = pos;
  if (isStatic) {
    element.static = true;
    if (row.type === "image") {
      const ref: Record<string, unknown> = {};
      assign(ref, "id", row.imageId);
      assign(ref, "fileName", row.imageFileName);
      element.staticValue = ref;
    } else {
      assign(element, "staticValue", row.staticValue);
    }
  } else {
    assign(element, "fieldName", row.fieldName);
    element.static = false;
  }
  if (row.type === "text") {
    assign(element, "font", row.font);
    assign(element, "fontColor", row.fontColor);
    assign(element, "fontSize", row.fontSize);
    assign(element, "justification", row.justification);
    assign(element, "spacing", row.spacing);
  } else if (row.type === "border") {
    assign(element, "thickness", row.borderThickness);
    assign(element, "color", row.borderColor);
  }
  return element as unknown as LayoutElement;
}

function layerOf(row: Row): number {
  const layer = row.layer;
  return typeof layer === "number" && Number.isFinite(layer) ? layer : Number.POSITIVE_INFINITY;
}

/**
 * A layout's element rows (in row order) as its element list, ordered by
 * layer. Equal layers keep their row order and the list has no holes.
 */
export function elementsFromRows(rows: readonly Row[]): LayoutElement[] {
  const built: { layer: number; index: number; element: LayoutElement }[] = [];
  rows.forEach((row, index) => {
    const element = elementFromRow(row);
    if (element) built.push({ layer: layerOf(row), index, element });
  });
  built.sort((a, b) => a.layer - b.layer || a.index - b.index);
  return built.map((entry) => entry.element);
}
