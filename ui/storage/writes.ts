// Every write of a save to the category, layout and card tables, described
// once: the table, the columns that find the row, the values stored and the
// console line of a failure. The planned save batches these writes, its
// fallback and the statement-by-statement saves send them one by one, and the
// single-statement functions send one each: a new kind of write is added here
// and nowhere else.
import {
  cardCells,
  cardColumns,
  categoryCells,
  categoryColumns,
  elementCells,
  elementColumns,
  fieldCells,
  fieldColumns,
  key,
  layoutCells,
  layoutColumns,
  valueCells,
  valueColumns,
  type Cell,
} from "./rows";
import { messageOf } from "./log";
import type { Card, Category, FieldValue, Layout, LayoutElement } from "./types";

export type WriteKind = "insert" | "update" | "delete";

export interface Table {
  readonly name: string;
  /** What finds a row: a record's id, or a child row's parent id and name. */
  readonly keys: readonly string[];
  /** The stored columns after the keys, in the order they are bound. */
  readonly columns: readonly string[];
  /** Child rows are also found by their own `id` once it is known. */
  readonly child: boolean;
  /** Records and their children are saved in this order, each pair before its removals. */
  readonly order: number;
  /** The single statement of each kind: keys first, then columns. */
  readonly sql: Readonly<Record<WriteKind, string>>;
  /** The console line of a failed single statement, from the names the write was given. */
  readonly failed: Readonly<Record<WriteKind, (names: readonly unknown[], error: unknown) => unknown[]>>;
}

/** A row of the planned save's model that a write changes. */
export interface ModelRow {
  cells: Cell[];
  rowid?: number;
}

export interface Write {
  readonly table: Table;
  readonly kind: WriteKind;
  readonly key: readonly Cell[];
  /** The stored columns of an insert or update; none for a delete. */
  readonly cells: Cell[];
  /** The ids and names as given, for the console line. */
  readonly names: readonly unknown[];
  /** The planned save's model row: a batch reads its final cells and gives it its id. */
  row?: ModelRow;
  /** An update's cells before it, in the model. */
  before?: readonly Cell[];
}

function table(
  name: string,
  keys: readonly string[],
  columns: readonly string[],
  order: number,
  failed: Table["failed"],
): Table {
  const where = keys.map((k, i) => `${k} = $${i + 1}`).join(" AND ");
  const all = [...keys, ...columns];
  return {
    name,
    keys,
    columns,
    child: keys.length > 1,
    order,
    failed,
    sql: {
      insert: `INSERT INTO ${name} (${all.join(", ")}) VALUES (${all.map((_, i) => `$${i + 1}`).join(", ")})`,
      update: `UPDATE ${name} SET ${columns.map((c, i) => `${c} = $${keys.length + i + 1}`).join(", ")} WHERE ${where}`,
      delete: `DELETE FROM ${name} WHERE ${where}`,
    },
  };
}

export const tables = {
  categories: table("Categories", ["id"], categoryColumns, 0, {
    insert: (_, error) => ["Failed to insert category into database " + messageOf(error)],
    update: ([id]) => ["Failed to update category ", id],
    delete: ([id]) => ["Failed to delete category: ", id],
  }),
  fields: table("Fields", ["categoryId", "name"], fieldColumns, 0, {
    insert: () => ["Failed to insert field into database"],
    update: ([categoryId, name]) => ["Failed to update field ", name, " in category ", categoryId],
    delete: ([categoryId, name]) => ["Failed to delete field: ", name, " from category: ", categoryId],
  }),
  layouts: table("Layouts", ["id"], layoutColumns, 1, {
    insert: () => ["Failed to insert layout into database"],
    update: ([id]) => ["Failed to update layout ", id],
    delete: ([id]) => ["Failed to delete layout:", id],
  }),
  elements: table("Elements", ["layoutId", "elementId"], elementColumns, 1, {
    insert: () => ["Failed to insert layout element into database"],
    update: ([layoutId]) => ["Failed to update layout ", layoutId],
    delete: ([, elementId]) => ["Failed to delete element", elementId],
  }),
  cards: table("Cards", ["id"], cardColumns, 2, {
    insert: () => ["Failed to insert card into database"],
    update: ([id]) => ["Failed to update card ", id],
    delete: ([id]) => ["Failed to delete card ", id],
  }),
  fieldValues: table("FieldValues", ["cardId", "name"], valueColumns, 2, {
    insert: () => ["Failed to insert field into database"],
    update: ([cardId, name], error) => ["Failed to update fieldValue ", name, " for card ", cardId, " ", error],
    delete: ([cardId, name]) => ["Failed to delete field value: ", name, " from card: ", cardId],
  }),
} as const;

export type Upsert = "insert" | "update";

function recordWrite(t: Table, kind: WriteKind, id: unknown, cells: Cell[]): Write {
  return { table: t, kind, key: [key(id)], cells, names: [id] };
}

function childWrite(t: Table, kind: WriteKind, parentId: unknown, name: unknown, cells: Cell[]): Write {
  return { table: t, kind, key: [key(parentId), key(name)], cells, names: [parentId, name] };
}

export const categoryWrite = (kind: Upsert, category: Category): Write =>
  recordWrite(tables.categories, kind, category.id, categoryCells(category));

export const fieldWrite = (kind: Upsert, categoryId: string, type: unknown, name: string, description: unknown) =>
  childWrite(tables.fields, kind, categoryId, name, fieldCells(type, description));

export const layoutWrite = (kind: Upsert, layout: Layout): Write =>
  recordWrite(tables.layouts, kind, layout.id, layoutCells(layout));

/** Undefined for an element of a type that is never written. */
export function elementWrite(kind: Upsert, layoutId: string, element: LayoutElement, layer: number) {
  const cells = elementCells(element, layer);
  return cells && childWrite(tables.elements, kind, layoutId, element.id, cells);
}

export const cardWrite = (kind: Upsert, card: Card): Write => recordWrite(tables.cards, kind, card.id, cardCells(card));

/** Undefined for a value of a type that is never written. */
export function valueWrite(kind: Upsert, cardId: string, value: FieldValue) {
  const cells = valueCells(value);
  return cells && childWrite(tables.fieldValues, kind, cardId, value.name, cells);
}

export const recordDelete = (t: Table, id: unknown): Write => recordWrite(t, "delete", id, []);

export const childDelete = (t: Table, parentId: unknown, name: unknown): Write =>
  childWrite(t, "delete", parentId, name, []);
