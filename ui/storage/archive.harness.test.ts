// Project archives through the real host services: round trips of open
// projects, what other tools make of an archive, and hostile archives.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateRawSync, constants as zlibConstants } from "node:zlib";
import { buf as crc32 } from "crc-32";
import { unzipSync, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { ExportProject, ImportProject, getUniqueFileName, importProjectHelper, sweepLeftovers } from "./archive";
import { sql } from "./bridge";
import {
  CreateProject,
  DeleteProject,
  ListProjects,
  LoadProject,
  LoadProjectData,
  SaveFile,
  SaveProjectData,
  SaveProjectSetting,
} from "./index";
import { tableNames } from "./schema";
import { randomEdits } from "./testing/edits";
import { rawZip } from "./testing/rawZip";
import { lineText, useStorageHarness } from "./testing/harness";
import type { Project, ProjectData } from "./types";

const h = useStorageHarness();
const projectsDir = () => join(h.harness.dataDir, "user-projects");

async function dump(project: Project): Promise<Record<string, unknown[]>> {
  const out: Record<string, unknown[]> = {};
  for (const table of tableNames) out[table] = await sql.select(project.db!, `SELECT * FROM ${table} ORDER BY rowid`);
  return out;
}

function richData(): Omit<ProjectData, "project" | "projectName"> {
  let last: ProjectData | undefined;
  for (const step of randomEdits(7, 40, false)) last = step.data;
  return last!;
}

/** A project with records, a stored file and settings, left open. */
async function filledProject(name: string): Promise<Project> {
  const project = await CreateProject(name);
  await SaveProjectData({ project, projectName: name, ...richData() });
  await SaveFile(project, "img-1", "picture.png", [137, 80, 78, 71, 0, 255]);
  await SaveProjectSetting(project, "project-id", "0f8e2a4c-1111-4222-8333-444455556666");
  await SaveProjectSetting(project, "cloud-backup-id", "backup-9");
  return project;
}

function folderListing(): string[] {
  const out: string[] = [];
  const walk = (dir: string, prefix: string) => {
    if (!existsSync(dir)) return;
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      out.push(prefix + name);
      if (statSync(path).isDirectory()) walk(path, prefix + name + "/");
    }
  };
  walk(projectsDir(), "");
  return out;
}

function stagingListing(): string[] {
  const root = join(h.harness.dataDir, "import-staging");
  return existsSync(root) ? readdirSync(root) : [];
}

