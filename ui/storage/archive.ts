// A project as one file: a ZIP of its folder. Exports wait their turn in the
// project's queue so no save writes during the copy; imports check the whole
// archive before the first byte is written, unpack into a staging folder and
// move it into place only once its database has been checked.
import { v4 as uuidv4 } from "uuid";

import { FILE_PIECE, files, paths, sql } from "./bridge";
import { asError, logFailure } from "./log";
import { GetProjectDirectory, ListProjects, ProjectExists, checkProjectName } from "./projectStore";
import { enqueue } from "./queue";
import { forgetStoredState } from "./save";
import { GetProjectSetting, removeProjectSettingNow, saveProjectSettingNow } from "./settings";
import type { Project } from "./types";
import { DamagedEntryError, readZipDirectory, streamEntry, type ZipEntry } from "./zipReader";
import { zipStored, type ZipSource } from "./zipWriter";

export const MAX_ARCHIVE_ENTRIES = 10_000;
export const MAX_ARCHIVE_BYTES = 2 * 1024 ** 3;

// Export.

// The files the engine may hold locks on while the project is open: read
// beside it in the host, the locks would go, and with them the edits made next.
const lockedByEngine = (name: string) => name.endsWith(".db") || name.endsWith(".db-shm");

async function gatherFiles(sources: ZipSource[], folder: string, prefix: string): Promise<void> {
  for (const item of await files.readDir(folder)) {
    // A write the host never finished is no part of the project.
    if (!item.isDirectory && isWriteLeftover(item.name)) continue;
    const name = prefix + "/" + item.name;
    const fullPath = await paths.join(folder, item.name);
    if (item.isDirectory) {
      sources.push({ name: name + "/" });
      await gatherFiles(sources, fullPath, name);
    } else {
      const data = lockedByEngine(item.name) ? await sql.readFile(fullPath) : await files.read(fullPath);
      sources.push({ name, data });
    }
  }
}

