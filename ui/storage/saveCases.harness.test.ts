// Edge cases of the whole-project save, each run against the
// statement-by-statement reference: same outcome, same console lines, same rows.
import { describe, expect, it } from "vitest";
import { sql } from "./bridge";
import { saveProjectDataByStatements } from "./byStatements";
import {
  CloseProject,
  CreateProject,
  DeleteCategory,
  DeleteProject,
  LoadProject,
  LoadProjectData,
  SaveProjectData,
} from "./index";
import { tableNames } from "./schema";
import { lineText, useStorageHarness } from "./testing/harness";
import type { Card, Category, Layout, LayoutElement, Project, ProjectData } from "./types";

const h = useStorageHarness();

const category = (id: string, extra: Partial<Category> = {}): Category => ({
  id,
  name: id,
  abstract: false,
  fields: [{ fieldName: "a", type: "text" }],
  choices: {},
  ...extra,
});
const card = (id: string, categoryId: string, extra: Partial<Card> = {}): Card => ({
  id,
  categoryId,
  name: id,
  properties: [{ name: "a", type: "text", value: id }],
  ...extra,
});
const element = (id: string, extra: Partial<LayoutElement> = {}): LayoutElement =>
  ({
    id,
    type: "color",
    static: true,
    staticValue: "red",
    angle: 0,
    pos: { x: 0, y: 0, width: 1, height: 1 },
    locked: false,
    inherited: false,
    overwritten: false,
    ...extra,
  }) as LayoutElement;
const layout = (id: string, elements: LayoutElement[]): Layout => ({
  id,
  width: 1,
  height: 1,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#fff",
  elements,
});

type Records = Omit<ProjectData, "project" | "projectName">;
const data = (categories: Category[], layouts: Layout[], cards: Card[]): Records => ({ categories, layouts, cards });

const many = Array.from({ length: 30 }, (_, i) => card(`k${i}`, "c1"));

// [name, saves in turn]
const cases: [string, Records[]][] = [
  [
    "a card of a category that is not stored, among new cards",
    [data([category("c1")], [], [card("k1", "c1"), card("k2", "nowhere"), card("k3", "c1")])],
  ],
  [
    "an element at 360 degrees among new elements",
    [data([category("c1")], [layout("l1", [element("e1"), element("e2", { angle: 360 }), element("e3")])], [])],
  ],
  [
    "a repeated field name in the second category",
    [
      data([category("c1"), category("c2")], [], []),
      data(
        [
          category("c1", { name: "new" }),
          category("c2", {
            fields: [
              { fieldName: "x", type: "text" },
              { fieldName: "x", type: "color" },
            ],
          }),
        ],
        [],
        [],
      ),
    ],
  ],
  [
    "a repeated value name among many changed cards",
    [
      data([category("c1")], [], many),
      data(
        [category("c1")],
        [],
        many.map((k, i) =>
          i === 17 ? { ...k, properties: [...k.properties, ...k.properties] } : { ...k, name: "changed" },
        ),
      ),
    ],
  ],
  [
    "a failing insert among many",
    [
      data([category("c1")], [], many),
      data(
        [category("c1")],
        [],
        [...many.map((k) => ({ ...k, name: "x" })), card("bad", "c1", { name: undefined as unknown as string })],
      ),
    ],
  ],
  [
    "a field of a type outside the list",
    [
      data(
        [category("c1"), category("c2", { fields: [{ fieldName: "f", type: "border" as "text" }] })],
        [],
        [card("k1", "c1")],
      ),
    ],
  ],
  [
    "a parent chain that loops",
    [
      data([category("a", { parentCategoryId: "b" }), category("b", { parentCategoryId: "a" })], [], []),
      data([category("a", { parentCategoryId: "b", name: "x" }), category("b", { parentCategoryId: "a" })], [], []),
    ],
  ],
  [
    "a child listed before its new parent",
    [data([category("child", { parentCategoryId: "parent" }), category("parent")], [], [])],
  ],
  [
    "a card moved out of a category removed in the same save",
    [
      data([category("c1"), category("c2")], [], [card("k1", "c1"), card("k2", "c2"), card("k3", "c1")]),
      data([category("c2")], [], [card("k1", "c2"), card("k2", "c2")]),
    ],
  ],
  [
    "a card left in a removed category",
    [data([category("c1"), category("c2")], [], [card("k1", "c1")]), data([category("c2")], [], [card("k1", "c1")])],
  ],
  [
    "repeated ids of categories, layouts and cards",
    [
      data(
        [category("c1"), category("c1", { fields: [{ fieldName: "b", type: "color" }] })],
        [layout("l1", [element("e1")]), layout("l1", [element("e2"), element("e1")])],
        [card("k1", "c1"), card("k1", "c1", { properties: [{ name: "b", type: "number", value: 2 }] })],
      ),
      data([category("c1")], [layout("l1", [element("e1")])], [card("k1", "c1")]),
    ],
  ],
  [
    "an element id twice in one list",
    [
      data([], [layout("l1", [element("e1"), element("e2"), element("e1", { staticValue: "blue" })])], []),
      data([], [layout("l1", [element("e2"), element("e1")])], []),
    ],
  ],
  [
    "types that are never written",
    [
      data(
        [category("c1")],
        [layout("l1", [element("e1"), element("x", { type: "choice" as "color" })])],
        [
          card("k1", "c1", {
            properties: [
              { name: "a", type: "text", value: "v" },
              { name: "b", type: "border" as "text" },
            ],
          }),
        ],
      ),
      data(
        [category("c1")],
        [layout("l1", [element("x", { type: "choice" as "color" }), element("e1")])],
        [card("k1", "c1", { properties: [{ name: "a", type: "border" as "text" }] })],
      ),
    ],
  ],
  [
    "a type change of a value and a renamed field",
    [
      data(
        [
          category("c1", {
            fields: [
              { fieldName: "a", type: "text" },
              { fieldName: "b", type: "text" },
            ],
          }),
        ],
        [],
        [
          card("k1", "c1", {
            properties: [
              { name: "a", type: "number", value: 1 },
              { name: "b", type: "text", value: "t" },
            ],
          }),
        ],
      ),
      data(
        [
          category("c1", {
            fields: [
              { fieldName: "z", type: "text" },
              { fieldName: "b", type: "number" },
            ],
          }),
        ],
        [],
        [
          card("k1", "c1", {
            properties: [
              { name: "a", type: "text", value: "1" },
              { name: "b", type: "text" },
            ],
          }),
        ],
      ),
    ],
  ],
];

