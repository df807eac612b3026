// Row statements, loaders, files and settings against real SQLite.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sql } from "./bridge";
import * as storage from "./index";
import { lineText, useStorageHarness } from "./testing/harness";
import type { Card, Category, LayoutElement, Project } from "./types";

const h = useStorageHarness();
let project: Project;
let closed: Project;

beforeAll(async () => {
  project = await storage.CreateProject("rows");
  closed = await storage.CreateProject("rows closed");
  await storage.CloseProject(closed);
  h.reset();
});
afterAll(async () => {
  await storage.DeleteProject(project);
  await storage.DeleteProject(await storage.LoadProject("rows closed"));
});

const rowsOf = (query: string) => sql.select(project.db!, query);
const category = (id: string, extra: Partial<Category> = {}): Category => ({
  id,
  name: id,
  abstract: false,
  fields: [],
  choices: {},
  ...extra,
});
const card = (id: string, categoryId: string): Card => ({ id, categoryId, name: id, properties: [] });
const element = (id: string, extra: Partial<LayoutElement> = {}): LayoutElement =>
  ({
    id,
    type: "color",
    static: true,
    staticValue: "red",
    angle: 0,
    pos: { x: 1, y: 2, width: 3, height: 4 },
    locked: false,
    inherited: false,
    overwritten: false,
    ...extra,
  }) as LayoutElement;

