// The whole-project save statement by statement: every record's existence
// loaded, every row written on its own. Used where the in-memory model of a
// project cannot stand for what it holds, and by tests as the reference.
import { loadProjectWithRows, LoadCard, LoadCategory, LoadLayout } from "./loading";
import { logFailure } from "./log";
import {
  DeleteCard,
  DeleteCategory,
  DeleteElement,
  DeleteField,
  DeleteFieldValue,
  DeleteLayout,
  InsertCard,
  InsertCategory,
  InsertElement,
  InsertField,
  InsertFieldValue,
  InsertLayout,
  QueryCard,
  QueryCategory,
  QueryElement,
  QueryElements,
  QueryFieldValues,
  QueryFields,
  QueryLayout,
  UpdateCard,
  UpdateCategory,
  UpdateElement,
  UpdateField,
  UpdateFieldValue,
  UpdateLayout,
} from "./statements";
import { repeatedFieldName, repeatedValueName, type PlannedFailure } from "./repeats";
import type { Card, Category, Layout, Project, ProjectData } from "./types";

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
  if (await LoadCategory(project, category.id)) await UpdateCategory(project, category);
  else await InsertCategory(project, category);
  const stored = new Set((await QueryFields(project, category.id)).map((row) => row.name));
  for (const field of fields) {
    if (stored.delete(field.fieldName)) {
      await UpdateField(project, category.id, field.type, field.fieldName, field.description);
    } else {
      await InsertField(project, category.id, field.type, field.fieldName, field.description);
    }
  }
  for (const name of stored) await DeleteField(project, category.id, name as string);
}

export async function saveLayoutByStatements(project: Project, layout: Layout): Promise<void> {
  if (await LoadLayout(project, layout.id)) await UpdateLayout(project, layout);
  else await InsertLayout(project, layout);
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
      await UpdateElement(project, layout.id, element, layer);
      const at = stored.indexOf(element.id);
      if (at >= 0) stored.splice(at, 1);
    } else {
      await InsertElement(project, layout.id, element, layer);
    }
  }
  for (const elementId of stored) await DeleteElement(project, elementId as string, layout.id);
}

export async function saveCardByStatements(project: Project, card: Card): Promise<void> {
  const properties = card.properties ?? [];
  refuse(
    repeatedValueName(
      card.id,
      properties.map((value) => value.name),
    ),
  );
  if (await LoadCard(project, card.id)) await UpdateCard(project, card);
  else await InsertCard(project, card);
  const stored = new Set((await QueryFieldValues(project, card.id)).map((row) => row.name));
  for (const value of properties) {
    if (stored.delete(value.name)) await UpdateFieldValue(project, card.id, value);
    else await InsertFieldValue(project, card.id, value);
  }
  for (const name of stored) await DeleteFieldValue(project, card.id, name as string);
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

  const categories = stored.categories.map((category) => category.id);
  for (const category of data.categories ?? []) {
    await saveCategoryByStatements(project, category);
    const at = categories.indexOf(category.id);
    if (at >= 0) categories.splice(at, 1);
  }
  for (const id of categories) {
    if ((await QueryCategory(project, id)).length > 0) await DeleteCategory(project, id);
  }

  const layouts = stored.layouts.map((layout) => layout.id);
  for (const layout of data.layouts ?? []) {
    await saveLayoutByStatements(project, layout);
    const at = layouts.indexOf(layout.id);
    if (at >= 0) layouts.splice(at, 1);
  }
  for (const id of layouts) {
    if ((await QueryLayout(project, id)).length > 0) await DeleteLayout(project, id);
  }

  const cards = stored.cards.map((card) => card.id);
  for (const card of data.cards ?? []) {
    await saveCardByStatements(project, card);
    const at = cards.indexOf(card.id);
    if (at >= 0) cards.splice(at, 1);
  }
  for (const id of cards) {
    if ((await QueryCard(project, id)).length > 0) await DeleteCard(project, id);
  }
}
