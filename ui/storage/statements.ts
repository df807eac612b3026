// One SQL statement per function, on the connection of an open project.
// These run at once; the public versions of the writers (index.ts) wait
// their turn in the project's queue.
import { sql } from "./bridge";
import { logFailure } from "./log";
import {
  key,
  cardCells,
  categoryCells,
  cell,
  elementCells,
  encodeFileData,
  fieldCells,
  layoutCells,
  valueCells,
  type Row,
} from "./rows";
import type { Card, Category, FieldValue, Layout, LayoutElement, Project } from "./types";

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

async function query(project: Project, text: string, values: unknown[] = []): Promise<Row[]> {
  const db = connectionOf(project);
  return sql.select(db, text, values);
}

const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));

// SQL texts, shared with the batched writes of the whole-project save.
export const sqlText = {
  insertCard: "INSERT INTO Cards (id, categoryId, name, description) VALUES ($1, $2, $3, $4)",
  insertFieldValue:
    "INSERT INTO FieldValues (cardId, name, type, textValue, imageId, imageFilename, colorValue, numberValue, chosen) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
  insertCategory:
    "INSERT INTO Categories (id, layoutFrontsideId, layoutBacksideId, parentCategoryId, abstract, name, description, choices) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
  insertField: "INSERT INTO Fields (categoryId, type, name, description) VALUES ($1, $2, $3, $4)",
  insertLayout:
    "INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor, description) VALUES ($1, $2, $3, $4, $5, $6, $7)",
  insertElement:
    "INSERT INTO Elements (elementId, layoutId, layer, type, inherited, overwritten, locked, angle, x, y, width, height, static, fieldName, staticValue, font, fontColor, fontSize, justification, spacing, imageId, imageFileName, borderThickness, borderColor) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24)",
  updateCard: "UPDATE Cards SET categoryId = $2, name = $3, description = $4 WHERE id = $1",
  updateFieldValue:
    "UPDATE FieldValues SET type = $3, textValue = $4, imageId = $5, imageFilename = $6, colorValue = $7, numberValue = $8, chosen = $9 WHERE cardId = $1 AND name = $2",
  updateCategory:
    "UPDATE Categories SET layoutFrontsideId = $2, layoutBacksideId = $3, parentCategoryId = $4, abstract = $5, name = $6, description = $7, choices = $8 WHERE id = $1",
  updateField: "UPDATE Fields SET type = $3, description = $4 WHERE categoryId = $1 AND name = $2",
  updateLayout:
    "UPDATE Layouts SET height = $2, width = $3, margin = $4, cornerRoundness = $5, bgColor = $6, description = $7 WHERE id = $1",
  updateElement:
    "UPDATE Elements SET layer = $3, type = $4, inherited = $5, overwritten = $6, locked = $7, angle = $8, x = $9, y = $10, width = $11, height = $12, static = $13, fieldName = $14, staticValue = $15, font = $16, fontColor = $17, fontSize = $18, justification = $19, spacing = $20, imageId = $21, imageFileName = $22, borderThickness = $23, borderColor = $24 WHERE elementId = $1 AND layoutId = $2",
  deleteCard: "DELETE FROM Cards WHERE id = $1",
  deleteFieldValue: "DELETE FROM FieldValues WHERE cardId = $1 AND name = $2",
  deleteCategory: "DELETE FROM Categories WHERE id = $1",
  deleteField: "DELETE FROM Fields WHERE categoryId = $1 AND name = $2",
  deleteLayout: "DELETE FROM Layouts WHERE id = $1",
  deleteElement: "DELETE FROM Elements WHERE elementId = $1 AND layoutId = $2",
} as const;

// Insert

export function InsertCard(project: Project, card: Card): Promise<void> {
  return write(project, sqlText.insertCard, [key(card.id), ...cardCells(card)], () => [
    "Failed to insert card into database",
  ]);
}

export async function InsertFieldValue(project: Project, cardId: string, value: FieldValue): Promise<void> {
  assertOpen(project);
  const cells = valueCells(value);
  if (!cells) return;
  await write(project, sqlText.insertFieldValue, [key(cardId), key(value.name), ...cells], () => [
    "Failed to insert field into database",
  ]);
}

export function InsertCategory(project: Project, category: Category): Promise<void> {
  return write(project, sqlText.insertCategory, [key(category.id), ...categoryCells(category)], (error) => [
    "Failed to insert category into database " + errorMessage(error),
  ]);
}

export function InsertField(
  project: Project,
  categoryId: string,
  type: string,
  name: string,
  description?: string,
): Promise<void> {
  return write(project, sqlText.insertField, [key(categoryId), cell(type), key(name), cell(description)], () => [
    "Failed to insert field into database",
  ]);
}

export function InsertLayout(project: Project, layout: Layout): Promise<void> {
  return write(project, sqlText.insertLayout, [key(layout.id), ...layoutCells(layout)], () => [
    "Failed to insert layout into database",
  ]);
}

