// The whole-project save and the single-record saves and removals.
//
// A whole-project save compares the data with the model of what the project
// holds (kept from the last load or save of this page; nothing else writes a
// project) and sends only the statements that change something, batched per
// table, inside one transaction. When a batched statement fails, the
// transaction is rolled back and the same writes are sent one by one in the
// order of the statement-by-statement save, so the failing one is found, its
// console line written and everything before it committed.
import { sql } from "./bridge";
import { loadProjectWithRows } from "./loading";
import { messageOf, logFailure } from "./log";
import {
  emptyState,
  planSave,
  stateFromRows,
  type RawOp,
  type SavePlan,
  type ChildRow,
  type StepPlan,
  type StoredState,
} from "./model";
import { saveProjectDataByStatements } from "./naive";
import { enqueueSave, isIdle, queueOf } from "./queue";
import {
  cardColumns,
  categoryColumns,
  elementColumns,
  fieldColumns,
  layoutColumns,
  valueColumns,
  type Cell,
} from "./rows";
import * as statements from "./statements";
import { assertOpen, connectionOf } from "./statements";
import type { Card, Project, ProjectData } from "./types";

// The model of each project's stored records, by project name.

interface Snapshot {
  db: string;
  state: StoredState;
}

const snapshots = new Map<string, Snapshot>();

export function forgetStoredState(name: string): void {
  snapshots.delete(name);
}

/** A project that was just created holds nothing. */
export function knowEmptyProject(project: Project): void {
  if (project.db) snapshots.set(project.name, { db: project.db, state: emptyState() });
}

function snapshotFor(project: Project): StoredState | undefined {
  const snapshot = snapshots.get(project.name);
  if (!snapshot) return undefined;
  if (snapshot.db !== project.db) {
    snapshots.delete(project.name);
    return undefined;
  }
  return snapshot.state;
}

/** After a direct delete of a record row: the model follows the cascade. */
export function recordDeleted(project: Project, table: "Categories" | "Layouts" | "Cards", id: string): void {
  const state = snapshotFor(project);
  if (!state) return;
  if (table === "Layouts") state.layouts.delete(id);
  else if (table === "Cards") {
    state.cards.delete(id);
    state.lastCards = undefined;
  } else {
    state.lastCards = undefined;
    state.categories.delete(id);
    for (const [cardId, card] of state.cards) if (card.cells[0] === id) state.cards.delete(cardId);
  }
}

/** The whole project as stored. */
export async function LoadProjectData(project: Project): Promise<ProjectData> {
  const queue = queueOf(project.name);
  const idle = isIdle(project.name);
  const generation = queue.generation;
  const { data, rows } = await loadProjectWithRows(project);
  // Only a load that no write of this page overlapped tells what is stored.
  if (idle && isIdle(project.name) && queue.generation === generation && project.db) {
    const state = stateFromRows(rows);
    if (state) snapshots.set(project.name, { db: project.db, state });
    else snapshots.delete(project.name);
  }
  return data;
}

// Batched statements.

const maxParameters = 8_000;

interface Statement {
  query: string;
  values: Cell[];
  /** Rows this insert writes, in order: they learn their ids from it. */
  inserted?: ChildRow[];
}

// Batches use bare "?" parameters: the engine looks numbered ones up by
// name in a list, which grows quadratic with thousands of them.
function placeholders(rowCount: number, width: number): string {
  const group = "(" + new Array(width).fill("?").join(", ") + ")";
  return new Array(rowCount).fill(group).join(", ");
}

function chunks<T>(rows: readonly T[], width: number): T[][] {
  const size = Math.max(1, Math.floor(maxParameters / width));
  const out: T[][] = [];
  for (let i = 0; i < rows.length; i += size) out.push(rows.slice(i, i + size));
  return out;
}

