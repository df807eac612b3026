// What a project holds in its category, layout and card tables, kept in
// memory between saves, and the planner that works out what a whole-project
// save has to write.
//
// The planner walks the data exactly as the statement-by-statement save does
// (categories, their removal, layouts, their removal, cards, their removal;
// each record updated or inserted, then its child rows matched by name) over
// this model instead of the database, and writes down, in that order, only
// the writes that change something. Maps keep insertion order and an update keeps a
// key's place, just as rows keep theirs.
import { missingParentMessage, parentLoopMessage } from "./loading";
import {
  cardColumns,
  categoryColumns,
  cellsEqual,
  elementColumns,
  fieldColumns,
  key,
  layoutColumns,
  rowCells,
  valueCellsEqual,
  valueColumns,
  type Cell,
  isParentId,
  type ProjectRows,
  type Row,
} from "./rows";
import { repeatedFieldName, repeatedValueName, type PlannedFailure } from "./repeats";
import type { Card, Category, FieldValue, Layout, ProjectData } from "./types";
import {
  cardWrite,
  categoryWrite,
  childDelete,
  elementWrite,
  fieldWrite,
  layoutWrite,
  recordDelete,
  tables,
  valueWrite,
  type ModelRow,
  type Table,
  type Write,
} from "./writes";

export interface ChildRow {
  cells: Cell[];
  /** The row's `id`, when known: child tables have no index on their keys. */
  rowid?: number;
}

export interface StoredRecord {
  id: string;
  cells: Cell[];
  children: Map<string, ChildRow>;
  /** The frozen card object that was last written as this record, if any. */
  source?: object;
  /** The save that last matched this record. */
  seen?: number;
}

export interface StoredState {
  categories: Map<string, StoredRecord>;
  layouts: Map<string, StoredRecord>;
  cards: Map<string, StoredRecord>;
  /**
   * The card list of the last planned save beside the record each entry
   * ended as, so the next save finds an unchanged card by its place instead
   * of a lookup. Dropped whenever a card record goes, so every record in it
   * is still live.
   */
  lastCards?: { list: readonly Card[]; records: readonly StoredRecord[] };
}

export function emptyState(): StoredState {
  return { categories: new Map(), layouts: new Map(), cards: new Map() };
}

function table(
  parents: readonly Row[],
  parentColumns: readonly string[],
  children: readonly Row[],
  parentKey: string,
  childName: string,
  childColumns: readonly string[],
): Map<string, StoredRecord> | undefined {
  const records = new Map<string, StoredRecord>();
  for (const row of parents) {
    const id = row.id;
    if (typeof id !== "string" || records.has(id)) return undefined;
    records.set(id, { id, cells: rowCells(row, parentColumns), children: new Map() });
  }
  for (const row of children) {
    const parent = records.get(row[parentKey] as string);
    const name = row[childName];
    if (!parent || typeof name !== "string" || parent.children.has(name)) return undefined;
    parent.children.set(name, {
      cells: rowCells(row, childColumns),
      rowid: typeof row.id === "number" ? row.id : undefined,
    });
  }
  return records;
}

/**
 * The model of what the rows hold, or undefined when the rows hold something
 * the model cannot stand for (a key twice, a child row without its parent);
 * saves then go statement by statement.
 */
export function stateFromRows(rows: ProjectRows): StoredState | undefined {
  const categories = table(rows.categories, categoryColumns, rows.fields, "categoryId", "name", fieldColumns);
  const layouts = table(rows.layouts, layoutColumns, rows.elements, "layoutId", "elementId", elementColumns);
  const cards = table(rows.cards, cardColumns, rows.fieldValues, "cardId", "name", valueColumns);
  if (!categories || !layouts || !cards) return undefined;
  return { categories, layouts, cards };
}

// The plan.

export interface SavePlan {
  /** Card objects to freeze once the plan is written: from then on they stand for their rows. */
  written: Card[];
  /**
   * Every write, in the order of the statement-by-statement save: categories,
   * their removal, layouts, their removal, cards, their removal; each record
   * before its child rows.
   */
  writes: Write[];
  failure?: PlannedFailure;
}

/**
 * What loading the stored category with its parent chain would raise, with
 * the console lines of each level it passes on its way out, or undefined.
 */