describe("export and import", () => {
  it("brings back every record of an open project after it was deleted, including changes still in the log", async () => {
    const project = await filledProject("roundtrip");
    const before = await dump(project);
    // The last saves are still only in the write-ahead log.
    expect(statSync(join(projectsDir(), "roundtrip", "roundtrip.db-wal")).size).toBeGreaterThan(0);

    const archive = await ExportProject(project);
    await DeleteProject(project);
    expect(await ListProjects()).not.toContain("roundtrip");

    await ImportProject("roundtrip", archive);
    const reopened = await LoadProject("roundtrip");
    expect(await dump(reopened)).toEqual(before);
    const data = await LoadProjectData(reopened);
    expect(data.cards.length).toBeGreaterThan(0);
    expect(data.layouts.some((layout) => layout.elements.length > 0)).toBe(true);
    expect(h.logs).toEqual([]);
    await DeleteProject(reopened);
  });

  it("keeps the open project's later edits when another program opens it after an export", async () => {
    const project = await filledProject("shared");
    const archive = await ExportProject(project);
    const db = join(projectsDir(), "shared", "shared.db");
    // The engine's own reading of its files gives their bytes as they stand.
    const entries = unzipSync(archive);
    expect(Object.keys(entries).sort()).toEqual(["shared/shared.db", "shared/shared.db-shm", "shared/shared.db-wal"]);
    expect(Buffer.from(entries["shared/shared.db"]!).equals(readFileSync(db))).toBe(true);
    expect(Buffer.from(entries["shared/shared.db-shm"]!).equals(readFileSync(db + "-shm"))).toBe(true);
    const inFile = (query: string) => execFileSync("sqlite3", [db, query], { encoding: "utf8" }).trim();
    // Another program looks into the project, as a backup tool would, and lets it go.
    expect(inFile("SELECT count(*) FROM Cards")).not.toBe("0");
    await SaveProjectSetting(project, "after-export", "kept");
    // What the next program, or the application's next start, finds in the files.
    expect(inFile("SELECT value FROM Settings WHERE name = 'after-export'")).toBe("kept");
    await DeleteProject(project);
  });

  it("imports an open project's archive under a new name, with the files renamed and every record", async () => {
    const project = await filledProject("source");
    const before = await dump(project);
    await ImportProject("copy", await ExportProject(project));
    // Checking the database on import lets the engine fold its log into the file and drop it.
    const lasting = (names: string[]) => names.filter((name) => !/-(wal|shm)$/.test(name)).sort();
    expect(lasting(readdirSync(join(projectsDir(), "copy")))).toEqual(
      lasting(readdirSync(join(projectsDir(), "source")).map((name) => name.replace("source", "copy"))),
    );
    const copy = await LoadProject("copy");
    expect(await dump(copy)).toEqual(before);
    await DeleteProject(copy);
    await DeleteProject(project);
  });

  it("writes an archive that unzip accepts, stored, named after the project, whose database is intact", async () => {
    const project = await filledProject("checked");
    const archive = await ExportProject(project);
    const dir = mkdtempSync(join(h.harness.home, "unzip-"));
    const file = join(dir, "checked.ombrelvistan");
    writeFileSync(file, archive);
    expect(execFileSync("unzip", ["-t", file], { encoding: "utf8" })).toContain("No errors detected");
    const listing = execFileSync("unzip", ["-v", file], { encoding: "utf8" });
    expect(listing).toMatch(/Stored.*checked\/checked\.db\n/);
    expect(listing).not.toContain("Defl");
    execFileSync("unzip", ["-q", file, "-d", dir]);
    const db = join(dir, "checked", "checked.db");
    expect(execFileSync("sqlite3", [db, "PRAGMA integrity_check"], { encoding: "utf8" }).trim()).toBe("ok");
    expect(
      execFileSync("sqlite3", [db, "SELECT value FROM Settings WHERE name = 'cloud-backup-id'"], {
        encoding: "utf8",
      }).trim(),
    ).toBe("backup-9");
    await DeleteProject(project);
  });

  it("puts the files of deeper folders directly into the new folder and makes no subfolders", async () => {
    const db = await ExportProject(await filledProject("deep"));
    const inner = Object.entries(unzipEntries(db)).find(([name]) => name === "deep/deep.db")![1];
    await ImportProject(
      "flat",
      zipSync({ "a/b/c/deep.db": inner, "a/notes/": {}, "x\\y\\readme.txt": new Uint8Array([65]) }, { level: 6 }),
    );
    expect(readdirSync(join(projectsDir(), "flat")).sort()).toEqual(["flat.db", "readme.txt"]);
    await LoadProject("flat").then(DeleteProject);
    await LoadProject("deep").then(DeleteProject);
  });

  it("refuses a name in use, changing nothing, and writes into a folder that holds no database", async () => {
    const project = await filledProject("taken");
    const archive = await ExportProject(project);
    const before = folderListing();
    h.reset();
    await expect(ImportProject("taken", archive)).rejects.toThrow("Project taken already exists can't import");
    expect(folderListing()).toEqual(before);
    expect(h.logs.map(lineText)).toEqual([expect.stringContaining("Error importing project")]);

    const stray = join(projectsDir(), "stray");
    mkdirSync(stray);
    writeFileSync(join(stray, "keep.txt"), "mine");
    // Left over from an earlier database of that name: it must not be read as part of the new one.
    writeFileSync(join(stray, "stray.db-wal"), Buffer.alloc(4096, 7));
    const onlyDatabase = zipSync({ "taken/taken.db": unzipEntries(archive)["taken/taken.db"]! });
    await ImportProject("stray", onlyDatabase);
    expect(readdirSync(stray).sort()).toEqual(["keep.txt", "stray.db"]);
    const imported = await LoadProject("stray");
    expect(await dump(imported)).toEqual(await dump(project));
    await DeleteProject(imported);
    await DeleteProject(project);
  });

  it("imports under a free numbered name when the name is in use", async () => {
    const archive = await ExportProject(await filledProject("dup"));
    await importProjectHelper({ projectName: "dup", data: archive });
    await importProjectHelper({ projectName: "dup", data: archive });
    expect((await ListProjects()).filter((name) => name.startsWith("dup")).sort()).toEqual([
      "dup",
      "dup (1)",
      "dup (2)",
    ]);
    for (const name of ["dup", "dup (1)", "dup (2)"]) await DeleteProject(await LoadProject(name));
  });

  it("never lists, exports or keeps what a killed write or import left behind", async () => {
    const project = await filledProject("tidy");
    const folder = join(projectsDir(), "tidy");
    // The file service writes beside its target first and renames over it; a kill leaves the first file.
    writeFileSync(join(folder, ".tidy.db.ov-Ab12Cd"), "half a database");
    writeFileSync(join(projectsDir(), ".tidy.ov-9zY8xW"), "half");
    mkdirSync(join(h.harness.dataDir, "import-staging", "left-over"), { recursive: true });
    writeFileSync(join(h.harness.dataDir, "import-staging", "left-over", "tidy.db"), "staged");

    expect(await ListProjects()).toEqual(expect.not.arrayContaining([expect.stringMatching(/ov-|left-over/)]));
    const entries = Object.keys(unzipEntries(await ExportProject(project)));
    expect(entries.filter((name) => name.includes(".ov-"))).toEqual([]);
    expect(entries).toContain("tidy/tidy.db");

    await sweepLeftovers();
    expect(readdirSync(folder).filter((name) => name.includes(".ov-"))).toEqual([]);
    expect(readdirSync(projectsDir()).filter((name) => name.includes(".ov-"))).toEqual([]);
    expect(stagingListing()).toEqual([]);
    await DeleteProject(project);
  });

  it("refuses to export a project that does not exist", async () => {
    await expect(ExportProject({ name: "ghost" })).rejects.toThrow("Project to be exported doesn't exist");
    expect(h.logs.map(lineText)).toEqual([expect.stringContaining("Error exporting project")]);
  });
});

