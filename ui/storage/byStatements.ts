// Ships: `SaveCategory`, `SaveLayout` and `SaveCard` (index.ts), and the
// whole-project save where the rows are more than the model can stand for
// (save.ts); tests hold the planned save to it as the reference.
//
// Saves statement by statement: every record's existence loaded, every write
// (writes.ts) sent on its own, in the order that defines what a save does.
import { loadProjectWithRows, LoadCard, LoadCategory, LoadLayout } from "./loading";
import { logFailure } from "./log";
import {
  QueryCard,
  QueryCategory,
  QueryElement,
  QueryElements,
  QueryFieldValues,
  QueryFields,
  QueryLayout,
  runWrite,
} from "./statements";
import { cardWrite, categoryWrite, childDelete, elementWrite, fieldWrite, layoutWrite } from "./writes";
import { recordDelete, tables, valueWrite, type Table, type Write } from "./writes";
import { repeatedFieldName, repeatedValueName, type PlannedFailure } from "./repeats";
import type { Card, Category, Layout, Project, ProjectData } from "./types";

async function send(project: Project, write: Write | undefined): Promise<void> {
  if (write) await runWrite(project, write);
}

function refuse(failure: PlannedFailure | undefined): void {
  if (!failure) return;
  for (const line of failure.logs) logFailure(...line);
  throw failure.error;
}

export async function saveCategoryByStatements(project: Project, category: Category): Promise<void> {
  const fields = category.fields ?? [];
  refuse(
    repeatedFieldName(
      category.id,
      fields.map((field) => field.fieldName),
    ),
  );
  await send(project, categoryWrite((await LoadCategory(project, category.id)) ? "update" : "insert", category));
  const names = new Set((await QueryFields(project, category.id)).map((row) => row.name));
  for (const field of fields) {
    const kind = names.delete(field.fieldName) ? "update" : "insert";
    await send(project, fieldWrite(kind, category.id, field.type, field.fieldName, field.description));
  }
  for (const name of names) await send(project, childDelete(tables.fields, category.id, name));
}

export async function saveLayoutByStatements(project: Project, layout: Layout): Promise<void> {
  await send(project, layoutWrite((await LoadLayout(project, layout.id)) ? "update" : "insert", layout));
  const storedRows = await QueryElements(project, layout.id);
  for (const row of storedRows) {
    if (row.static !== 1 && typeof row.staticValue === "string" && row.staticValue !== "") {
      throw new Error("Dynamic element had staticValue defined");
    }
  }
  const stored = storedRows.map((row) => row.elementId);
  const elements = layout.elements ?? [];
  for (let layer = 0; layer < elements.length; layer++) {
    const element = elements[layer];
    if ((await QueryElement(project, element.id, layout.id)).length === 1) {
      await send(project, elementWrite("update", layout.id, element, layer));
      const at = stored.indexOf(element.id);
      if (at >= 0) stored.splice(at, 1);
    } else {
      await send(project, elementWrite("insert", layout.id, element, layer));
    }
  }
  for (const elementId of stored) await send(project, childDelete(tables.elements, layout.id, elementId));
}

export async function saveCardByStatements(project: Project, card: Card): Promise<void> {
  const properties = card.properties ?? [];
  refuse(
    repeatedValueName(
      card.id,
      properties.map((value) => value.name),
    ),
  );
  await send(project, cardWrite((await LoadCard(project, card.id)) ? "update" : "insert", card));
  const stored = new Set((await QueryFieldValues(project, card.id)).map((row) => row.name));
  for (const value of properties) {
    await send(project, valueWrite(stored.delete(value.name) ? "update" : "insert", card.id, value));
  }
  for (const name of stored) await send(project, childDelete(tables.fieldValues, card.id, name));
}

/** Saves each record in turn, then removes the stored ones not saved that are still there. */
async function saveTable<T extends { id: string }>(
  project: Project,
  records: readonly T[] | undefined,
  stored: readonly { id: string }[],
  save: (project: Project, record: T) => Promise<void>,
  query: (project: Project, id: string) => Promise<unknown[]>,
  t: Table,
): Promise<void> {
  const left = stored.map((record) => record.id);
  for (const record of records ?? []) {
    await save(project, record);
    const at = left.indexOf(record.id);
    if (at >= 0) left.splice(at, 1);
  }
  for (const id of left) {
    if ((await query(project, id)).length > 0) await send(project, recordDelete(t, id));
  }
}

/**
 * Steps of the whole-project save, one statement at a time. A record that is
 * already gone when its removal comes (its category's cascade took it)
 * counts as removed.
 */
export async function saveProjectDataByStatements(data: ProjectData): Promise<void> {
  const project = data.project;
  if (!project) throw new Error("Project wasn't loaded prior to attempting to save project");
  const { data: stored } = await loadProjectWithRows(project);

  await saveTable(
    project,
    data.categories,
    stored.categories,
    saveCategoryByStatements,
    QueryCategory,
    tables.categories,
  );
  await saveTable(project, data.layouts, stored.layouts, saveLayoutByStatements, QueryLayout, tables.layouts);
  await saveTable(project, data.cards, stored.cards, saveCardByStatements, QueryCard, tables.cards);
}
