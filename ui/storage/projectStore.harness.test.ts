import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { sql } from "./bridge";
import {
  CloseProject,
  CreateProject,
  DeleteProject,
  GetDatabaseDirectory,
  GetProjectDirectory,
  ListProjects,
  LoadProject,
  ProjectExists,
} from "./index";
import { tableNames } from "./schema";
import { useStorageHarness } from "./testing/harness";

const h = useStorageHarness();
const projectsDir = () => join(h.harness.dataDir, "user-projects");

async function tables(db: string): Promise<string[]> {
  const rows = await sql.select(
    db,
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
  );
  return rows.map((row) => row.name as string);
}

describe("project store", () => {
  it("lists nothing before any project exists", async () => {
    await expect(ListProjects()).resolves.toEqual([]);
  });

  it("gives paths under user-projects and the connection string of the database file", async () => {
    const project = await CreateProject("paths");
    expect(await GetProjectDirectory()).toBe(projectsDir());
    expect(await GetProjectDirectory(project)).toBe(join(projectsDir(), "paths"));
    expect(await GetDatabaseDirectory(project)).toBe(join(projectsDir(), "paths", "paths.db"));
    expect(project.db).toBe("sqlite:" + join(projectsDir(), "paths", "paths.db"));
    expect(await tables(project.db!)).toEqual([...tableNames]);
    await DeleteProject(project);
  });

  it("follows a project through its life", async () => {
    expect(await ProjectExists("life")).toBe(false);
    const created = await CreateProject("life");
    expect(await ProjectExists("life")).toBe(true);
    expect(await ListProjects()).toContain("life");
    await CloseProject(created);
    expect(created.db).toBeUndefined();
    expect(await ProjectExists("life")).toBe(true);
    const loaded = await LoadProject("life");
    expect(loaded.db).toBe(created.db ?? loaded.db);
    expect(await ProjectExists("life")).toBe(true);
    await DeleteProject(loaded);
    expect(await ProjectExists("life")).toBe(false);
    expect(existsSync(join(projectsDir(), "life"))).toBe(false);
    expect(await ListProjects()).not.toContain("life");
    expect(h.logs).toEqual([]);
  });

  it("refuses to create a project that exists, changing nothing", async () => {
    const project = await CreateProject("twice");
    await expect(CreateProject("twice")).rejects.toThrow("Project twice already exists");
    expect(h.logs).toEqual([]);
    await DeleteProject(project);
  });

  it("fails a second close, and a delete of a closed handle deletes nothing", async () => {
    const project = await CreateProject("closing");
    await CloseProject(project);
    h.reset();
    await expect(CloseProject(project)).rejects.toThrow("Database hasn't been loaded");
    expect(h.logs).toEqual([]);
    expect(h.commands).toEqual([]);
    await expect(DeleteProject(project)).rejects.toThrow("Database hasn't been loaded");
    expect(h.logs).toEqual([["Failed to close the project prior to deleting it"]]);
    expect(await ProjectExists("closing")).toBe(true);
    await DeleteProject(await LoadProject("closing"));
  });

  it("treats a folder without its database as no project, and creates into it", async () => {
    const folder = join(projectsDir(), "invalid project");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "notes.txt"), "keep me");
    expect(await ProjectExists("invalid project")).toBe(false);
    expect(await ListProjects()).not.toContain("invalid project");
    await expect(LoadProject("invalid project")).rejects.toThrow("Project invalid project couldn't be found");
    expect(h.logs).toEqual([]);
    const project = await CreateProject("invalid project");
    expect(readdirSync(folder)).toEqual(expect.arrayContaining(["invalid project.db", "notes.txt"]));
    expect(await ListProjects()).toContain("invalid project");
    await DeleteProject(project);
  });

  it("does not list plain files, whatever their name", async () => {
    mkdirSync(projectsDir(), { recursive: true });
    writeFileSync(join(projectsDir(), "plain"), "");
    writeFileSync(join(projectsDir(), "plain.db"), "");
    const project = await CreateProject("real");
    expect(await ListProjects()).toEqual(["real"]);
    await DeleteProject(project);
  });

  it("creates the tables a database file lacks, and leaves the others as they are", async () => {
    const folder = join(projectsDir(), "partial");
    mkdirSync(folder, { recursive: true });
    const db = await sql.open("sqlite:" + join(folder, "partial.db"));
    await sql.execute(db, "CREATE TABLE Cards (id TEXT PRIMARY KEY, odd TEXT)");
    await sql.execute(db, "CREATE TABLE Settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
    await sql.close(db);
    const project = await LoadProject("partial");
    expect(await tables(project.db!)).toEqual([
      "Cards",
      "Settings",
      "Categories",
      "Fields",
      "FieldValues",
      "Layouts",
      "Elements",
      "Files",
    ]);
    const cards = await sql.select(project.db!, "SELECT name FROM pragma_table_info('Cards')");
    expect(cards.map((row) => row.name)).toEqual(["id", "odd"]);
    await DeleteProject(project);
  });

  const refused = ["", ".", "..", "a/b", "a\\b", "/abs", "C:drive", "x".repeat(201), "é".repeat(101)];
  it.each(refused.map((name) => [JSON.stringify(name).slice(0, 30), name]))(
    "refuses the name %s before sending any command",
    async (_label, name) => {
      await expect(CreateProject(name)).rejects.toThrow(/^Invalid project name/);
      await expect(LoadProject(name)).rejects.toThrow(/^Invalid project name/);
      await expect(ProjectExists(name)).resolves.toBe(false);
      expect(h.commands).toEqual([]);
    },
  );

  it.each([["x".repeat(200)], ["é".repeat(100)], ["with blank"], ["dots.in.name"], ["..."]])(
    "accepts the name %s",
    async (name) => {
      const project = await CreateProject(name);
      expect(await ListProjects()).toContain(name);
      await DeleteProject(project);
    },
  );
});

// Every command is a round trip through the bridge; these are the two a
// person waits for on the start pages.
describe("round trips of the project store", () => {
  it("creates a project in at most 12 commands, in a new page run", async () => {
    h.newPageRun();
    h.reset();
    const project = await CreateProject("counted");
    expect(h.commands.length).toBeLessThanOrEqual(12);
    await DeleteProject(project);
  });

  it.each([1, 4])("lists %i projects in at most 4 + 3 commands each, in a new page run", async (count) => {
    const made = [];
    for (let i = 0; i < count; i++) made.push(await CreateProject(`listed ${i}`));
    h.newPageRun();
    h.reset();
    const listed = await ListProjects();
    expect(listed).toEqual(expect.arrayContaining(made.map((project) => project.name)));
    expect(h.commands.length).toBeLessThanOrEqual(4 + 3 * listed.length);
    for (const project of made) await DeleteProject(project);
  });
});