function flipped(bytes: Uint8Array, at: number): Uint8Array {
  const copy = bytes.slice();
  copy[at] = copy[at]! ^ 0xff;
  return copy;
}

function unzipEntries(archive: Uint8Array): Record<string, Uint8Array> {
  const out: Record<string, Uint8Array> = {};
  const dir = mkdtempSync(join(h.harness.home, "peek-"));
  writeFileSync(join(dir, "a.zip"), archive);
  execFileSync("unzip", ["-q", join(dir, "a.zip"), "-d", join(dir, "out")]);
  const walk = (path: string, prefix: string) => {
    for (const name of readdirSync(path)) {
      const full = join(path, name);
      if (statSync(full).isDirectory()) walk(full, prefix + name + "/");
      else out[prefix + name] = new Uint8Array(readFileSync(full));
    }
  };
  walk(join(dir, "out"), "");
  return out;
}

// About 1 MiB of deflate stream per GiB of zeros: one flushed block that
// inflates to 1 MiB, repeated, then an empty final block.
function zeroBomb(gibibytes: number): Uint8Array {
  const block = deflateRawSync(Buffer.alloc(1024 * 1024), { finishFlush: zlibConstants.Z_FULL_FLUSH });
  return new Uint8Array(Buffer.concat([...Array<Buffer>(gibibytes * 1024).fill(block), Buffer.from([0x03, 0x00])]));
}

