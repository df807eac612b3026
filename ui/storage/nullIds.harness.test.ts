// Rows the records cannot address: an id of NULL, which the schema allows and
// an imported archive may carry. A save never duplicates or changes them.
import { describe, expect, it } from "vitest";
import { sql } from "./bridge";
import { CloseProject, CreateProject, DeleteProject, LoadProject, LoadProjectData, SaveProjectData } from "./index";
import { tableNames } from "./schema";
import { useStorageHarness } from "./testing/harness";
import type { Project } from "./types";

useStorageHarness();

async function dump(project: Project): Promise<Record<string, unknown[]>> {
  const out: Record<string, unknown[]> = {};
  for (const table of tableNames)
    out[table] = await sql.select(project.db!, `SELECT rowid, * FROM ${table} ORDER BY rowid`);
  return out;
}

describe("rows whose id is NULL", () => {
  it("stay as they are through three saves", async () => {
    const created = await CreateProject("nulls");
    await SaveProjectData({
      project: created,
      categories: [{ id: "c", name: "C", abstract: false, fields: [{ fieldName: "f", type: "text" }], choices: {} }],
      layouts: [{ id: "l", width: 10, height: 10, margin: 0, cornerRoundness: 0, bgColor: "#fff", elements: [] }],
      cards: Array.from({ length: 6 }, (_, i) => ({
        id: `k${i}`,
        categoryId: "c",
        name: `card ${i}`,
        properties: [{ name: "f", type: "text" as const, value: `v${i}` }],
      })),
    });
    const db = created.db!;
    for (let i = 0; i < 6; i++) {
      await sql.execute(db, "INSERT INTO Cards (id, categoryId, name) VALUES (NULL, 'c', $1)", [`orphan ${i}`]);
    }
    await sql.execute(db, "INSERT INTO Categories (id, name) VALUES (NULL, 'nameless')");
    await sql.execute(
      db,
      "INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor) VALUES (NULL, 1, 1, 0, 0, '#000')",
    );
    await sql.execute(db, "INSERT INTO Files (id, name, data) VALUES (NULL, 'lost.png', '[1,2]')");
    await CloseProject(created);

    // As after an import: a fresh open, then the saves the views make.
    const project = await LoadProject("nulls");
    const stored = await dump(project);
    expect(stored.Cards).toHaveLength(12);
    const changes = async () => (await sql.select(project.db!, "SELECT total_changes() AS n"))[0]!.n;
    for (let round = 0; round < 3; round++) {
      const data = await LoadProjectData(project);
      const before = await changes();
      await SaveProjectData({ ...data, project });
      // Not a row written, not even with the values it had.
      expect(await changes()).toBe(before);
      expect(await dump(project)).toEqual(stored);
    }
    // An edit saves the edited card and nothing else.
    const data = await LoadProjectData(project);
    const cards = data.cards.map((card) => (card.id === "k2" ? { ...card, name: "renamed" } : card));
    await SaveProjectData({ ...data, cards, project });
    const after = await dump(project);
    const rename = (row: Record<string, unknown>) => (row.id === "k2" ? { ...row, name: "renamed" } : row);
    expect(after.Cards).toEqual((stored.Cards as Record<string, unknown>[]).map(rename));
    expect({ ...after, Cards: [] }).toEqual({ ...stored, Cards: [] });
    await DeleteProject(project);
  });
});