describe("row statements", () => {
  const calls: [string, (p: Project) => Promise<unknown>][] = [
    ["InsertCard", (p) => storage.InsertCard(p, card("k", "c"))],
    ["InsertFieldValue", (p) => storage.InsertFieldValue(p, "k", { name: "a", type: "text", value: "v" })],
    ["InsertCategory", (p) => storage.InsertCategory(p, category("c"))],
    ["InsertField", (p) => storage.InsertField(p, "c", "text", "a")],
    ["InsertElement", (p) => storage.InsertElement(p, "l", element("e"), 0)],
    ["InsertFile", (p) => storage.InsertFile(p, "f", "f", [1])],
    ["InsertSetting", (p) => storage.InsertSetting(p, "s", "v")],
    ["QueryCards", (p) => storage.QueryCards(p)],
    ["QueryElement", (p) => storage.QueryElement(p, "e", "l")],
    ["QuerySettings", (p) => storage.QuerySettings(p)],
    ["UpdateCard", (p) => storage.UpdateCard(p, card("k", "c"))],
    ["UpdateElement", (p) => storage.UpdateElement(p, "l", element("e"), 0)],
    ["UpdateSetting", (p) => storage.UpdateSetting(p, "s", "v")],
    ["DeleteCard", (p) => storage.DeleteCard(p, "k")],
    ["DeleteElement", (p) => storage.DeleteElement(p, "e", "l")],
    ["DeleteSetting", (p) => storage.DeleteSetting(p, "s")],
  ];
  it.each(calls)("%s fails on a closed handle, silently and before sending anything", async (_name, call) => {
    await expect(call(closed)).rejects.toThrow("Database hasn't been loaded");
    expect(h.logs).toEqual([]);
    expect(h.commands).toEqual([]);
  });

  it("logs and raises the engine's error for a second card of one id", async () => {
    await storage.InsertCategory(project, category("c1"));
    await storage.InsertCard(project, card("k1", "c1"));
    await expect(storage.InsertCard(project, card("k1", "c1"))).rejects.toThrow(
      "error returned from database: (code: 1555) UNIQUE constraint failed: Cards.id",
    );
    expect(h.logs).toEqual([["Failed to insert card into database"]]);
  });

  it("updates nothing, without failing, for an id that is not stored", async () => {
    await expect(storage.UpdateCard(project, card("nobody", "c1"))).resolves.toBeUndefined();
    expect(await storage.QueryCard(project, "nobody")).toEqual([]);
  });

  it("fills only the value columns of a value's type, and writes no row for an unknown type", async () => {
    await storage.InsertFieldValue(project, "k1", { name: "n", type: "number", value: 2.5 });
    await storage.InsertFieldValue(project, "k1", { name: "b", type: "border" as "text" });
    await storage.UpdateFieldValue(project, "k1", { name: "n", type: "text", value: "t" });
    const rows = await storage.QueryFieldValues(project, "k1");
    expect(rows.map(({ id: _id, ...rest }) => rest)).toEqual([
      {
        cardId: "k1",
        name: "n",
        type: "text",
        textValue: "t",
        imageId: null,
        imageFilename: null,
        colorValue: null,
        numberValue: null,
        chosen: null,
      },
    ]);
  });

  it("keeps a static image in its image columns and no static value", async () => {
    await storage.InsertLayout(project, {
      id: "l1",
      width: 1,
      height: 1,
      margin: 0,
      cornerRoundness: 0,
      bgColor: "#fff",
      elements: [],
    });
    await storage.InsertElement(
      project,
      "l1",
      element("img", { type: "image", staticValue: { id: "f", fileName: "pic.png" } } as Partial<LayoutElement>),
      0,
    );
    const [row] = await storage.QueryElement(project, "img", "l1");
    expect([row.staticValue, row.imageId, row.imageFileName, row.static, row.fieldName]).toEqual([
      null,
      "f",
      "pic.png",
      1,
      null,
    ]);
  });

  it.each([
    [359.5, undefined],
    [0, undefined],
    [360, "error returned from database: (code: 275) CHECK constraint failed: angle >= 0.0 AND angle < 360.0"],
    [-0.5, "error returned from database: (code: 275) CHECK constraint failed: angle >= 0.0 AND angle < 360.0"],
  ])("an element at angle %f: %s", async (angle, error) => {
    const write = storage.InsertElement(project, "l1", element(`a${angle}`, { angle }), 1);
    if (error) {
      await expect(write).rejects.toThrow(error);
      expect(h.logs).toEqual([["Failed to insert layout element into database"]]);
    } else await expect(write).resolves.toBeUndefined();
  });

  it("refuses a field of type border", async () => {
    await expect(storage.InsertField(project, "c1", "border", "f")).rejects.toThrow(
      /\(code: 275\) CHECK constraint failed/,
    );
  });

  it("deletes a category's fields, cards and values with it, and a layout's elements", async () => {
    await storage.InsertCategory(project, category("gone"));
    await storage.InsertCategory(project, category("kid", { parentCategoryId: "gone" }));
    await storage.InsertField(project, "gone", "text", "f");
    await storage.InsertCard(project, card("gk", "gone"));
    await storage.InsertFieldValue(project, "gk", { name: "f", type: "text", value: "v" });
    await storage.DeleteCategory(project, "gone");
    expect(await storage.QueryFields(project, "gone")).toEqual([]);
    expect(await storage.QueryCard(project, "gk")).toEqual([]);
    expect(await storage.QueryFieldValues(project, "gk")).toEqual([]);
    expect(await storage.QueryCategory(project, "kid")).toHaveLength(1);
    await storage.DeleteLayout(project, "l1");
    expect(await storage.QueryElements(project, "l1")).toEqual([]);
  });
});