/** The archive of a project that its queue has come round to. */
export async function exportProjectNow(project: Project): Promise<Uint8Array> {
  try {
    if (!(await ProjectExists(project.name))) throw new Error("Project to be exported doesn't exist");
    // With everything moved from the write-ahead log into the database file,
    // the copy is one moment of the project, whichever files it holds.
    if (project.db) await sql.select(project.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    const sources: ZipSource[] = [];
    await gatherFiles(sources, await GetProjectDirectory(project), project.name);
    return zipStored(sources);
  } catch (error) {
    logFailure("Error exporting project", error);
    throw error;
  }
}

/** The project's archive, made after every write asked for before it. */
export function ExportProject(project: Project): Promise<Uint8Array> {
  return enqueue(project.name, () => exportProjectNow(project));
}

/**
 * The project's archive without one of its settings. The setting is taken
 * out, the archive made and the setting put back in one turn of the project's
 * queue, so no save, backup or export ever sees the project without it.
 */
export function ExportProjectWithout(project: Project, setting: string): Promise<Uint8Array> {
  return enqueue(project.name, async () => {
    const value = await GetProjectSetting(project, setting);
    if (value !== undefined) await removeProjectSettingNow(project, setting);
    try {
      return await exportProjectNow(project);
    } finally {
      if (value !== undefined) await saveProjectSettingNow(project, setting, value);
    }
  });
}

// Import.

/** The most bytes one entry may unpack to. */
export const MAX_ENTRY_BYTES = 1024 ** 3;
/**
 * How many times its packed size an entry may unpack to. Project files pack
 * far less tightly; a deflate stream of nothing but repeats reaches about 1000.
 * Small entries (the engine's mostly empty "-shm" index) may pack tighter.
 */
export const MAX_PACKING_RATIO = 500;
const RATIO_CHECKED_FROM = 1024 * 1024;

/**
 * One entry of an archive and the file name it lands under. A folder entry
 * names no file of its own: every file lands directly in the project folder,
 * so a folder entry only asks for that folder.
 */
export interface ArchivePlanEntry {
  entryName: string;
  folder: boolean;
  target: string;
  entry: ZipEntry;
}

function isFolderEntry(entryName: string): boolean {
  return entryName.endsWith("/");
}

/**
 * The file name an entry lands under: its last segment (both slashes end a
 * segment), with a database file's stem replaced by the project's name.
 */
export function targetName(entryName: string, projectName: string): string {
  const segments = entryName.split(/[/\\]/);
  const last = segments[segments.length - 1] ?? "";
  if (!last.includes(".db")) return last;
  const dot = last.lastIndexOf(".");
  return dot > 0 ? projectName + last.slice(dot) : last;
}

function describe(entryName: string): string {
  return JSON.stringify(entryName);
}

const mib = (bytes: number) => `${Math.round(bytes / 1024 ** 2)} MiB`;

/**
 * Reads the archive's directory and decides where every entry lands, refusing
 * anything that could not be unpacked as one sound project folder.
 */
export function planImport(bytes: Uint8Array, projectName: string): ArchivePlanEntry[] {
  let entries: ZipEntry[];
  try {
    entries = readZipDirectory(bytes);
  } catch (error) {
    throw new Error("The file is not a readable project archive: " + asError(error).message, { cause: error });
  }
  if (entries.length > MAX_ARCHIVE_ENTRIES) {
    throw new Error(`The archive holds more than ${MAX_ARCHIVE_ENTRIES} entries`);
  }
  if (entries.reduce((sum, entry) => sum + entry.size, 0) > MAX_ARCHIVE_BYTES) {
    throw new Error("The archive unpacks to more than 2 GiB");
  }

  const plan: ArchivePlanEntry[] = [];
  const byTarget = new Map<string, string>();
  for (const entry of entries) {
    const { name } = entry;
    if (entry.compression !== 0 && entry.compression !== 8) {
      throw new Error(`Archive entry ${describe(name)} uses an unsupported compression method (${entry.compression})`);
    }
    if (entry.encrypted) throw new Error(`Archive entry ${describe(name)} is encrypted`);
    // Only last segments are used, so nothing could land outside; an archive
    // that names such a place is not one this application wrote.
    if (/^[/\\]|^[A-Za-z]:/.test(name) || name.split(/[/\\]/).includes("..")) {
      throw new Error(`Archive entry ${describe(name)} points outside the project folder`);
    }
    if (entry.size > MAX_ENTRY_BYTES) {
      throw new Error(
        `Archive entry ${describe(name)} unpacks to ${mib(entry.size)}, more than the ${mib(MAX_ENTRY_BYTES)} an entry may hold`,
      );
    }
    if (entry.size >= RATIO_CHECKED_FROM && entry.size > MAX_PACKING_RATIO * entry.compressedSize) {
      const ratio = Math.round(entry.size / Math.max(entry.compressedSize, 1));
      throw new Error(
        `Archive entry ${describe(name)} unpacks to ${ratio} times its packed size, more than any project does`,
      );
    }
    const folder = isFolderEntry(name);
    const target = folder ? "" : targetName(name, projectName);
    if (folder) {
      plan.push({ entryName: name, folder, target, entry });
      continue;
    }
    if (target === "" || target === "." || target === ".." || target.includes("\0")) {
      throw new Error(`Archive entry ${describe(name)} has no usable file name`);
    }
    const earlier = byTarget.get(target);
    if (earlier !== undefined) {
      throw new Error(
        `Archive entries ${describe(earlier)} and ${describe(name)} would both be unpacked as ${describe(target)}`,
      );
    }
    byTarget.set(target, name);
    plan.push({ entryName: name, folder, target, entry });
  }
  if (!plan.some((entry) => !entry.folder && entry.target === projectName + ".db")) {
    throw new Error("The archive holds no project database");
  }
  return plan;
}

const SQLITE_HEADER = new TextEncoder().encode("SQLite format 3\0");

async function unpackEntry(
  bytes: Uint8Array,
  planned: ArchivePlanEntry,
  sink: (piece: Uint8Array) => Promise<void>,
  crcChecked = false,
): Promise<void> {
  try {
    await streamEntry(bytes, planned.entry, sink, { crcChecked });
  } catch (error) {
    if (error instanceof DamagedEntryError) {
      throw new Error(`Archive entry ${describe(planned.entryName)} is damaged: ${error.message}`, { cause: error });
    }
    throw error;
  }
}

/**
 * Unpacks every entry once without keeping anything, so a damaged entry is
 * found before the first byte is written, and checks that the database entry
 * at least begins as a database file.
 */
async function verifyEntries(bytes: Uint8Array, plan: ArchivePlanEntry[], databaseName: string): Promise<void> {
  for (const planned of plan) {
    if (planned.folder) continue;
    let head: Uint8Array | undefined;
    await unpackEntry(bytes, planned, async (piece) => {
      head ??= piece.slice(0, SQLITE_HEADER.length);
    });
    // An empty file is an empty database to the engine.
    if (planned.target === databaseName && planned.entry.size > 0) {
      if (!head || head.length < SQLITE_HEADER.length || SQLITE_HEADER.some((byte, i) => head![i] !== byte)) {
        throw new Error(`Archive entry ${describe(planned.entryName)} is not a project database`);
      }
    }
  }
}

// Files the engine keeps beside a database: left over from an earlier folder
// of this name they would be read as part of the new database.
const engineSuffixes = ["-wal", "-shm", "-journal"];

/** The name of a temporary file the file service writes before renaming it over its target. */
export function isWriteLeftover(name: string): boolean {
  return /^\..+\.ov-[A-Za-z0-9]{6}$/.test(name);
}

/** Where imports unpack: beside the projects folder, so nothing there is ever taken for a project. */
async function stagingRoot(): Promise<string> {
  return paths.join(await paths.appDataDir(), "import-staging");
}

// Staging folders of imports running now; everything else in the staging root is left over.
const staging = new Set<string>();

/**
 * Removes what a killed import or a killed write left behind: staging folders
 * of imports not running now, and the file service's temporary files in the
 * projects folder and in each project's folder.
 */
export async function sweepLeftovers(): Promise<void> {
  // A folder that goes away meanwhile (a project deleted in its own queue) has nothing left to sweep.
  const sweep = async (path: string, work: () => Promise<void>) => {
    try {
      await work();
    } catch (error) {
      if (await files.exists(path).catch(() => true))
        logFailure("Failed to remove files left by an interrupted import", error);
    }
  };
  const root = await stagingRoot();
  await sweep(root, async () => {
    if (!(await files.exists(root))) return;
    for (const item of await files.readDir(root)) {
      const path = await paths.join(root, item.name);
      if (!staging.has(path)) await sweep(path, () => files.removeAll(path));
    }
  });
  const projects = await GetProjectDirectory();
  await sweep(projects, async () => {
    if (!(await files.exists(projects))) return;
    for (const item of await files.readDir(projects)) {
      const path = await paths.join(projects, item.name);
      if (!item.isDirectory) {
        if (isWriteLeftover(item.name)) await sweep(path, () => files.remove(path));
        continue;
      }
      await sweep(path, async () => {
        for (const inner of await files.readDir(path)) {
          if (inner.isDirectory || !isWriteLeftover(inner.name)) continue;
          const leftover = await paths.join(path, inner.name);
          // Each file on its own: one gone since the folder was read (its write renamed it) is swept.
          await sweep(leftover, () => files.remove(leftover));
        }
      });
    }
  });
}

// Only the engine's own refusals speak of the archive; any other failure is the host's.
const ENGINE_ERROR = "error returned from database: ";

/** Opens the staged database through the engine and has it check every page. */
async function checkDatabase(path: string, entryName: string): Promise<void> {
  let db: string;
  try {
    db = await sql.open("sqlite:" + path);
  } catch (error) {
    const text = asError(error).message;
    if (!text.startsWith(ENGINE_ERROR)) throw error;
    throw new Error(`Archive entry ${describe(entryName)} is not a project database: ${text}`, { cause: error });
  }
  try {
    let verdict: string;
    try {
      const rows = await sql.select(db, "PRAGMA quick_check");
      verdict = rows.map((row) => String(row["quick_check"])).join("; ");
    } catch (error) {
      const text = asError(error).message;
      if (!text.startsWith(ENGINE_ERROR)) throw error;
      verdict = text;
    }
    if (verdict !== "ok") throw new Error(`Archive entry ${describe(entryName)} is a damaged database: ${verdict}`);
  } finally {
    await sql.close(db).catch((error: unknown) => logFailure("Failed to close a checked database", error));
  }
}

async function importProjectNow(name: string, bytes: Uint8Array): Promise<void> {
  if (await ProjectExists(name)) throw new Error("Project " + name + " already exists can't import");
  const plan = planImport(bytes, name);
  const databaseName = name + ".db";
  await verifyEntries(bytes, plan, databaseName);
  await sweepLeftovers();

  // Everything is unpacked into a folder of its own and only moved into the
  // projects folder once complete and checked, so a killed import leaves no
  // project or the whole one.
  const stage = await paths.join(await stagingRoot(), uuidv4());
  staging.add(stage);
  const folder = await GetProjectDirectory({ name });
  const moved: string[] = [];
  try {
    await files.mkdirAll(stage);
    // Every entry's CRC-32 was checked over these same bytes before anything was written.
    for (const planned of plan) {
      if (planned.folder) continue;
      const target = await paths.join(stage, planned.target);
      if (planned.entry.size <= FILE_PIECE) {
        await unpackEntry(bytes, planned, (piece) => files.append(target, piece), true);
        continue;
      }
      // A large entry crosses in parts side by side, put in place once whole and checked.
      await files.writeInParts(target, planned.entry.size, async (put) => {
        let at = 0;
        await unpackEntry(
          bytes,
          planned,
          async (piece) => {
            await put(at, piece);
            at += piece.length;
          },
          true,
        );
      });
    }
    const database = plan.find((planned) => !planned.folder && planned.target === databaseName)!;
    await checkDatabase(await paths.join(stage, databaseName), database.entryName);

    if (!(await files.exists(folder))) {
      await files.mkdirAll(await GetProjectDirectory());
      await files.rename(stage, folder);
      return;
    }
    // A folder without a database is written into: the files go in one by
    // one, the database last, so the folder counts as a project only when
    // everything else is there.
    for (const suffix of engineSuffixes) {
      const stale = await paths.join(folder, databaseName + suffix);
      if (await files.exists(stale)) await files.remove(stale);
    }
    const items = (await files.readDir(stage)).map((item) => item.name);
    items.sort((a, b) => Number(a === databaseName) - Number(b === databaseName));
    for (const item of items) {
      const target = await paths.join(folder, item);
      moved.push(target);
      await files.rename(await paths.join(stage, item), target);
    }
  } catch (error) {
    await undoMoves(moved);
    throw error;
  } finally {
    try {
      if (await files.exists(stage)) await files.removeAll(stage);
    } catch (error) {
      logFailure("Failed to remove an import's staging folder", error);
    }
    staging.delete(stage);
    forgetStoredState(name);
  }
}

// A failed import leaves no project behind: in a folder that was there
// before, the files it moved in go again.
async function undoMoves(moved: string[]): Promise<void> {
  try {
    for (const path of moved) {
      if (await files.exists(path)) await files.remove(path);
    }
  } catch (cleanupError) {
    logFailure("Failed to remove a partly imported project", cleanupError);
  }
}

/** Unpacks an archive as the new project `name`; refuses a name in use. */
export async function ImportProject(name: string, bytes: Uint8Array): Promise<void> {
  try {
    checkProjectName(name);
    await enqueue(name, () => importProjectNow(name, bytes));
  } catch (error) {
    logFailure("Error importing project", error);
    throw error;
  }
}

/**
 * `name`, or the first of "base (1)ext", "base (2)ext", … not in `used`; the
 * extension is a last "." with a non-empty rest that holds no further ".".
 */
export function getUniqueFileName(used: readonly string[], name: string): string {
  const taken = new Set(used);
  if (!taken.has(name)) return name;
  const dot = name.lastIndexOf(".");
  const split = dot >= 0 && dot < name.length - 1;
  const base = split ? name.slice(0, dot) : name;
  const extension = split ? name.slice(dot) : "";
  for (let counter = 1; ; counter++) {
    const candidate = `${base} (${counter})${extension}`;
    if (!taken.has(candidate)) return candidate;
  }
}

/** Imports the archive under `projectName`, or a free numbered variant of it. */
export async function importProjectHelper({
  projectName,
  data,
}: {
  projectName: string;
  data: Uint8Array;
}): Promise<void> {
  const name = getUniqueFileName(await ListProjects(), projectName);
  await ImportProject(name, data);
}