function insertRows(
  out: Statement[],
  table: string,
  columns: readonly string[],
  rows: Cell[][],
  inserted?: ChildRow[],
): void {
  const size = Math.max(1, Math.floor(maxParameters / columns.length));
  for (let i = 0; i < rows.length; i += size) {
    const chunk = rows.slice(i, i + size);
    out.push({
      query: `INSERT INTO ${table} (${columns.join(", ")}) VALUES ${placeholders(chunk.length, columns.length)}`,
      values: chunk.flat(),
      inserted: inserted?.slice(i, i + size),
    });
  }
}

/** `keys` name the columns that find each row; its values lead each row. */
function updateRows(
  out: Statement[],
  table: string,
  keys: readonly string[],
  columns: readonly string[],
  rows: Cell[][],
): void {
  const all = [...keys.map((k) => `k_${k}`), ...columns];
  const match = keys.map((k) => `${table}.${k} = v.k_${k}`).join(" AND ");
  const set = columns.map((column) => `${column} = v.${column}`).join(", ");
  for (const chunk of chunks(rows, all.length)) {
    if (chunk.length === 1) {
      const where = keys.map((k, i) => `${k} = $${i + 1}`).join(" AND ");
      const assign = columns.map((column, i) => `${column} = $${keys.length + i + 1}`).join(", ");
      out.push({ query: `UPDATE ${table} SET ${assign} WHERE ${where}`, values: chunk[0] });
      continue;
    }
    out.push({
      query: `WITH v (${all.join(", ")}) AS (VALUES ${placeholders(chunk.length, all.length)}) UPDATE ${table} SET ${set} FROM v WHERE ${match}`,
      values: chunk.flat(),
    });
  }
}

function deleteRows(out: Statement[], table: string, keys: readonly string[], rows: Cell[][]): void {
  for (const chunk of chunks(rows, keys.length)) {
    const query =
      keys.length === 1
        ? `DELETE FROM ${table} WHERE ${keys[0]} IN (${chunk.map(() => "?").join(", ")})`
        : `DELETE FROM ${table} WHERE (${keys.join(", ")}) IN (VALUES ${placeholders(chunk.length, keys.length)})`;
    out.push({ query, values: chunk.flat() });
  }
}

interface Tables {
  records: string;
  recordColumns: readonly string[];
  children: string;
  parentKey: string;
  childKey: string;
  childColumns: readonly string[];
}

const categoryTables: Tables = {
  records: "Categories",
  recordColumns: categoryColumns,
  children: "Fields",
  parentKey: "categoryId",
  childKey: "name",
  childColumns: fieldColumns,
};
const layoutTables: Tables = {
  records: "Layouts",
  recordColumns: layoutColumns,
  children: "Elements",
  parentKey: "layoutId",
  childKey: "elementId",
  childColumns: elementColumns,
};
const cardTables: Tables = {
  records: "Cards",
  recordColumns: cardColumns,
  children: "FieldValues",
  parentKey: "cardId",
  childKey: "name",
  childColumns: valueColumns,
};

function stepStatements(out: Statement[], step: StepPlan, t: Tables): void {
  const inserts = step.liveRecordInserts();
  if (inserts.length)
    insertRows(
      out,
      t.records,
      ["id", ...t.recordColumns],
      inserts.map((r) => [r.id, ...r.cells]),
    );
  const updates = step.liveRecordUpdates();
  if (updates.length)
    updateRows(
      out,
      t.records,
      ["id"],
      t.recordColumns,
      updates.map((r) => [r.id, ...r.cells]),
    );

  // Child rows are found by their id where it is known, by their key otherwise.
  const deletes = step.childDeletes;
  if (deletes.length) {
    const byId = deletes.filter((d) => d.rowid !== undefined);
    if (byId.length)
      deleteRows(
        out,
        t.children,
        ["id"],
        byId.map((d) => [d.rowid!]),
      );
    const byKey = deletes.filter((d) => d.rowid === undefined);
    if (byKey.length)
      deleteRows(
        out,
        t.children,
        [t.parentKey, t.childKey],
        byKey.map((d) => [d.parentId, d.name]),
      );
  }
  const childUpdates = step.liveChildUpdates();
  if (childUpdates.length) {
    const byId = childUpdates.filter((u) => u.row.rowid !== undefined);
    if (byId.length)
      updateRows(
        out,
        t.children,
        ["id"],
        t.childColumns,
        byId.map((u) => [u.row.rowid!, ...u.row.cells]),
      );
    const byKey = childUpdates.filter((u) => u.row.rowid === undefined);
    if (byKey.length) {
      updateRows(
        out,
        t.children,
        [t.parentKey, t.childKey],
        t.childColumns,
        byKey.map((u) => [u.parentId, u.name, ...u.row.cells]),
      );
    }
  }
  const childInserts = step.liveChildInserts();
  if (childInserts.length) {
    insertRows(
      out,
      t.children,
      [t.parentKey, t.childKey, ...t.childColumns],
      childInserts.map((op) => [op.parentId, op.name, ...op.row.cells]),
      childInserts.map((op) => op.row),
    );
  }
  if (step.recordDeletes.length)
    deleteRows(
      out,
      t.records,
      ["id"],
      step.recordDeletes.map((id) => [id]),
    );
}

