// What a project holds in its category, layout and card tables, kept in
// memory between saves, and the planner that works out what a whole-project
// save has to write.
//
// The planner walks the data exactly as the statement-by-statement save does
// (categories, their removal, layouts, their removal, cards, their removal;
// each record updated or inserted, then its child rows matched by name) over
// this model instead of the database, and writes down only the statements
// that change something. Maps keep insertion order and an update keeps a
// key's place, just as rows keep theirs.
import { missingParentMessage, parentLoopMessage } from "./loading";
import {
  cardCells,
  cardColumns,
  categoryCells,
  categoryColumns,
  cellsEqual,
  elementCells,
  elementColumns,
  fieldCells,
  fieldColumns,
  key,
  layoutCells,
  layoutColumns,
  rowCells,
  valueCells,
  valueCellsEqual,
  valueColumns,
  type Cell,
  isParentId,
  type ProjectRows,
  type Row,
} from "./rows";
import { repeatedFieldName, repeatedValueName, type PlannedFailure } from "./repeats";
import type { Card, Category, FieldValue, Layout, LayoutElement, ProjectData } from "./types";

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

export interface ChildOp {
  parentId: string;
  name: string;
  row: ChildRow;
}

export interface ChildUpdate {
  parentId: string;
  name: string;
  before: Cell[];
}

/** The writes of one table pair (records and their child rows) in one step. */
export class StepPlan {
  readonly recordInserts: StoredRecord[] = [];
  readonly recordUpdates = new Map<StoredRecord, Cell[]>();
  readonly recordDeletes: string[] = [];
  readonly childInserts: ChildOp[] = [];
  readonly childUpdates = new Map<ChildRow, ChildUpdate>();
  readonly childDeletes: { parentId: string; name: string; rowid?: number }[] = [];
  private readonly fresh = new Set<object>();
  private readonly dead = new Set<object>();

  insertRecord(records: Map<string, StoredRecord>, id: string, cells: Cell[]): StoredRecord {
    const record: StoredRecord = { id, cells, children: new Map() };
    records.set(id, record);
    this.recordInserts.push(record);
    this.fresh.add(record);
    return record;
  }

  updateRecord(record: StoredRecord, cells: Cell[]): void {
    if (!this.fresh.has(record) && !this.recordUpdates.has(record)) this.recordUpdates.set(record, record.cells);
    record.cells = cells;
  }

  insertChild(parent: StoredRecord, name: string, cells: Cell[]): void {
    const row: ChildRow = { cells };
    parent.children.set(name, row);
    this.childInserts.push({ parentId: parent.id, name, row });
    this.fresh.add(row);
  }

  updateChild(parent: StoredRecord, name: string, row: ChildRow, cells: Cell[]): void {
    if (!this.fresh.has(row) && !this.childUpdates.has(row)) {
      this.childUpdates.set(row, { parentId: parent.id, name, before: row.cells });
    }
    row.cells = cells;
  }

  deleteChild(parent: StoredRecord, name: string, row: ChildRow): void {
    parent.children.delete(name);
    this.dead.add(row);
    if (this.fresh.has(row)) return;
    this.childUpdates.delete(row);
    this.childDeletes.push({ parentId: parent.id, name, rowid: row.rowid });
  }

  /** Records and rows to insert, in the order they were first inserted. */
  liveRecordInserts(): StoredRecord[] {
    return this.recordInserts;
  }

  liveChildInserts(): ChildOp[] {
    return this.childInserts.filter((op) => !this.dead.has(op.row));
  }

  /** Updates that still change the row. */
  liveRecordUpdates(): StoredRecord[] {
    const out: StoredRecord[] = [];
    for (const [record, before] of this.recordUpdates) if (!cellsEqual(before, record.cells)) out.push(record);
    return out;
  }

  liveChildUpdates(): (ChildUpdate & { row: ChildRow })[] {
    const out: (ChildUpdate & { row: ChildRow })[] = [];
    for (const [row, update] of this.childUpdates)
      if (!cellsEqual(update.before, row.cells)) out.push({ ...update, row });
    return out;
  }