export function parentChainFailure(state: StoredState, categoryId: string): PlannedFailure | undefined {
  const chain: string[] = [];
  let id = categoryId;
  for (;;) {
    const record = state.categories.get(id);
    if (!record) return undefined;
    chain.push(id);
    const parentId = record.cells[2];
    if (!isParentId(parentId)) return undefined;
    const logs = (upTo: number) =>
      chain
        .slice(0, upTo)
        .reverse()
        .map((level) => ["Error loading category: ", level]);
    if (chain.includes(parentId)) {
      return { error: new Error(parentLoopMessage([...chain, parentId])), logs: logs(chain.length) };
    }
    if (!state.categories.has(parentId)) {
      return { error: new Error(missingParentMessage(parentId, id)), logs: logs(chain.length) };
    }
    id = parentId;
  }
}

let saves = 0;

class Planner {
  readonly writes: Write[] = [];
  readonly written: Card[] = [];
  private readonly stamp = ++saves;
  private cardsSeen = 0;

  constructor(private readonly state: StoredState) {}

  private insertRecord(records: Map<string, StoredRecord>, id: string, write: Write): StoredRecord {
    const record: StoredRecord = { id, cells: write.cells, children: new Map() };
    records.set(id, record);
    write.row = record;
    this.writes.push(write);
    return record;
  }

  /** Writes the change of a stored row, if it is one. */
  private change(row: ModelRow, write: Write): void {
    if (cellsEqual(row.cells, write.cells)) return;
    write.row = row;
    write.before = row.cells;
    row.cells = write.cells;
    this.writes.push(write);
  }

  private insertChild(parent: StoredRecord, name: string, write: Write): void {
    const row: ChildRow = { cells: write.cells };
    parent.children.set(name, row);
    write.row = row;
    this.writes.push(write);
  }

  private deleteChildren(t: Table, parent: StoredRecord, names: Iterable<string>): void {
    for (const name of names) {
      const write = childDelete(t, parent.id, name);
      write.row = parent.children.get(name)!;
      parent.children.delete(name);
      this.writes.push(write);
    }
  }

  saveCategory(category: Category): PlannedFailure | undefined {
    const id = key(category.id) as string;
    const fields = category.fields ?? [];
    const repeated = repeatedFieldName(
      id,
      fields.map((field) => field.fieldName),
    );
    if (repeated) return repeated;
    let record = this.state.categories.get(id);
    if (record) {
      const failure = parentChainFailure(this.state, id);
      if (failure) return failure;
      this.change(record, categoryWrite("update", category));
    } else {
      record = this.insertRecord(this.state.categories, id, categoryWrite("insert", category));
    }
    const stored = new Set(record.children.keys());
    for (const field of fields) {
      const name = key(field.fieldName) as string;
      const row = record.children.get(name);
      if (row && stored.delete(name)) {
        this.change(row, fieldWrite("update", id, field.type, name, field.description));
      } else {
        this.insertChild(record, name, fieldWrite("insert", id, field.type, name, field.description));
      }
    }
    this.deleteChildren(tables.fields, record, stored);
    return undefined;
  }

  removeCategories(kept: ReadonlySet<string>): void {
    const removed = new Set<string>();
    for (const id of this.state.categories.keys()) if (!kept.has(id)) removed.add(id);
    if (removed.size === 0) return;
    for (const id of removed) {
      this.state.categories.delete(id);
      this.writes.push(recordDelete(tables.categories, id));
    }
    // The cards of a removed category go with it.
    for (const [cardId, card] of this.state.cards) {
      if (removed.has(card.cells[0] as string)) {
        this.state.cards.delete(cardId);
        this.state.lastCards = undefined;
      }
    }
  }

  saveLayout(layout: Layout): void {
    const id = key(layout.id) as string;
    let record = this.state.layouts.get(id);
    if (record) this.change(record, layoutWrite("update", layout));
    else record = this.insertRecord(this.state.layouts, id, layoutWrite("insert", layout));
    const stored = new Set(record.children.keys());
    const elements = layout.elements ?? [];
    for (let layer = 0; layer < elements.length; layer++) {
      const element = elements[layer];
      const elementId = key(element.id) as string;
      const row = record.children.get(elementId);
      stored.delete(elementId);
      const write = elementWrite(row ? "update" : "insert", id, element, layer);
      if (!write) continue;
      if (row) this.change(row, write);
      else this.insertChild(record, elementId, write);
    }
    this.deleteChildren(tables.elements, record, stored);
  }

  removeLayouts(kept: ReadonlySet<string>): void {
    for (const id of [...this.state.layouts.keys()]) {
      if (kept.has(id)) continue;
      this.state.layouts.delete(id);
      this.writes.push(recordDelete(tables.layouts, id));
    }
  }

