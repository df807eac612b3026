// One SQL statement per function, on the connection of an open project.
// These run at once; the public versions of the writers (index.ts) wait
// their turn in the project's queue.
import { sql } from "./bridge";
import { logFailure, messageOf } from "./log";
import { key, cell, encodeFileData, type Row } from "./rows";
import type { Card, Category, FieldValue, Layout, LayoutElement, Project } from "./types";
import * as writes from "./writes";
import { tables, type Write } from "./writes";

/** Refuses a project whose database is not open. */
export function assertOpen(project: Project): asserts project is Project & { db: string } {
  if (!project.db) throw new Error("Database hasn't been loaded");
}

export function connectionOf(project: Project): string {
  assertOpen(project);
  return project.db;
}

async function write(project: Project, query: string, values: unknown[], log: (error: unknown) => unknown[]) {
  const db = connectionOf(project);
  try {
    await sql.execute(db, query, values);
  } catch (error) {
    logFailure(...log(error));
    throw error;
  }
}

// A stored file's bytes cross as bytes, and the host writes them as their
// stored text; any other list of values is written here.
async function writeFileRow(
  project: Project,
  query: string,
  values: unknown[],
  data: ArrayLike<number>,
  log: (error: unknown) => unknown[],
) {
  const db = connectionOf(project);
  try {
    if (data instanceof Uint8Array && data.length > 0) await sql.executeWithByteText(db, query, values, data);
    else await sql.execute(db, query, [...values, encodeFileData(data)]);
  } catch (error) {
    logFailure(...log(error));
    throw error;
  }
}

async function query(project: Project, text: string, values: unknown[] = []): Promise<Row[]> {
  const db = connectionOf(project);
  return sql.select(db, text, values);
}

/** Sends one write on its own; a failure writes its console line and is raised. */
export function runWrite(project: Project, one: Write): Promise<void> {
  return write(project, one.table.sql[one.kind], [...one.key, ...one.cells], (error) =>
    one.table.failed[one.kind](one.names, error),
  );
}

/** A value or element of a kind that is never stored sends nothing. */
async function runIfStored(project: Project, write: () => Write | undefined): Promise<void> {
  assertOpen(project);
  const one = write();
  if (one) await runWrite(project, one);
}

// Insert

export const InsertCard = (project: Project, card: Card) => runWrite(project, writes.cardWrite("insert", card));

export const InsertFieldValue = (project: Project, cardId: string, value: FieldValue) =>
  runIfStored(project, () => writes.valueWrite("insert", cardId, value));

export const InsertCategory = (project: Project, category: Category) =>
  runWrite(project, writes.categoryWrite("insert", category));

export const InsertField = (project: Project, categoryId: string, type: string, name: string, description?: string) =>
  runWrite(project, writes.fieldWrite("insert", categoryId, type, name, description));

export const InsertLayout = (project: Project, layout: Layout) =>
  runWrite(project, writes.layoutWrite("insert", layout));

export const InsertElement = (project: Project, layoutId: string, element: LayoutElement, layer: number) =>
  runIfStored(project, () => writes.elementWrite("insert", layoutId, element, layer));

export function InsertFile(project: Project, fileId: string, fileName: string, data: ArrayLike<number>): Promise<void> {
  return writeFileRow(
    project,
    "INSERT INTO Files (id, name, data) VALUES ($1, $2, $3)",
    [key(fileId), cell(fileName)],
    data,
    () => ["Failed to insert file into database"],
  );
}

export function InsertSetting(project: Project, name: string, value: string): Promise<void> {
  return write(project, "INSERT INTO Settings (name, value) VALUES ($1, $2)", [key(name), cell(value)], () => [
    "Failed to insert setting into database",
  ]);
}

// Query: every column of the matching rows, in row order.

export const QueryCards = (project: Project) => query(project, "SELECT * FROM Cards");
export const QueryCard = (project: Project, cardId: string) =>
  query(project, "SELECT * FROM Cards WHERE id = $1", [cardId]);
export const QueryFieldValues = (project: Project, cardId: string) =>
  query(project, "SELECT * FROM FieldValues WHERE cardId = $1", [cardId]);
export const QueryCategories = (project: Project) => query(project, "SELECT * FROM Categories");
export const QueryCategory = (project: Project, categoryId: string) =>
  query(project, "SELECT * FROM Categories WHERE id = $1", [categoryId]);
export const QueryFields = (project: Project, categoryId: string) =>
  query(project, "SELECT * FROM Fields WHERE categoryId = $1", [categoryId]);
export const QueryLayouts = (project: Project) => query(project, "SELECT * FROM Layouts");
export const QueryLayout = (project: Project, layoutId: string) =>
  query(project, "SELECT * FROM Layouts WHERE id = $1", [layoutId]);
export const QueryElements = (project: Project, layoutId: string) =>
  query(project, "SELECT * FROM Elements WHERE layoutId = $1", [layoutId]);