  isEmpty(): boolean {
    return (
      this.recordInserts.length === 0 &&
      this.liveRecordUpdates().length === 0 &&
      this.recordDeletes.length === 0 &&
      this.liveChildInserts().length === 0 &&
      this.liveChildUpdates().length === 0 &&
      this.childDeletes.length === 0
    );
  }
}

/** One write, as the statement-by-statement save would send it. */
export type RawOp =
  | { kind: "insertCategory"; category: Category }
  | { kind: "updateCategory"; category: Category }
  | { kind: "insertField"; categoryId: string; type: unknown; name: string; description: unknown }
  | { kind: "updateField"; categoryId: string; type: unknown; name: string; description: unknown }
  | { kind: "deleteField"; categoryId: string; name: string }
  | { kind: "deleteCategory"; id: string }
  | { kind: "insertLayout"; layout: Layout }
  | { kind: "updateLayout"; layout: Layout }
  | { kind: "insertElement"; layoutId: string; element: LayoutElement; layer: number }
  | { kind: "updateElement"; layoutId: string; element: LayoutElement; layer: number }
  | { kind: "deleteElement"; layoutId: string; elementId: string }
  | { kind: "deleteLayout"; id: string }
  | { kind: "insertCard"; card: Card }
  | { kind: "updateCard"; card: Card }
  | { kind: "insertFieldValue"; cardId: string; value: FieldValue }
  | { kind: "updateFieldValue"; cardId: string; value: FieldValue }
  | { kind: "deleteFieldValue"; cardId: string; name: string }
  | { kind: "deleteCard"; id: string };

/** A failure the statement-by-statement save would raise at this point, with its console lines. */

export interface SavePlan {
  /** Card objects to freeze once the plan is written: from then on they stand for their rows. */
  written: Card[];
  /** In order: categories, their removal, layouts, their removal, cards, their removal. */
  steps: {
    categories: StepPlan;
    categoryRemoval: StepPlan;
    layouts: StepPlan;
    layoutRemoval: StepPlan;
    cards: StepPlan;
    cardRemoval: StepPlan;
  };
  raw: RawOp[];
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
  readonly raw: RawOp[] = [];
  readonly written: Card[] = [];
  private readonly stamp = ++saves;
  private cardsSeen = 0;
  readonly steps = {
    categories: new StepPlan(),
    categoryRemoval: new StepPlan(),
    layouts: new StepPlan(),
    layoutRemoval: new StepPlan(),
    cards: new StepPlan(),
    cardRemoval: new StepPlan(),
  };

  constructor(private readonly state: StoredState) {}

  saveCategory(category: Category): PlannedFailure | undefined {
    const id = key(category.id) as string;
    const fields = category.fields ?? [];
    const repeated = repeatedFieldName(
      id,
      fields.map((field) => field.fieldName),
    );
    if (repeated) return repeated;
    const step = this.steps.categories;
    const cells = categoryCells(category);
    let record = this.state.categories.get(id);
    if (record) {
      const failure = parentChainFailure(this.state, id);
      if (failure) return failure;
      if (!cellsEqual(record.cells, cells)) {
        step.updateRecord(record, cells);
        this.raw.push({ kind: "updateCategory", category });
      }
    } else {
      record = step.insertRecord(this.state.categories, id, cells);
      this.raw.push({ kind: "insertCategory", category });
    }
    const stored = new Set(record.children.keys());
    for (const field of fields) {
      const name = key(field.fieldName) as string;
      const fieldRow = fieldCells(field.type, field.description);
      const row = record.children.get(name);
      if (row && stored.delete(name)) {
        if (!cellsEqual(row.cells, fieldRow)) {
          step.updateChild(record, name, row, fieldRow);
          this.raw.push({
            kind: "updateField",
            categoryId: id,
            type: field.type,
            name,
            description: field.description,
          });
        }
      } else {
        step.insertChild(record, name, fieldRow);
        this.raw.push({ kind: "insertField", categoryId: id, type: field.type, name, description: field.description });
      }
    }
    for (const name of stored) {
      step.deleteChild(record, name, record.children.get(name)!);
      this.raw.push({ kind: "deleteField", categoryId: id, name });
    }
    return undefined;
  }