  /** True when the card's row and values are stored exactly as given, in the given order. */
  private unchangedCard(record: StoredRecord, card: Card, properties: readonly FieldValue[]): boolean {
    const cells = record.cells;
    if (
      cells[0] !== key(card.categoryId) ||
      cells[1] !== (card.name ?? null) ||
      cells[2] !== (card.description ?? null)
    ) {
      return false;
    }
    if (typeof card.name !== "string" && card.name !== undefined) return false;
    if (typeof card.description !== "string" && card.description !== undefined) return false;
    if (record.children.size !== properties.length) return false;
    let i = 0;
    for (const [name, row] of record.children) {
      const value = properties[i++];
      if (value.name !== name || !valueCellsEqual(row.cells, value)) return false;
    }
    return true;
  }

  /** The record the last saved card ended as. */
  lastRecord: StoredRecord | undefined;

  see(record: StoredRecord): void {
    this.lastRecord = record;
    if (record.seen !== this.stamp) {
      record.seen = this.stamp;
      this.cardsSeen++;
    }
  }

  saveCard(card: Card): PlannedFailure | undefined {
    const id = typeof card.id === "string" ? card.id : (key(card.id) as string);
    let record = this.state.cards.get(id);
    // A frozen card object that was written as this record is that record.
    if (record && record.source === card) {
      this.see(record);
      return undefined;
    }
    const properties = card.properties ?? [];
    if (record && this.unchangedCard(record, card, properties)) {
      this.see(record);
      this.adopt(record, card);
      return undefined;
    }
    const repeated = repeatedValueName(
      id,
      properties.map((value) => value.name),
    );
    if (repeated) return repeated;
    if (record) this.change(record, cardWrite("update", card));
    else record = this.insertRecord(this.state.cards, id, cardWrite("insert", card));
    const stored = new Set(record.children.keys());
    for (const value of properties) {
      const name = key(value.name) as string;
      const row = record.children.get(name);
      const known = stored.delete(name);
      const write = valueWrite(row && known ? "update" : "insert", id, value);
      if (!write) continue;
      if (row && known) this.change(row, write);
      else this.insertChild(record, name, write);
    }
    this.deleteChildren(tables.fieldValues, record, stored);
    this.see(record);
    this.adopt(record, card);
    return undefined;
  }

  private adopt(record: StoredRecord, card: Card): void {
    record.source = card;
    this.written.push(card);
  }

  removeCards(): void {
    if (this.cardsSeen === this.state.cards.size) return;
    for (const [id, record] of [...this.state.cards]) {
      if (record.seen === this.stamp) continue;
      this.state.cards.delete(id);
      this.state.lastCards = undefined;
      this.writes.push(recordDelete(tables.cards, id));
    }
  }
}

/**
 * Plans a whole-project save against `state`, which it changes into what the
 * project holds once the plan is written. On a failure that the data causes,
 * the plan holds the writes before it and the failure.
 */
export function planSave(state: StoredState, data: ProjectData): SavePlan {
  const planner = new Planner(state);
  const plan = (failure?: PlannedFailure): SavePlan => ({
    writes: planner.writes,
    written: planner.written,
    failure,
  });

  const keptCategories = new Set<string>();
  for (const category of data.categories ?? []) {
    const failure = planner.saveCategory(category);
    if (failure) return plan(failure);
    keptCategories.add(key(category.id) as string);
  }
  planner.removeCategories(keptCategories);

  const keptLayouts = new Set<string>();
  for (const layout of data.layouts ?? []) {
    planner.saveLayout(layout);
    keptLayouts.add(key(layout.id) as string);
  }
  planner.removeLayouts(keptLayouts);

  const cards = data.cards ?? [];
  const previous = state.lastCards;
  state.lastCards = undefined;
  const records: StoredRecord[] = new Array(cards.length);
  for (let i = 0; i < cards.length; i++) {
    const card = cards[i]!;
    // A frozen card object written as a record is that record (see saveCard).
    const known = previous && previous.list[i] === card ? previous.records[i] : undefined;
    if (known && known.source === card) {
      planner.see(known);
    } else {
      const failure = planner.saveCard(card);
      if (failure) return plan(failure);
    }
    records[i] = planner.lastRecord!;
  }
  planner.removeCards();
  state.lastCards = { list: cards, records };
  return plan();
}
