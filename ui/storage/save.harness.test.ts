// The whole-project save against the statement-by-statement reference: after
// every random edit both projects hold the same rows in the same order, load
// the same, and fail the same way with the same console lines.
import { describe, expect, it } from "vitest";
import { sql } from "./bridge";
import { CreateProject, DeleteProject, LoadProjectData, SaveProjectData } from "./index";
import { loadProjectWithRows } from "./loading";
import { saveProjectDataByStatements } from "./byStatements";
import { tableNames } from "./schema";
import { lineText, useStorageHarness } from "./testing/harness";
import { randomEdits, expectedAfterSave } from "./testing/edits";
import type { Project, ProjectData } from "./types";

const h = useStorageHarness();

async function dump(project: Project): Promise<Record<string, unknown[]>> {
  const out: Record<string, unknown[]> = {};
  for (const table of tableNames) {
    const rows = await sql.select(project.db!, `SELECT * FROM ${table} ORDER BY rowid`);
    out[table] = rows.map(({ id, ...rest }) =>
      ["Fields", "FieldValues", "Elements"].includes(table) ? rest : { id, ...rest },
    );
  }
  return out;
}

async function outcome(save: () => Promise<void>): Promise<{ error?: string; logs: string[] }> {
  h.reset();
  let error: string | undefined;
  try {
    await save();
  } catch (e) {
    error = e instanceof Error ? e.message : String(e);
  }
  return { error, logs: h.logs.map(lineText) };
}

const withoutHandle = ({ categories, layouts, cards }: ProjectData) => ({ categories, layouts, cards });

describe.each([
  ["valid edits", 11, false],
  ["valid edits", 29, false],
  ["edits with faults", 7, true],
  ["edits with faults", 41, true],
])("whole-project save over %s (seed %i)", (_kind, seed, faults) => {
  it("stores what the statement-by-statement save stores", async () => {
    const fast = await CreateProject(`fast-${seed}`);
    const slow = await CreateProject(`slow-${seed}`);
    let failures = 0;
    let step = 0;
    for (const { data, fault } of randomEdits(seed, 120, faults)) {
      const before = withoutHandle((await loadProjectWithRows(fast)).data);
      const a = await outcome(() => SaveProjectData({ ...data, project: fast }));
      const b = await outcome(() =>
        saveProjectDataByStatements({ ...data, project: slow }).catch((e) => {
          console.error("Error saving project data: " + (e instanceof Error ? e.message : String(e)));
          throw e;
        }),
      );
      expect(a).toEqual(b);
      expect(await dump(fast)).toEqual(await dump(slow));
      // Now and then a load, which renews what storage knows of the project.
      const loaded = withoutHandle(
        step++ % 7 === 3 ? await LoadProjectData(fast) : (await loadProjectWithRows(fast)).data,
      );
      expect(loaded).toEqual(withoutHandle((await loadProjectWithRows(slow)).data));
      if (a.error !== undefined) failures++;
      else if (!fault) expect(loaded).toEqual(expectedAfterSave(before, data));
    }
    if (faults) expect(failures).toBeGreaterThan(3);
    else expect(failures).toBe(0);
    await DeleteProject(fast);
    await DeleteProject(slow);
  });
});