describe("loading", () => {
  it.each([
    [0, false],
    [null, false],
    ["false", false],
    ["true", false],
    [1, true],
  ])("reads abstract %s as %s", async (stored, expected) => {
    await sql.execute(project.db!, "INSERT OR REPLACE INTO Categories (id, name, abstract) VALUES ('flag', 'f', $1)", [
      stored,
    ]);
    expect((await storage.LoadCategory(project, "flag"))?.abstract).toBe(expected);
  });

  it("gives an empty map for NULL choices in the whole load and none from the single load", async () => {
    await sql.execute(project.db!, "INSERT INTO Categories (id, name) VALUES ('nochoices', 'n')");
    expect((await storage.LoadCategory(project, "nochoices"))?.choices).toBeUndefined();
    const all = await storage.LoadProjectData(project);
    expect(all.categories.find((c) => c.id === "nochoices")?.choices).toEqual({});
  });

  it("reads a NULL choice as the empty text", async () => {
    await storage.InsertFieldValue(project, "k1", { name: "pick", type: "choice" } as never);
    expect((await storage.LoadCard(project, "k1"))?.properties.find((v) => v.name === "pick")).toEqual({
      name: "pick",
      type: "choice",
      chosen: "",
    });
  });

  it("returns none for ids that are not stored, without a console line", async () => {
    expect(await storage.LoadCard(project, "none")).toBeUndefined();
    expect(await storage.LoadCategory(project, "none")).toBeUndefined();
    expect(await storage.LoadLayout(project, "none")).toBeUndefined();
    expect(await storage.LoadFile(project, "none")).toBeUndefined();
    expect(h.logs).toEqual([]);
  });

  it("orders elements by layer, keeping row order for equal layers, without holes", async () => {
    await storage.InsertLayout(project, {
      id: "order",
      width: 1,
      height: 1,
      margin: 0,
      cornerRoundness: 0,
      bgColor: "#fff",
      elements: [],
    });
    for (const [id, layer] of [
      ["c", 5],
      ["a", 0],
      ["b2", 2],
      ["b1", 2],
      ["x", 1],
    ] as const) {
      await storage.InsertElement(project, "order", element(id), layer);
    }
    await sql.execute(
      project.db!,
      "INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height) VALUES ('skipped', 'order', 3, 'choice', 0, 0, 0, 1, 1)",
    );
    expect((await storage.LoadElements(project, "order")).map((e) => e.id)).toEqual(["a", "x", "b2", "b1", "c"]);
  });

  it("refuses a static element row with a field name, with a line from every loader on the way out", async () => {
    await sql.execute(
      project.db!,
      "INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, fieldName) VALUES ('bad', 'order', 9, 'text', 0, 0, 0, 1, 1, 1, 'f')",
    );
    await expect(storage.LoadProjectData(project)).rejects.toThrow("Static element had fieldName defined");
    expect(h.logs.map(lineText)).toEqual([
      "Error loading elements",
      "Error loading layouts",
      "Error loading project data: Static element had fieldName defined",
    ]);
    await storage.DeleteElement(project, "bad", "order");
  });

  it("raises a loop in a parent chain naming its ids", async () => {
    await sql.execute(
      project.db!,
      "INSERT INTO Categories (id, name, parentCategoryId) VALUES ('loop1', 'a', 'loop2'), ('loop2', 'b', 'loop1')",
    );
    await expect(storage.LoadCategory(project, "loop1")).rejects.toThrow(
      "Parent category chain loops: loop1 -> loop2 -> loop1",
    );
    expect(h.logs.map(lineText)).toEqual(["Error loading category:  loop2", "Error loading category:  loop1"]);
  });
});

