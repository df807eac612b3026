// A project as one file: a ZIP of its folder. Exports wait their turn in the
// project's queue so no save writes during the copy; imports check the whole
// archive before the first byte is written.
import { unzipSync, zipSync, type Unzipped, type UnzipFileInfo, type Zippable } from "fflate";

import { readFile, remove, writeFile } from "../native/fs";
import { files, paths, sql } from "./bridge";
import { asError, logFailure } from "./log";
import { GetProjectDirectory, ListProjects, ProjectExists, checkProjectName } from "./projectStore";
import { enqueue } from "./queue";
import { forgetStoredState } from "./save";
import type { Project } from "./types";

export const MAX_ARCHIVE_ENTRIES = 10_000;
export const MAX_ARCHIVE_BYTES = 2 * 1024 ** 3;

async function host<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw asError(error);
  }
}

// Export.

async function zipFiles(archive: Zippable, folder: string, prefix: string): Promise<void> {
  for (const item of await files.readDir(folder)) {
    const entryName = prefix + "/" + item.name;
    const fullPath = await paths.join(folder, item.name);
    if (item.isDirectory) {
      // An object value becomes a folder entry ("…/") in the writer.
      archive[entryName] = {};
      await zipFiles(archive, fullPath, entryName);
    } else {
      archive[entryName] = await host(() => readFile(fullPath));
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
    const archive: Zippable = Object.create(null) as Zippable;
    await zipFiles(archive, await GetProjectDirectory(project), project.name);
    return zipSync(archive, { level: 0 });
  } catch (error) {
    logFailure("Error exporting project", error);
    throw error;
  }
}

/** The project's archive, made after every write asked for before it. */
export function ExportProject(project: Project): Promise<Uint8Array> {
  return enqueue(project.name, () => exportProjectNow(project));
}

// Import.

/**
 * One entry of an archive and the file name it lands under. A folder entry
 * names no file of its own: every file lands directly in the project folder,
 * so a folder entry only asks for that folder.
 */
export interface ArchivePlanEntry {
  entryName: string;
  folder: boolean;
  target: string;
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

/** The path below the projects folder that an entry lands at. */
export async function replacePath(entryName: string, projectName: string): Promise<string> {
  return paths.join(projectName, targetName(entryName, projectName));
}

function describe(entryName: string): string {
  return JSON.stringify(entryName);
}

/**
 * Reads the archive's directory and decides where every entry lands, refusing
 * anything that could not be unpacked as one sound project folder.
 */
export function planImport(bytes: Uint8Array, projectName: string): ArchivePlanEntry[] {
  const infos: UnzipFileInfo[] = [];
  let total = 0;
  try {
    unzipSync(bytes, {
      filter: (info) => {
        infos.push(info);
        if (infos.length > MAX_ARCHIVE_ENTRIES) {
          throw new Error(`The archive holds more than ${MAX_ARCHIVE_ENTRIES} entries`);
        }
        total += info.originalSize;
        if (total > MAX_ARCHIVE_BYTES) throw new Error("The archive unpacks to more than 2 GiB");
        return false;
      },
    });
  } catch (error) {
    const text = asError(error).message;
    throw new Error(text.startsWith("The archive") ? text : "The file is not a readable project archive: " + text);
  }

  const plan: ArchivePlanEntry[] = [];
  const byTarget = new Map<string, string>();
  for (const info of infos) {
    if (info.compression !== 0 && info.compression !== 8) {
      throw new Error(`Archive entry ${describe(info.name)} uses an unsupported compression method (${info.compression})`);
    }
    // Only last segments are used, so nothing could land outside; an archive
    // that names such a place is not one this application wrote.
    if (/^[/\\]|^[A-Za-z]:/.test(info.name) || info.name.split(/[/\\]/).includes("..")) {
      throw new Error(`Archive entry ${describe(info.name)} points outside the project folder`);
    }
    const folder = isFolderEntry(info.name);
    const target = folder ? "" : targetName(info.name, projectName);
    if (folder) {
      plan.push({ entryName: info.name, folder, target });
      continue;
    }
    if (target === "" || target === "." || target === ".." || target.includes("\0")) {
      throw new Error(`Archive entry ${describe(info.name)} has no usable file name`);
    }
    const earlier = byTarget.get(target);
    if (earlier !== undefined) {
      throw new Error(`Archive entries ${describe(earlier)} and ${describe(info.name)} would both be unpacked as ${describe(target)}`);
    }
    byTarget.set(target, info.name);
    plan.push({ entryName: info.name, folder, target });
  }
  if (!plan.some((entry) => !entry.folder && entry.target === projectName + ".db")) {
    throw new Error("The archive holds no project database");
  }
  return plan;
}

function unpack(bytes: Uint8Array, plan: ArchivePlanEntry[]): Unzipped {
  const sizes = new Map<string, number>();
  const contents = unzipSync(bytes, {
    filter: (info) => {
      sizes.set(info.name, info.originalSize);
      return true;
    },
  });
  for (const entry of plan) {
    const data = contents[entry.entryName];
    // The reader never writes past an entry's stated size, so an entry that
    // lies about it comes out short or cut off; a short one is caught here.
    if (!data || data.length !== sizes.get(entry.entryName)) {
      throw new Error(`Archive entry ${describe(entry.entryName)} is damaged`);
    }
  }
  return contents;
}

// Files the engine keeps beside a database: left over from an earlier folder
// of this name they would be read as part of the new database.
const engineSuffixes = ["-wal", "-shm", "-journal"];

async function importProjectNow(name: string, bytes: Uint8Array): Promise<void> {
  if (await ProjectExists(name)) throw new Error("Project " + name + " already exists can't import");
  const plan = planImport(bytes, name);
  const contents = unpack(bytes, plan);

  const folder = await GetProjectDirectory({ name });
  const reused = await files.exists(folder);
  const written: string[] = [];
  try {
    if (reused) {
      for (const suffix of engineSuffixes) {
        const stale = await paths.join(folder, name + ".db" + suffix);
        if (await files.exists(stale)) await host(() => remove(stale));
      }
    } else {
      await files.mkdirAll(folder);
    }
    for (const entry of plan) {
      if (entry.folder) continue;
      const target = await paths.join(folder, entry.target);
      written.push(target);
      await host(() => writeFile(target, contents[entry.entryName]!));
    }
  } catch (error) {
    await undoImport(folder, reused, written);
    throw error;
  } finally {
    forgetStoredState(name);
  }
}

// A failed import leaves no project behind: the folder it made goes, and in a
// folder that was there before, the files it wrote go.
async function undoImport(folder: string, reused: boolean, written: string[]): Promise<void> {
  try {
    if (!reused) {
      if (await files.exists(folder)) await files.removeAll(folder);
      return;
    }
    for (const path of written) {
      if (await files.exists(path)) await host(() => remove(path));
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
export async function importProjectHelper({ projectName, data }: { projectName: string; data: Uint8Array }): Promise<void> {
  const name = getUniqueFileName(await ListProjects(), projectName);
  await ImportProject(name, data);
}