async function dump(project: Project) {
  const out: Record<string, unknown[]> = {};
  for (const table of tableNames) {
    const rows = await sql.select(project.db!, `SELECT * FROM ${table} ORDER BY rowid`);
    out[table] = rows.map(({ id, ...rest }) =>
      ["Fields", "FieldValues", "Elements"].includes(table) ? rest : { id, ...rest },
    );
  }
  return out;
}

async function outcome(save: () => Promise<void>) {
  h.reset();
  let error: string | undefined;
  try {
    await save();
  } catch (e) {
    error = e instanceof Error ? e.message : String(e);
  }
  return { error, logs: h.logs.map(lineText) };
}

const reference = (records: ProjectData) =>
  saveProjectDataByStatements(records).catch((e: unknown) => {
    console.error("Error saving project data: " + (e instanceof Error ? e.message : String(e)));
    throw e;
  });

describe("whole-project save", () => {
  it.each(cases)("stores %s as the reference does", async (name, saves) => {
    const fast = await CreateProject(`fast ${name}`);
    const slow = await CreateProject(`slow ${name}`);
    for (const records of saves) {
      const a = await outcome(() => SaveProjectData({ ...records, project: fast }));
      const b = await outcome(() => reference({ ...records, project: slow }));
      expect(a).toEqual(b);
      expect(await dump(fast)).toEqual(await dump(slow));
    }
    await DeleteProject(fast);
    await DeleteProject(slow);
  });

  it("fails at a category whose stored parent was deleted, naming both", async () => {
    const project = await CreateProject("orphan");
    const records = data([category("p"), category("c", { parentCategoryId: "p" })], [], []);
    await SaveProjectData({ ...records, project });
    await DeleteCategory(project, "p");
    const a = await outcome(() => SaveProjectData({ ...records, categories: [category("c", { name: "x" })], project }));
    expect(a).toEqual({
      error: "Parent category: p doesn't exist but category: c referenced it",
      logs: [
        "Error loading category:  c",
        "Error saving project data: Parent category: p doesn't exist but category: c referenced it",
      ],
    });
    await DeleteProject(project);
  });

  it("refuses data without a project before writing anything", async () => {
    const a = await outcome(() => SaveProjectData(data([category("c")], [], []) as ProjectData));
    expect(a).toEqual({
      error: "Project wasn't loaded prior to attempting to save project",
      logs: ["Error saving project data: Project wasn't loaded prior to attempting to save project"],
    });
    expect(h.commands).toEqual([]);
  });

  it("fails on a closed handle with the loaders' lines", async () => {
    const project = await CreateProject("closed save");
    await CloseProject(project);
    const a = await outcome(() => SaveProjectData({ ...data([], [], []), project }));
    expect(a).toEqual({
      error: "Database hasn't been loaded",
      logs: [
        "Error loading categories",
        "Error loading project data: Database hasn't been loaded",
        "Error saving project data: Database hasn't been loaded",
      ],
    });
    expect(h.commands).toEqual([]);
    await DeleteProject(await LoadProject("closed save"));
  });

  it("sends one statement for a one-value edit and none for unchanged data", async () => {
    const project = await CreateProject("counted");
    const cards = Array.from({ length: 200 }, (_, i) => card(`k${i}`, "c1"));
    const records = data([category("c1")], [layout("l1", [element("e1"), element("e2")])], cards);
    await SaveProjectData({ ...records, project });
    h.reset();
    await SaveProjectData({ ...records, project });
    expect(h.commands).toEqual([]);
    const edited = cards.map((k, i) =>
      i === 150 ? { ...k, properties: [{ name: "a", type: "text" as const, value: "edited" }] } : k,
    );
    await SaveProjectData({ ...records, cards: edited, project });
    expect(h.commands).toEqual(["plugin:sql|execute"]);
    h.reset();
    // A reopened project is read once, then saved as before.
    const reopened = await LoadProject("counted");
    h.reset();
    await SaveProjectData({ ...records, cards: edited, project: reopened });
    expect(h.commands.filter((c) => c === "plugin:sql|select")).toHaveLength(6);
    expect(h.commands.filter((c) => c === "plugin:sql|execute")).toHaveLength(0);
    const loaded = await LoadProjectData(reopened);
    expect(loaded.cards[150].properties).toEqual([{ name: "a", type: "text", value: "edited" }]);
    await DeleteProject(reopened);
  });

  it("freezes written cards, so that a change in place cannot pass unseen", async () => {
    const project = await CreateProject("frozen");
    const written = card("k1", "c1");
    await SaveProjectData({ ...data([category("c1")], [], [written]), project });
    expect(
      Object.isFrozen(written) && Object.isFrozen(written.properties) && Object.isFrozen(written.properties[0]),
    ).toBe(true);
    expect(() => {
      (written.properties[0] as { value?: string }).value = "changed";
    }).toThrow(TypeError);
    const changed: Card = { ...written, properties: [{ name: "a", type: "text", value: "changed" }] };
    await SaveProjectData({ ...data([category("c1")], [], [changed]), project });
    expect((await LoadProjectData(project)).cards[0].properties).toEqual([
      { name: "a", type: "text", value: "changed" },
    ]);
    await DeleteProject(project);
  });

  it("folds saves queued behind a running one into the newest, settling every caller", async () => {
    const project = await CreateProject("folding");
    const records = (name: string) => ({ ...data([category("c1", { name })], [], []), project });
    h.reset();
    const saves = ["one", "two", "three", "four"].map((name) => SaveProjectData(records(name)));
    await expect(Promise.all(saves)).resolves.toEqual([undefined, undefined, undefined, undefined]);
    expect((await LoadProjectData(project)).categories[0].name).toBe("four");
    // The first ran alone (BEGIN, category, field, COMMIT); the other three became one update.
    expect(h.commands.filter((c) => c === "plugin:sql|execute")).toHaveLength(5);
    const failing = [
      SaveProjectData(records("ok")),
      SaveProjectData({ ...records("x"), cards: [card("k", "none")] }),
      SaveProjectData({ ...records("y"), cards: [card("k", "none")] }),
    ];
    const settled = await Promise.allSettled(failing);
    expect(settled.map((s) => s.status)).toEqual(["fulfilled", "rejected", "rejected"]);
    await DeleteProject(project);
  });
});