export function planStatements(plan: SavePlan): Statement[] {
  const out: Statement[] = [];
  stepStatements(out, plan.steps.categories, categoryTables);
  stepStatements(out, plan.steps.categoryRemoval, categoryTables);
  stepStatements(out, plan.steps.layouts, layoutTables);
  stepStatements(out, plan.steps.layoutRemoval, layoutTables);
  stepStatements(out, plan.steps.cards, cardTables);
  stepStatements(out, plan.steps.cardRemoval, cardTables);
  return out;
}

function runOp(project: Project, op: RawOp): Promise<void> {
  switch (op.kind) {
    case "insertCategory":
      return statements.InsertCategory(project, op.category);
    case "updateCategory":
      return statements.UpdateCategory(project, op.category);
    case "insertField":
      return statements.InsertField(project, op.categoryId, op.type as string, op.name, op.description as string);
    case "updateField":
      return statements.UpdateField(project, op.categoryId, op.type as string, op.name, op.description as string);
    case "deleteField":
      return statements.DeleteField(project, op.categoryId, op.name);
    case "deleteCategory":
      return statements.DeleteCategory(project, op.id);
    case "insertLayout":
      return statements.InsertLayout(project, op.layout);
    case "updateLayout":
      return statements.UpdateLayout(project, op.layout);
    case "insertElement":
      return statements.InsertElement(project, op.layoutId, op.element, op.layer);
    case "updateElement":
      return statements.UpdateElement(project, op.layoutId, op.element, op.layer);
    case "deleteElement":
      return statements.DeleteElement(project, op.elementId, op.layoutId);
    case "deleteLayout":
      return statements.DeleteLayout(project, op.id);
    case "insertCard":
      return statements.InsertCard(project, op.card);
    case "updateCard":
      return statements.UpdateCard(project, op.card);
    case "insertFieldValue":
      return statements.InsertFieldValue(project, op.cardId, op.value);
    case "updateFieldValue":
      return statements.UpdateFieldValue(project, op.cardId, op.value);
    case "deleteFieldValue":
      return statements.DeleteFieldValue(project, op.cardId, op.name);
    case "deleteCard":
      return statements.DeleteCard(project, op.id);
  }
}

// Transactions. A save that fails keeps what it wrote before the failure:
// the transaction is committed and the failure raised.

async function executeIgnoringFailure(db: string, query: string): Promise<void> {
  try {
    await sql.execute(db, query);
  } catch {
    // The engine may have ended the transaction itself.
  }
}

async function commit(db: string): Promise<void> {
  try {
    await sql.execute(db, "COMMIT");
  } catch (error) {
    await executeIgnoringFailure(db, "ROLLBACK");
    throw error;
  }
}

