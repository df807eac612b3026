// Rows to records. The whole-project load reads each table once and groups in
// memory; the single-record loaders follow a category's parent chain.
import { logFailure, messageOf } from "./log";
import {
  cardFromRow,
  categoryFromRow,
  fileBytesOfReply,
  decodeFileData,
  elementsFromRows,
  fieldFromRow,
  fieldValueFromRow,
  layoutFromRow,
  isParentId,
  type ProjectRows,
  type Row,
} from "./rows";
import {
  QueryCard,
  QueryCards,
  QueryCategories,
  QueryCategory,
  QueryElements,
  QueryFieldValues,
  QueryFields,
  QueryFile,
  queryFileBytes,
  queryFileData,
  QueryLayout,
  QueryLayouts,
  connectionOf,
  queryFileEntries,
} from "./statements";
import { sql } from "./bridge";
import type {
  Card,
  Category,
  Field,
  FieldValue,
  FileEntry,
  Layout,
  LayoutElement,
  Project,
  ProjectData,
} from "./types";

async function logged<T>(parts: unknown[], work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    logFailure(...parts);
    throw error;
  }
}

function groupBy(rows: readonly Row[], key: string): Map<unknown, Row[]> {
  const groups = new Map<unknown, Row[]>();
  for (const row of rows) {
    const id = row[key];
    const group = groups.get(id);
    if (group) group.push(row);
    else groups.set(id, [row]);
  }
  return groups;
}

const allRows = (project: Project, table: string) => sql.select(connectionOf(project), `SELECT * FROM ${table}`);

function mapFields(rows: readonly Row[] | undefined): Field[] {
  return rows ? rows.map(fieldFromRow) : [];
}

function mapValues(rows: readonly Row[] | undefined): FieldValue[] {
  const values: FieldValue[] = [];
  for (const row of rows ?? []) {
    const value = fieldValueFromRow(row);
    if (value) values.push(value);
  }
  return values;
}

function mapElements(rows: readonly Row[] | undefined): LayoutElement[] {
  try {
    return elementsFromRows(rows ?? []);
  } catch (error) {
    logFailure("Error loading elements");
    throw error;
  }
}

/**
 * A record row that records can name. The schema lets a text key be NULL (an
 * archive made elsewhere may hold such rows); no record could update or
 * remove such a row by its id, so it is left out and stays as it is stored.
 */
function addressable(row: Row): boolean {
  return row.id !== null && row.id !== undefined;
}

async function categoriesWithRows(project: Project) {
  return logged(["Error loading categories"], async () => {
    const categories = (await QueryCategories(project)).filter(addressable);
    const fields = await allRows(project, "Fields");
    const byCategory = groupBy(fields, "categoryId");
    const records = categories.map((row) => categoryFromRow(row, mapFields(byCategory.get(row.id)), true));
    return { records, categories, fields };
  });
}

async function layoutsWithRows(project: Project) {
  return logged(["Error loading layouts"], async () => {
    const layouts = (await QueryLayouts(project)).filter(addressable);
    const elements = await allRows(project, "Elements");
    const byLayout = groupBy(elements, "layoutId");
    const records = layouts.map((row) => layoutFromRow(row, mapElements(byLayout.get(row.id))));
    return { records, layouts, elements };
  });
}

async function cardsWithRows(project: Project) {
  return logged(["Error loading cards"], async () => {
    const cards = (await QueryCards(project)).filter(addressable);
    const fieldValues = await allRows(project, "FieldValues");
    const byCard = groupBy(fieldValues, "cardId");
    const records = cards.map((row) => cardFromRow(row, mapValues(byCard.get(row.id))));
    return { records, cards, fieldValues };
  });
}

/** The whole project as stored, and the rows it came from. */
export async function loadProjectWithRows(project: Project): Promise<{ data: ProjectData; rows: ProjectRows }> {
  try {
    const c = await categoriesWithRows(project);
    const l = await layoutsWithRows(project);
    const k = await cardsWithRows(project);
    return {
      data: {
        project,
        projectName: project.name,
        categories: c.records,
        layouts: l.records,
        cards: k.records,
      },
      rows: {
        categories: c.categories,
        fields: c.fields,
        layouts: l.layouts,
        elements: l.elements,
        cards: k.cards,
        fieldValues: k.fieldValues,
      },
    };
  } catch (error) {
    logFailure("Error loading project data: " + messageOf(error));
    throw error;
  }
}

export async function LoadCategories(project: Project): Promise<Category[]> {
  return (await categoriesWithRows(project)).records;
}

export async function LoadLayouts(project: Project): Promise<Layout[]> {
  return (await layoutsWithRows(project)).records;
}

export async function LoadCards(project: Project): Promise<Card[]> {
  return (await cardsWithRows(project)).records;
}

export function LoadFields(project: Project, categoryId: string): Promise<Field[]> {
  return logged(["Error loading fields"], async () => mapFields(await QueryFields(project, categoryId)));
}

export function LoadFieldValues(project: Project, cardId: string): Promise<FieldValue[]> {
  return logged(["Error loading field values"], async () => mapValues(await QueryFieldValues(project, cardId)));
}

export function LoadElements(project: Project, layoutId: string): Promise<LayoutElement[]> {
  return logged(["Error loading elements"], async () => elementsFromRows(await QueryElements(project, layoutId)));
}

export function LoadCard(project: Project, cardId: string): Promise<Card | undefined> {
  return logged(["Error loading card: ", cardId], async () => {
    const rows = await QueryCard(project, cardId);
    if (rows.length === 0) return undefined;
    if (rows.length > 1) {
      throw new Error(
        "There are " + rows.length + " cards there should only be at most one card matching card id: " + cardId,
      );
    }
    return cardFromRow(rows[0], await LoadFieldValues(project, cardId));
  });
}