describe("files", () => {
  it.each([
    [[], "[]"],
    [[137, 80, 78, 71], "[137,80,78,71]"],
    [[0, 9, 10, 99, 100, 255], "[0,9,10,99,100,255]"],
  ])("stores %j as the text %s and reads it back", async (bytes, text) => {
    await storage.SaveFile(project, "bytes", "b.png", new Uint8Array(bytes));
    const [row] = await rowsOf("SELECT data, typeof(data) AS kind FROM Files WHERE id = 'bytes'");
    expect(row).toEqual({ data: text, kind: "text" });
    expect(await storage.LoadFile(project, "bytes")).toEqual(bytes);
  });

  it("stores a photo's bytes as the text of their values, on insert and on update", async () => {
    let state = 1;
    const photo = Uint8Array.from({ length: 3_000_001 }, () => (state = (state * 1103515245 + 12345) >>> 0) >>> 24);
    for (const bytes of [photo, photo.subarray(1, 1_000_001)]) {
      await storage.SaveFile(project, "photo", "photo.jpg", bytes);
      const [row] = await rowsOf("SELECT name, data FROM Files WHERE id = 'photo'");
      expect(row.name).toBe("photo.jpg");
      expect(row.data === JSON.stringify(Array.from(bytes))).toBe(true);
    }
    await storage.UpdateFile(project, "photo", "small.jpg", photo.subarray(0, 3));
    expect(await rowsOf("SELECT name, data FROM Files WHERE id = 'photo'")).toEqual([
      { name: "small.jpg", data: JSON.stringify(Array.from(photo.subarray(0, 3))) },
    ]);
    await storage.RemoveFile(project, "photo");
  });

  // The schema does not stop another program from storing a file's bytes as a BLOB.
  it("reads a file that a project made elsewhere holds as a BLOB", async () => {
    await sql.execute(project.db!, "INSERT INTO Files (id, name, data) VALUES ('blob', 'b.png', x'89504e4700ff')");
    expect(await storage.LoadFileBytes(project, "blob")).toEqual(new Uint8Array([137, 80, 78, 71, 0, 255]));
    expect(await storage.LoadFile(project, "blob")).toEqual([137, 80, 78, 71, 0, 255]);
    await storage.RemoveFile(project, "blob");
  });

  it("names a file it cannot read, one past the host's bound, and reads the others on", async () => {
    const elsewhere = await storage.CreateProject("rows elsewhere");
    try {
      // A view in place of the table: zeros of any size, which the engine makes only when read.
      for (const statement of [
        "DROP TABLE Files",
        "CREATE TABLE Sizes (id TEXT, size INTEGER)",
        "INSERT INTO Sizes VALUES ('huge', 600000000), ('small', 3)",
        "CREATE VIEW Files AS SELECT id, id || '.png' AS name, zeroblob(size) AS data FROM Sizes",
      ])
        await sql.execute(elsewhere.db!, statement);
      h.reset();
      const refusal = 'Stored file huge cannot be read: the value of column "data" in row 1 takes more than 512 MiB';
      await expect(storage.LoadFileBytes(elsewhere, "huge")).rejects.toThrow(refusal);
      expect(h.logs.map(lineText)).toEqual(["Error loading file:  huge"]);
      expect(await storage.LoadFileBytes(elsewhere, "small")).toEqual(new Uint8Array(3));
    } finally {
      await storage.DeleteProject(elsewhere);
    }
  });

  it("replaces a stored file, lists entries in row order, and refuses to remove a missing one", async () => {
    await storage.SaveFile(project, "one", "1.png", [1]);
    await storage.SaveFile(project, "bytes", "renamed.png", [9]);
    expect(await storage.ListFiles(project)).toEqual([
      { fileId: "bytes", fileName: "renamed.png" },
      { fileId: "one", fileName: "1.png" },
    ]);
    await storage.RemoveFile(project, "one");
    await expect(storage.RemoveFile(project, "one")).rejects.toThrow("Attempted to remove a file that doesn't exist");
  });
});

describe("settings", () => {
  it("stores an empty text, updates in place and refuses to remove what is not stored", async () => {
    await storage.SaveProjectSetting(project, "first", "");
    await storage.SaveProjectSetting(project, "second", "2");
    await storage.SaveProjectSetting(project, "first", "again");
    expect(await storage.ListProjectSettings(project)).toEqual(["first", "second"]);
    expect(await storage.GetProjectSetting(project, "first")).toBe("again");
    await expect(storage.RemoveProjectSetting(project, "third")).rejects.toThrow(
      "Attempted to remove a setting that doesn't exist",
    );
    expect(await storage.ListProjectSettings(project)).toEqual(["first", "second"]);
  });

  it("logs its line first on a closed handle", async () => {
    await expect(storage.SaveProjectSetting(closed, "a", "b")).rejects.toThrow("Database hasn't been loaded");
    await expect(storage.GetProjectSetting(closed, "a")).rejects.toThrow("Database hasn't been loaded");
    await expect(storage.ListProjectSettings(closed)).rejects.toThrow("Database hasn't been loaded");
    expect(h.logs.map(lineText)).toEqual([
      "Error saving setting: a : b",
      "Error getting setting: a",
      "Error listing project settings",
    ]);
  });
});