  removeCategories(kept: ReadonlySet<string>): void {
    const step = this.steps.categoryRemoval;
    const removed = new Set<string>();
    for (const id of this.state.categories.keys()) if (!kept.has(id)) removed.add(id);
    if (removed.size === 0) return;
    for (const id of removed) {
      this.state.categories.delete(id);
      step.recordDeletes.push(id);
      this.raw.push({ kind: "deleteCategory", id });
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
    const step = this.steps.layouts;
    const cells = layoutCells(layout);
    let record = this.state.layouts.get(id);
    if (record) {
      if (!cellsEqual(record.cells, cells)) {
        step.updateRecord(record, cells);
        this.raw.push({ kind: "updateLayout", layout });
      }
    } else {
      record = step.insertRecord(this.state.layouts, id, cells);
      this.raw.push({ kind: "insertLayout", layout });
    }
    const stored = new Set(record.children.keys());
    const elements = layout.elements ?? [];
    for (let layer = 0; layer < elements.length; layer++) {
      const element = elements[layer];
      const elementId = key(element.id) as string;
      const elementRow = elementCells(element, layer);
      const row = record.children.get(elementId);
      stored.delete(elementId);
      if (!elementRow) continue;
      if (row) {
        if (!cellsEqual(row.cells, elementRow)) {
          step.updateChild(record, elementId, row, elementRow);
          this.raw.push({ kind: "updateElement", layoutId: id, element, layer });
        }
      } else {
        step.insertChild(record, elementId, elementRow);
        this.raw.push({ kind: "insertElement", layoutId: id, element, layer });
      }
    }
    for (const elementId of stored) {
      step.deleteChild(record, elementId, record.children.get(elementId)!);
      this.raw.push({ kind: "deleteElement", layoutId: id, elementId });
    }
  }

  removeLayouts(kept: ReadonlySet<string>): void {
    const step = this.steps.layoutRemoval;
    for (const id of [...this.state.layouts.keys()]) {
      if (kept.has(id)) continue;
      this.state.layouts.delete(id);
      step.recordDeletes.push(id);
      this.raw.push({ kind: "deleteLayout", id });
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
    const step = this.steps.cards;
    const cells = cardCells(card);
    if (record) {
      if (!cellsEqual(record.cells, cells)) {
        step.updateRecord(record, cells);
        this.raw.push({ kind: "updateCard", card });
      }
    } else {
      record = step.insertRecord(this.state.cards, id, cells);
      this.raw.push({ kind: "insertCard", card });
    }
    const stored = new Set(record.children.keys());
    for (const value of properties) {
      const name = key(value.name) as string;
      const row = record.children.get(name);
      const known = stored.delete(name);
      const valueRow = valueCells(value);
      if (row && known) {
        if (valueRow && !cellsEqual(row.cells, valueRow)) {
          step.updateChild(record, name, row, valueRow);
          this.raw.push({ kind: "updateFieldValue", cardId: id, value });
        }
      } else if (valueRow) {
        step.insertChild(record, name, valueRow);
        this.raw.push({ kind: "insertFieldValue", cardId: id, value });
      }
    }
    for (const name of stored) {
      step.deleteChild(record, name, record.children.get(name)!);
      this.raw.push({ kind: "deleteFieldValue", cardId: id, name });
    }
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
    const step = this.steps.cardRemoval;
    for (const [id, record] of [...this.state.cards]) {
      if (record.seen === this.stamp) continue;
      this.state.cards.delete(id);
      this.state.lastCards = undefined;
      step.recordDeletes.push(id);
      this.raw.push({ kind: "deleteCard", id });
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
    steps: planner.steps,
    raw: planner.raw,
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
