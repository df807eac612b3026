// The whole-project save and the single-record saves and removals.
//
// A whole-project save compares the data with the model of what the project
// holds (kept from the last load or save of this page; nothing else writes a
// project) and plans the writes that change something, in the order of the
// statement-by-statement save; they are sent batched per table, inside one
// transaction. When a batched statement fails, the transaction is rolled back
// and the same writes are sent one by one, so the failing one is found, its
// console line written and everything before it committed.
import { sql } from "./bridge";
import { loadProjectWithRows } from "./loading";
import { messageOf, logFailure } from "./log";
import { batchStatements, type Statement } from "./batch";
import { saveProjectDataByStatements } from "./byStatements";
import { emptyState, planSave, stateFromRows, type SavePlan, type StoredState } from "./model";
import { enqueueSave, isIdle, queueOf } from "./queue";
import * as statements from "./statements";
import { assertOpen, connectionOf, runWrite } from "./statements";
import type { Card, Project, ProjectData } from "./types";
import type { Write } from "./writes";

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

/** The writes one by one, in one transaction: a failure keeps those before it. */
async function runEach(project: Project, writes: readonly Write[]): Promise<void> {
  const each = async () => {
    for (const write of writes) await runWrite(project, write);
  };
  if (writes.length > 1) await inTransaction(project, each);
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
  const batched = batchStatements(plan.writes);
  if (batched.length === 0) return true;
  const db = connectionOf(project);
  const transaction = batched.length > 1;
  try {
    if (transaction) await sql.execute(db, "BEGIN");
    for (const statement of batched) await run(db, statement);
  } catch {
    if (transaction) await executeIgnoringFailure(db, "ROLLBACK");
    await runEach(project, plan.writes);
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