export function parentLoopMessage(chain: readonly string[]): string {
  return "Parent category chain loops: " + chain.join(" -> ");
}

export function missingParentMessage(parentId: string, id: string): string {
  return "Parent category: " + parentId + " doesn't exist but category: " + id + " referenced it";
}

/** A child's own fields, then the parent's fields whose names it lacks, in the parent's order. */
export function mergeFields(own: readonly Field[], parent: readonly Field[]): Field[] {
  const merged = [...own];
  const names = new Set(own.map((field) => field.fieldName));
  for (const field of parent) {
    if (names.has(field.fieldName)) continue;
    names.add(field.fieldName);
    merged.push(field);
  }
  return merged;
}

async function loadCategoryChain(project: Project, categoryId: string, below: readonly string[]) {
  return logged(["Error loading category: ", categoryId], async (): Promise<Category | undefined> => {
    const rows = await QueryCategory(project, categoryId);
    if (rows.length === 0) return undefined;
    if (rows.length > 1) {
      throw new Error(
        "There are " +
          rows.length +
          " categories there should be at most one category matching category id: " +
          categoryId,
      );
    }
    const row = rows[0];
    const category = categoryFromRow(row, await LoadFields(project, categoryId), false);
    const parentId = row.parentCategoryId;
    if (isParentId(parentId)) {
      const chain = [...below, categoryId];
      if (chain.includes(String(parentId))) throw new Error(parentLoopMessage([...chain, String(parentId)]));
      const parent = await loadCategoryChain(project, String(parentId), chain);
      if (!parent) throw new Error(missingParentMessage(String(parentId), categoryId));
      category.fields = mergeFields(category.fields, parent.fields);
    }
    return category;
  });
}

/** The category with the fields it takes from its parent chain, or undefined. */
export function LoadCategory(project: Project, categoryId: string): Promise<Category | undefined> {
  return loadCategoryChain(project, categoryId, []);
}

/** The child's elements in their order, then the parent's that the child does not replace. */
export function mergeElements(own: readonly LayoutElement[], parent: readonly LayoutElement[]): LayoutElement[] {
  const merged: LayoutElement[] = [...own];
  for (const element of parent) {
    const index = merged.findIndex((candidate) => candidate.id === element.id);
    if (index >= 0) merged[index] = { ...merged[index], overwritten: true, inherited: false };
    else merged.push({ ...element, overwritten: false, inherited: true });
  }
  return merged;
}

async function loadLayoutChain(
  project: Project,
  layoutId: string,
  containing: Category | undefined,
  above: readonly string[],
): Promise<Layout | undefined> {
  return logged(["Error loading layout: ", layoutId], async () => {
    const rows = await QueryLayout(project, layoutId);
    if (rows.length === 0) return undefined;
    if (rows.length > 1) {
      throw new Error(
        "There are " + rows.length + " layouts there should at most be one layout matching layout id: " + layoutId,
      );
    }
    const layout = layoutFromRow(rows[0], await LoadElements(project, layoutId));
    if (!containing || !isParentId(containing.parentCategoryId)) return layout;
    const parent = await LoadCategory(project, containing.parentCategoryId);
    if (!parent) return layout;
    let side: "layoutFrontsideId" | "layoutBacksideId";
    if (containing.layoutFrontsideId === layoutId) side = "layoutFrontsideId";
    else if (containing.layoutBacksideId === layoutId) side = "layoutBacksideId";
    else {
      throw new Error("Specified containing category: " + containing.id + " doesn't contain layout: " + layoutId);
    }
    const parentLayoutId = parent[side];
    if (!isParentId(parentLayoutId)) return layout;
    const chain = [...above, containing.id];
    if (chain.includes(parent.id)) throw new Error(parentLoopMessage([...chain, parent.id]));
    const parentLayout = await loadLayoutChain(project, parentLayoutId, parent, chain);
    if (!parentLayout) {
      throw new Error("Parent layout: " + parentLayoutId + " for layout: " + layoutId + " couldn't be found");
    }
    layout.elements = mergeElements(layout.elements, parentLayout.elements);
    return layout;
  });
}

/**
 * The layout, or undefined. Given the category that contains it, the parent
 * category's layout of the same side is merged in.
 */
export function LoadLayout(project: Project, layoutId: string, containing?: Category): Promise<Layout | undefined> {
  return loadLayoutChain(project, layoutId, containing, []);
}

export function ListFiles(project: Project): Promise<FileEntry[]> {
  return logged(["Error listing files"], async () =>
    (await queryFileEntries(project))
      .filter(addressable)
      .map((row) => ({ fileId: row.id as string, fileName: row.name as string })),
  );
}

function loadFileAs<T>(project: Project, fileId: string, decode: (text: unknown) => T): Promise<T | undefined> {
  return logged(["Error loading file: ", fileId], async () => {
    const rows = await QueryFile(project, fileId);
    if (rows.length === 0) return undefined;
    if (rows.length > 1) throw new Error("There are " + rows.length + " files matching file id: " + fileId);
    return decode(rows[0].data);
  });
}

export function LoadFile(project: Project, fileId: string): Promise<number[] | undefined> {
  return loadFileAs(project, fileId, decodeFileData);
}

/** The stored file's bytes as bytes, for drawing: the same file as `LoadFile` gives. */
export function LoadFileBytes(project: Project, fileId: string): Promise<Uint8Array | undefined> {
  return logged(["Error loading file: ", fileId], async () => {
    const read = await queryFileBytes(project, fileId);
    if (read !== null) return read;
    const files = fileBytesOfReply(await queryFileData(project, fileId));
    if (files.length === 0) return undefined;
    if (files.length > 1) throw new Error("There are " + files.length + " files matching file id: " + fileId);
    return files[0];
  });
}