export const QueryElement = (project: Project, elementId: string, layoutId: string) =>
  query(project, "SELECT * FROM Elements WHERE elementId = $1 AND layoutId = $2", [elementId, layoutId]);
export const QueryFiles = (project: Project) => query(project, "SELECT * FROM Files");
export const QueryFile = (project: Project, fileId: string) =>
  query(project, "SELECT * FROM Files WHERE id = $1", [fileId]);
export const QuerySettings = (project: Project) => query(project, "SELECT * FROM Settings");
export const QuerySetting = (project: Project, name: string) =>
  query(project, "SELECT * FROM Settings WHERE name = $1", [name]);

// Internal reads that need less than every column.
export const queryFileIds = (project: Project, fileId: string) =>
  query(project, "SELECT id FROM Files WHERE id = $1", [fileId]);
export const queryFileEntries = (project: Project) => query(project, "SELECT id, name FROM Files");
/**
 * A read of a stored file's data whose failure names the file: a project made
 * elsewhere may hold a value the host will not answer, and a card that cannot
 * draw it then says which file it is.
 */
async function fileRead<T>(fileId: string, read: Promise<T>): Promise<T> {
  try {
    return await read;
  } catch (error) {
    throw new Error(`Stored file ${fileId} cannot be read: ${messageOf(error)}`, { cause: error });
  }
}
/** The file's stored text, as the bytes of the reply where the host sends them so (see `fileBytesOfReply`). */
export const queryFileData = (project: Project, fileId: string) =>
  fileRead(fileId, sql.selectAsBytes(connectionOf(project), "SELECT data FROM Files WHERE id = $1", [fileId]));
/**
 * The file's bytes as the host reads them from the stored text or BLOB;
 * undefined for no such file, null where the host hands none over (then
 * `queryFileData`).
 */
export const queryFileBytes = (project: Project, fileId: string) =>
  fileRead(fileId, sql.selectValueBytes(connectionOf(project), "SELECT data FROM Files WHERE id = $1", [fileId]));

// Update

export const UpdateCard = (project: Project, card: Card) => runWrite(project, writes.cardWrite("update", card));

export const UpdateFieldValue = (project: Project, cardId: string, value: FieldValue) =>
  runIfStored(project, () => writes.valueWrite("update", cardId, value));

export const UpdateCategory = (project: Project, category: Category) =>
  runWrite(project, writes.categoryWrite("update", category));

export const UpdateField = (project: Project, categoryId: string, type: string, name: string, description?: string) =>
  runWrite(project, writes.fieldWrite("update", categoryId, type, name, description));

export const UpdateLayout = (project: Project, layout: Layout) =>
  runWrite(project, writes.layoutWrite("update", layout));

export const UpdateElement = (project: Project, layoutId: string, element: LayoutElement, layer: number) =>
  runIfStored(project, () => writes.elementWrite("update", layoutId, element, layer));

export function UpdateFile(project: Project, fileId: string, fileName: string, data: ArrayLike<number>): Promise<void> {
  return writeFileRow(
    project,
    "UPDATE Files SET name = $2, data = $3 WHERE id = $1",
    [key(fileId), cell(fileName)],
    data,
    () => ["Failed to update file ", fileName, "id:", fileId],
  );
}

export function UpdateSetting(project: Project, name: string, value: string): Promise<void> {
  return write(project, "UPDATE Settings SET value = $2 WHERE name = $1", [key(name), cell(value)], () => [
    "Failed to update setting ",
    name,
    "to",
    value,
  ]);
}

// Delete: every row with the key; the cascades follow.

export const DeleteCard = (project: Project, cardId: string) =>
  runWrite(project, writes.recordDelete(tables.cards, cardId));

export const DeleteFieldValue = (project: Project, cardId: string, name: string) =>
  runWrite(project, writes.childDelete(tables.fieldValues, cardId, name));

export const DeleteCategory = (project: Project, categoryId: string) =>
  runWrite(project, writes.recordDelete(tables.categories, categoryId));

export const DeleteField = (project: Project, categoryId: string, name: string) =>
  runWrite(project, writes.childDelete(tables.fields, categoryId, name));

export const DeleteLayout = (project: Project, layoutId: string) =>
  runWrite(project, writes.recordDelete(tables.layouts, layoutId));

export const DeleteElement = (project: Project, elementId: string, layoutId: string) =>
  runWrite(project, writes.childDelete(tables.elements, layoutId, elementId));

export function DeleteFile(project: Project, fileId: string): Promise<void> {
  return write(project, "DELETE FROM Files WHERE id = $1", [key(fileId)], () => ["Failed to delete file:", fileId]);
}

export function DeleteSetting(project: Project, name: string): Promise<void> {
  return write(project, "DELETE FROM Settings WHERE name = $1", [key(name)], () => ["Failed to delete setting:", name]);
}