/** Runs `work` in one transaction; a failure commits what came before it, then is raised. */
export async function inTransaction(project: Project, work: () => Promise<void>): Promise<void> {
  const db = connectionOf(project);
  await sql.execute(db, "BEGIN");
  try {
    await work();
  } catch (error) {
    await executeIgnoringFailure(db, "COMMIT");
    await executeIgnoringFailure(db, "ROLLBACK");
    throw error;
  }
  await commit(db);
}

async function runRaw(project: Project, raw: readonly RawOp[]): Promise<void> {
  const each = async () => {
    for (const op of raw) await runOp(project, op);
  };
  if (raw.length > 1) await inTransaction(project, each);
  else await each();
}

async function run(db: string, statement: Statement): Promise<void> {
  const result = await sql.execute(db, statement.query, statement.values);
  const rows = statement.inserted;
  if (!rows) return;
  // The rows of one insert take consecutive ids, the last one reported.
  const exact = result.rowsAffected === rows.length;
  rows.forEach((row, i) => {
    row.rowid = exact ? result.lastInsertId - rows.length + 1 + i : undefined;
  });
}

/** Writes the plan; returns false when it had to fall back to single statements. */
async function writePlan(project: Project, plan: SavePlan): Promise<boolean> {
  const batched = planStatements(plan);
  if (batched.length === 0) return true;
  const db = connectionOf(project);
  const transaction = batched.length > 1;
  try {
    if (transaction) await sql.execute(db, "BEGIN");
    for (const statement of batched) await run(db, statement);
  } catch {
    if (transaction) await executeIgnoringFailure(db, "ROLLBACK");
    await runRaw(project, plan.raw);
    return false;
  }
  if (transaction) await commit(db);
  return true;
}

// A written card object stands for its rows from then on, so that the next
// save can pass over it without reading it; a change must make a new object
// (as every change of the state does), and changing it in place throws.
function freezeCard(card: Card): void {
  if (Object.isFrozen(card)) return;
  for (const value of card.properties ?? []) Object.freeze(value);
  Object.freeze(card.properties);
  Object.freeze(card);
}

async function saveNow(data: ProjectData): Promise<void> {
  const project = data.project;
  if (!project) throw new Error("Project wasn't loaded prior to attempting to save project");
  let state = project.db ? snapshotFor(project) : undefined;
  if (!state) {
    state = stateFromRows((await loadProjectWithRows(project)).rows);
    if (!state) {
      await inTransaction(project, () => saveProjectDataByStatements(data));
      return;
    }
  }
  // The model is this save's until it is written; a failure leaves no model.
  snapshots.delete(project.name);
  const plan = planSave(state, data);
  const exact = await writePlan(project, plan);
  if (exact) {
    for (const card of plan.written) freezeCard(card);
    snapshots.set(project.name, { db: connectionOf(project), state });
  }
  if (plan.failure) {
    for (const line of plan.failure.logs) logFailure(...line);
    throw plan.failure.error;
  }
}

async function performSave(data: ProjectData): Promise<void> {
  try {
    await saveNow(data);
  } catch (error) {
    logFailure("Error saving project data: " + messageOf(error));
    throw error;
  }
}

/**
 * Makes the stored project equal to the data. Saves of one project run one at
 * a time in the order asked for; a save waiting behind another may be folded
 * into a newer one, and then settles with that one's outcome.
 */
export function SaveProjectData(data: ProjectData): Promise<void> {
  const project = data?.project;
  if (!project) return performSave(data ?? ({} as ProjectData));
  return enqueueSave(project.name, data, performSave);
}

// Files.

export async function saveFileNow(project: Project, fileId: string, fileName: string, data: ArrayLike<number>) {
  if ((await statements.queryFileIds(project, fileId)).length > 0) {
    await statements.UpdateFile(project, fileId, fileName, data);
  } else {
    await statements.InsertFile(project, fileId, fileName, data);
  }
}

export async function removeFileNow(project: Project, fileId: string): Promise<void> {
  assertOpen(project);
  if ((await statements.queryFileIds(project, fileId)).length === 0) {
    throw new Error("Attempted to remove a file that doesn't exist");
  }
  await statements.DeleteFile(project, fileId);
}