export async function InsertElement(
  project: Project,
  layoutId: string,
  element: LayoutElement,
  layer: number,
): Promise<void> {
  assertOpen(project);
  const cells = elementCells(element, layer);
  if (!cells) return;
  await write(project, sqlText.insertElement, [key(element.id), key(layoutId), ...cells], () => [
    "Failed to insert layout element into database",
  ]);
}

export function InsertFile(project: Project, fileId: string, fileName: string, data: ArrayLike<number>): Promise<void> {
  return write(
    project,
    "INSERT INTO Files (id, name, data) VALUES ($1, $2, $3)",
    [key(fileId), cell(fileName), encodeFileData(data)],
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
/** The file's stored text, as the bytes of the reply where the host sends them so (see `fileBytesOfReply`). */
export const queryFileData = (project: Project, fileId: string) =>
  sql.selectAsBytes(connectionOf(project), "SELECT data FROM Files WHERE id = $1", [fileId]);

// Update

export function UpdateCard(project: Project, card: Card): Promise<void> {
  return write(project, sqlText.updateCard, [key(card.id), ...cardCells(card)], () => [
    "Failed to update card ",
    card.id,
  ]);
}

export async function UpdateFieldValue(project: Project, cardId: string, value: FieldValue): Promise<void> {
  assertOpen(project);
  const cells = valueCells(value);
  if (!cells) return;
  await write(project, sqlText.updateFieldValue, [key(cardId), key(value.name), ...cells], (error) => [
    "Failed to update fieldValue ",
    value.name,
    " for card ",
    cardId,
    " ",
    error,
  ]);
}

export function UpdateCategory(project: Project, category: Category): Promise<void> {
  return write(project, sqlText.updateCategory, [key(category.id), ...categoryCells(category)], () => [
    "Failed to update category ",
    category.id,
  ]);
}

export function UpdateField(
  project: Project,
  categoryId: string,
  type: string,
  name: string,
  description?: string,
): Promise<void> {
  return write(project, sqlText.updateField, [key(categoryId), key(name), ...fieldCells(type, description)], () => [
    "Failed to update field ",
    name,
    " in category ",
    categoryId,
  ]);
}

export function UpdateLayout(project: Project, layout: Layout): Promise<void> {
  return write(project, sqlText.updateLayout, [key(layout.id), ...layoutCells(layout)], () => [
    "Failed to update layout ",
    layout.id,
  ]);
}

export async function UpdateElement(
  project: Project,
  layoutId: string,
  element: LayoutElement,
  layer: number,
): Promise<void> {
  assertOpen(project);
  const cells = elementCells(element, layer);
  if (!cells) return;
  await write(project, sqlText.updateElement, [key(element.id), key(layoutId), ...cells], () => [
    "Failed to update layout ",
    layoutId,
  ]);
}

export function UpdateFile(project: Project, fileId: string, fileName: string, data: ArrayLike<number>): Promise<void> {
  return write(
    project,
    "UPDATE Files SET name = $2, data = $3 WHERE id = $1",
    [key(fileId), cell(fileName), encodeFileData(data)],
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

export function DeleteCard(project: Project, cardId: string): Promise<void> {
  return write(project, sqlText.deleteCard, [key(cardId)], () => ["Failed to delete card ", cardId]);
}

export function DeleteFieldValue(project: Project, cardId: string, name: string): Promise<void> {
  return write(project, sqlText.deleteFieldValue, [key(cardId), key(name)], () => [
    "Failed to delete field value: ",
    name,
    " from card: ",
    cardId,
  ]);
}

export function DeleteCategory(project: Project, categoryId: string): Promise<void> {
  return write(project, sqlText.deleteCategory, [key(categoryId)], () => ["Failed to delete category: ", categoryId]);
}

export function DeleteField(project: Project, categoryId: string, name: string): Promise<void> {
  return write(project, sqlText.deleteField, [key(categoryId), key(name)], () => [
    "Failed to delete field: ",
    name,
    " from category: ",
    categoryId,
  ]);
}

export function DeleteLayout(project: Project, layoutId: string): Promise<void> {
  return write(project, sqlText.deleteLayout, [key(layoutId)], () => ["Failed to delete layout:", layoutId]);
}

export function DeleteElement(project: Project, elementId: string, layoutId: string): Promise<void> {
  return write(project, sqlText.deleteElement, [key(elementId), key(layoutId)], () => [
    "Failed to delete element",
    elementId,
  ]);
}

export function DeleteFile(project: Project, fileId: string): Promise<void> {
  return write(project, "DELETE FROM Files WHERE id = $1", [key(fileId)], () => ["Failed to delete file:", fileId]);
}

export function DeleteSetting(project: Project, name: string): Promise<void> {
  return write(project, "DELETE FROM Settings WHERE name = $1", [key(name)], () => ["Failed to delete setting:", name]);
}