describe("hostile archives", () => {
  let good: Uint8Array;
  const db = () => unzipEntries(good)["keeper/keeper.db"]!;

  it("are refused before anything is written and lose nothing", async () => {
    const keeper = await filledProject("keeper");
    good = await ExportProject(keeper);
    const kept = await dump(keeper);
    const victimDb = () => ({ name: "victim/victim.db", data: db() });
    const bomb = zeroBomb(1);
    const cases: Array<[string, Uint8Array, RegExp]> = [
      [
        "an entry climbing out of the folder",
        rawZip([victimDb(), { name: "../../../outside.txt", data: new Uint8Array([1]) }]),
        /outside/,
      ],
      ["an absolute entry", rawZip([victimDb(), { name: "/tmp/outside.db", data: db() }]), /outside/],
      [
        "two entries with one target",
        zipSync({ "victim/victim.db": db(), "other/victim.db": db() }, { level: 0 }),
        /both/,
      ],
      ["one name twice", rawZip([victimDb(), victimDb()]), /both/],
      ["no database entry", zipSync({ "victim/notes.txt": new Uint8Array([1, 2]) }), /no project database/],
      ["a database that is a folder", zipSync({ "victim/victim.db/": {} }), /no project database/],
      ["an empty name", rawZip([victimDb(), { name: "", data: new Uint8Array([1]) }]), /no usable file name/],
      [
        "a name ending in ..",
        rawZip([victimDb(), { name: "victim\\..", data: new Uint8Array([1]) }]),
        /no usable file name|outside/,
      ],
      [
        "a deflate bomb",
        rawZip([
          victimDb(),
          ...[1, 2, 3].map((n) => ({
            name: `victim/zeros${n}`,
            data: bomb,
            method: 8 as const,
            size: 1024 ** 3 - 1,
            crc: 0,
          })),
        ]),
        /more than 2 GiB/,
      ],
      [
        "too many entries",
        zipSync(
          Object.fromEntries([
            ["victim/victim.db", db()],
            ...Array.from({ length: 10_000 }, (_, i) => [`victim/f${i}`, new Uint8Array(0)]),
          ]),
        ),
        /more than 10000 entries/,
      ],
      [
        "an entry shorter than it claims",
        rawZip([{ name: "victim/victim.db", data: db(), size: db().length + 100 }]),
        /damaged/,
      ],
      [
        "a changed byte",
        rawZip([{ name: "victim/victim.db", data: flipped(db(), 5000), crc: crc32(db()) >>> 0 }]),
        /"victim\/victim.db" is damaged: its CRC-32 does not match/,
      ],
      [
        "a changed byte in a packed entry",
        rawZip([
          victimDb(),
          {
            name: "victim/victim.db-wal",
            data: deflateRawSync(flipped(db(), 100)),
            method: 8,
            size: db().length,
            crc: crc32(db()) >>> 0,
          },
        ]),
        /"victim\/victim.db-wal" is damaged: its CRC-32 does not match/,
      ],
      [
        "a database entry that is text",
        rawZip([{ name: "victim/victim.db", data: new TextEncoder().encode("no database here") }]),
        /"victim\/victim.db" is not a project database/,
      ],
      [
        "a database entry with a database's first bytes only",
        rawZip([
          {
            name: "victim/victim.db",
            data: new Uint8Array([...new TextEncoder().encode("SQLite format 3\0"), ...new Uint8Array(8192).fill(9)]),
          },
        ]),
        /"victim\/victim.db" is (not a project database|a damaged database)/,
      ],
      [
        "an entry over the size cap",
        rawZip([
          victimDb(),
          {
            name: "victim/huge.png",
            data: deflateRawSync(Buffer.alloc(1 << 20)),
            method: 8,
            size: 1024 ** 3 + 1,
            crc: 0,
          },
        ]),
        /"victim\/huge.png" unpacks to 1024 MiB, more than the 1024 MiB an entry may hold/,
      ],
      [
        "an entry packed far tighter than any project",
        rawZip([victimDb(), { name: "victim/victim.db-wal", data: bomb, method: 8, size: 1024 ** 3 - 1, crc: 0 }]),
        /"victim\/victim.db-wal" unpacks to \d+ times its packed size, more than any project does/,
      ],
      ["bytes that are no archive", new Uint8Array(4096).fill(42), /not a readable project archive/],
    ];
    for (const [what, archive, message] of cases) {
      const before = folderListing();
      h.reset();
      await expect(ImportProject("victim", archive), what).rejects.toThrow(message);
      expect(folderListing(), what).toEqual(before);
      expect(stagingListing(), what).toEqual([]);
      expect(existsSync(join(h.harness.home, "..", "outside.txt")), what).toBe(false);
      expect(h.logs.map(lineText), what).toEqual([expect.stringContaining("Error importing project")]);
    }
    expect(await dump(keeper)).toEqual(kept);
    expect(await ListProjects()).not.toContain("victim");
  });

  it("removes the folder it made when a write fails", async () => {
    const archive = rawZip([
      { name: "victim/victim.db", data: db() },
      { name: "victim/" + "x".repeat(300), data: new Uint8Array([1]) },
    ]);
    await expect(ImportProject("victim", archive)).rejects.toBeDefined();
    expect(existsSync(join(projectsDir(), "victim"))).toBe(false);
  });

  it("refuses a name that is not one path component before reading the archive", async () => {
    for (const name of ["a/b", "..", ""]) {
      await expect(ImportProject(name, good)).rejects.toThrow(/Invalid project name/);
    }
    expect(existsSync(join(projectsDir(), "a"))).toBe(false);
  });
});

describe("getUniqueFileName", () => {
  it.each([
    [[], "name", "name"],
    [["name"], "name", "name (1)"],
    [["name", "name (1)"], "name", "name (2)"],
    [["a.b"], "a.b", "a (1).b"],
    [["a.b.c"], "a.b.c", "a.b (1).c"],
    [["end."], "end.", "end. (1)"],
    [["Name"], "name", "name"],
    [["x", "x (1)", "x (3)"], "x", "x (2)"],
  ])("in use %j, %s gives %s", (used, name, expected) => {
    expect(getUniqueFileName(used, name)).toBe(expected);
  });
});
