// Projects: one folder each under "user-projects" in the application data
// directory, holding the project's database file.
import { files, oncePerHost, paths, sql } from "./bridge";
import { logFailure } from "./log";
import { enqueue } from "./queue";
import { forgetStoredState, knowEmptyProject } from "./save";
import { createTables } from "./schema";
import type { Project } from "./types";

const maxNameBytes = 200;

/**
 * Why a name cannot be a project's folder name and file stem, or undefined
 * when it can: it must be one path component, not "." or "..", no drive or
 * root, at most 200 bytes of UTF-8.
 */
export function projectNameProblem(name: unknown): string | undefined {
  if (typeof name !== "string" || name === "") return "is empty";
  if (name === "." || name === "..") return "is not a folder name";
  if (/[/\\]/.test(name)) return "contains a slash or a backslash";
  if (name.includes("\0")) return "contains a NUL character";
  if (/^[A-Za-z]:/.test(name)) return "begins with a drive";
  if (new TextEncoder().encode(name).length > maxNameBytes) return `is longer than ${maxNameBytes} bytes`;
  return undefined;
}

export function isValidProjectName(name: unknown): name is string {
  return projectNameProblem(name) === undefined;
}

/** Refuses, before any command is sent, a name that is not one path component. */
export function checkProjectName(name: unknown): asserts name is string {
  const problem = projectNameProblem(name);
  if (problem) throw new Error(`Invalid project name ${JSON.stringify(name)}: the name ${problem}`);
}

// Resolved once per page run: listing projects and opening one would
// otherwise spend most of their round trips on the same fixed path.
const projectsFolder = oncePerHost(async () => paths.join(await paths.appDataDir(), "user-projects"));

export async function GetProjectDirectory(project?: Project): Promise<string> {
  const projects = await projectsFolder();
  return project ? paths.join(projects, project.name) : projects;
}

export async function GetDatabaseDirectory(project: Project): Promise<string> {
  return paths.join(await projectsFolder(), project.name, project.name + ".db");
}

async function connectionString(project: Project): Promise<string> {
  return "sqlite:" + (await GetDatabaseDirectory(project));
}

export async function ProjectExists(name: string): Promise<boolean> {
  if (!isValidProjectName(name)) return false;
  // The database file lies inside the project's folder: where it exists, so
  // does the folder.
  return files.exists(await GetDatabaseDirectory({ name }));
}

export async function CreateDatabaseTables(project: Project): Promise<void> {
  const db = project.db as string;
  // All tables in one round trip; when that fails, one by one (each leaves a
  // table that exists as it is), so the console names the statement that failed.
  try {
    await sql.execute(db, createTables.join(";\n"));
    return;
  } catch {
    // Found again below.
  }
  for (const statement of createTables) {
    try {
      await sql.execute(db, statement);
    } catch (error) {
      logFailure("Failed to initialize database table: " + statement);
      throw error;
    }
  }
}

async function open(project: Project, failureLine: string): Promise<void> {
  try {
    project.db = await sql.open(await connectionString(project));
  } catch (error) {
    logFailure(failureLine);
    throw error;
  }
  try {
    await CreateDatabaseTables(project);
  } catch (error) {
    logFailure("Failed to create database tables");
    throw error;
  }
}

export function CreateProject(name: string): Promise<Project> {
  return (async () => {
    checkProjectName(name);
    return enqueue(name, async () => {
      const project: Project = { name };
      if (await ProjectExists(name)) throw new Error("Project " + name + " already exists");
      forgetStoredState(name);
      try {
        await files.mkdirAll(await GetProjectDirectory(project));
      } catch (error) {
        logFailure("Failed to create database");
        throw error;
      }
      await open(project, "Failed to create database");
      knowEmptyProject(project);
      return project;
    });
  })();
}

export function LoadProject(name: string): Promise<Project> {
  return (async () => {
    checkProjectName(name);
    return enqueue(name, async () => {
      const project: Project = { name };
      if (!(await ProjectExists(name))) throw new Error("Project " + name + " couldn't be found");
      // Opening again gives the connection a new pool: what this page knew of
      // the project is checked again on the next load.
      forgetStoredState(name);
      await open(project, "Failed to load database");
      return project;
    });
  })();
}

async function closeNow(project: Project): Promise<void> {
  if (!project.db) throw new Error("Database hasn't been loaded");
  forgetStoredState(project.name);
  try {
    await sql.close(await connectionString(project));
  } catch (error) {
    logFailure("Failed to close database");
    throw error;
  }
  delete project.db;
}

export function CloseProject(project: Project): Promise<void> {
  return enqueue(project.name, () => closeNow(project));
}

export function DeleteProject(project: Project): Promise<void> {
  return enqueue(project.name, async () => {
    try {
      await closeNow(project);
    } catch (error) {
      logFailure("Failed to close the project prior to deleting it");
      throw error;
    }
    try {
      await files.removeAll(await GetProjectDirectory(project));
    } catch (error) {
      logFailure("Failed to delete the project");
      throw error;
    }
  });
}

export async function ListProjects(): Promise<string[]> {
  try {
    const folder = await GetProjectDirectory();
    if (!(await files.exists(folder))) return [];
    const names: string[] = [];
    for (const entry of await files.readDir(folder)) {
      if (entry.isDirectory && (await ProjectExists(entry.name))) names.push(entry.name);
    }
    return names;
  } catch (error) {
    logFailure("Failed to list projects");
    throw error;
  }
}
