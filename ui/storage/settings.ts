// Per-project settings: text values under text names in the Settings table.
import { sql } from "./bridge";
import { logFailure } from "./log";
import { cell, key } from "./rows";
import { connectionOf, DeleteSetting, QuerySetting, QuerySettings } from "./statements";
import type { Project } from "./types";

export async function ListProjectSettings(project: Project): Promise<string[]> {
  try {
    return (await QuerySettings(project)).map((row) => row.name as string);
  } catch (error) {
    logFailure("Error listing project settings");
    throw error;
  }
}

export async function GetProjectSetting(project: Project, name: string): Promise<string | undefined> {
  try {
    const rows = await QuerySetting(project, name);
    if (rows.length === 0) return undefined;
    if (rows.length > 1) {
      throw new Error("There are " + rows.length + " settings for " + name + " there should at most be 1");
    }
    return rows[0].value as string;
  } catch (error) {
    logFailure("Error getting setting: " + name);
    throw error;
  }
}

/** One statement that inserts the setting or changes its value in place. */
export async function saveProjectSettingNow(project: Project, name: string, value: string): Promise<void> {
  try {
    await sql.execute(
      connectionOf(project),
      "INSERT INTO Settings (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
      [key(name), cell(value)],
    );
  } catch (error) {
    logFailure("Error saving setting: " + name + " : " + value);
    throw error;
  }
}

export async function removeProjectSettingNow(project: Project, name: string): Promise<void> {
  if ((await GetProjectSetting(project, name)) === undefined) {
    throw new Error("Attempted to remove a setting that doesn't exist");
  }
  await DeleteSetting(project, name);
}
