// Cloud backup of projects: the automatic upload after changes, switching
// backup on and off, and bringing a backup back to this computer.
import debounce from "lodash.debounce";
import { v4 as uuidv4 } from "uuid";

import { remove } from "../native/fs";
import {
  DeleteProject,
  GetProjectSetting,
  ListProjects,
  LoadProject,
  LoadProjectData,
  GetProjectDirectory,
  RemoveProjectSetting,
  SaveProjectSetting,
  projectNameProblem,
  runInProjectQueue,
} from "../storage";
import { exportProjectNow, ExportProject, getUniqueFileName, ImportProject } from "../storage/archive";
import type { Project } from "../storage/types";
import type { FileEntry } from "./api/client";
import { bearer, buildClient, client, filePath, projectNameOf } from "./service";

export const CLOUD_BACKUP_ID = "cloud-backup-id";

export function zipBlob(bytes: Uint8Array): Blob {
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/zip" });
}

/** A text the service must have answered; anything else is a malformed answer. */
export function requireId(answer: unknown, field: "uploadId" | "shareId"): string {
  const value = (answer as Record<string, unknown> | null | undefined)?.[field];
  if (typeof value !== "string" || value === "") {
    throw new Error(`Malformed server response: no ${field}`);
  }
  return value;
}

// The id is read and the archive made in one turn of the project's queue, so
// nothing that takes the id out for a moment (a share code) is seen half-done.
async function uploadBackup(project: Project, token: string): Promise<void> {
  const backup = await runInProjectQueue(project.name, async () => {
    const id = await GetProjectSetting(project, CLOUD_BACKUP_ID);
    if (!id) return undefined;
    return { id, archive: await exportProjectNow(project) };
  });
  if (!backup) return;
  await buildClient(token).default.putApiFiles(backup.id, { file: zipBlob(backup.archive) });
}

interface Flight {
  next?: { project: Project; token: string };
  followUp?: Promise<void>;
  startFollowUp?: (run: Promise<void>) => void;
}

// One upload per project at a time: a slow upload overtaken by a newer one
// could otherwise land last and leave the older archive on the service.
const flights = new Map<string, Flight>();

function startUpload(project: Project, token: string): Promise<void> {
  const flight: Flight = {};
  flights.set(project.name, flight);
  return uploadBackup(project, token).finally(() => {
    const next = flight.next;
    if (next) flight.startFollowUp!(startUpload(next.project, next.token));
    else flights.delete(project.name);
  });
}

/**
 * Backs the project up when backup is on for it. Calls made while its upload
 * runs share one more upload after it, with the newest arguments.
 */
export function backupProject(project: Project, token: string): Promise<void> {
  const flight = flights.get(project.name);
  if (!flight) return startUpload(project, token);
  flight.next = { project, token };
  flight.followUp ??= new Promise<void>((resolve, reject) => {
    flight.startFollowUp = (run) => run.then(resolve, reject);
  });
  return flight.followUp;
}

// One debounce for the whole page: a change in one project followed quickly by
// a change in another backs up only the second.
const scheduled = debounce(
  (project: Project, token: string) => {
    backupProject(project, token).catch(() => {
      // Automatic backups fail silently; the next save tries again.
    });
  },
  1000,
  { leading: false, trailing: true },
);

/** Backs the project up a second after the last change asked for it. */
export function scheduleBackup(project: Project, token: string): void {
  scheduled(project, token);
}

/** Drops the backup waiting to start, if any; one already running goes on. */
export function cancelScheduledBackup(): void {
  scheduled.cancel();
}

/** Uploads the project as a new backup file and switches backup on. */
export async function enableCloudBackup(project: Project, projectName: string, token: string): Promise<void> {
  const archive = await ExportProject(project);
  const answer = await buildClient(token).default.postApiFilesUpload({
    file: zipBlob(archive),
    file_name: projectName + ".zip",
  });
  await SaveProjectSetting(project, CLOUD_BACKUP_ID, requireId(answer, "uploadId"));
  // The first archive was made before it held its id; this one replaces it.
  backupProject(project, token).catch(() => {});
}

/** Switches backup off and deletes the file on the service; failures only reach the console. */
export async function disableCloudBackup(project: Project, token: string): Promise<void> {
  try {
    const id = await GetProjectSetting(project, CLOUD_BACKUP_ID);
    await RemoveProjectSetting(project, CLOUD_BACKUP_ID);
    if (id) await buildClient(token).default.deleteApiFiles(id);
  } catch (error) {
    console.error("Disabling cloud backup failed:", error);
  }
}

export async function isBackupEnabled(project: Project): Promise<boolean> {
  return Boolean(await GetProjectSetting(project, CLOUD_BACKUP_ID));
}

export interface BackupEntry {
  fileName: string;
  id: string;
}

/** The account's backups, in the service's order; entries that are not records of two texts are left out. */
export async function listBackups(token: string): Promise<BackupEntry[]> {
  const listed: unknown = await buildClient(token).default.getApiFiles1();
  if (!Array.isArray(listed)) throw new Error("Malformed server response: no file list");
  return (listed as Partial<FileEntry>[])
    .filter((entry) => typeof entry?.filename === "string" && typeof entry.uuid === "string")
    .map((entry) => ({ fileName: projectNameOf(entry.filename!), id: entry.uuid! }));
}

export async function downloadBackup(id: string, token: string): Promise<Uint8Array> {
  const answer = await client.get<Uint8Array>(filePath("/api/files/", id), {
    headers: bearer(token),
    responseType: "bytes",
  });
  return answer.data;
}

function temporaryName(used: string[], name: string): string {
  const candidate = getUniqueFileName(used, `${name} (restoring)`);
  return projectNameProblem(candidate) ? `restoring ${uuidv4()}` : candidate;
}

/**
 * Replaces the local project of the backup's name by the backup, once the
 * user agreed. The backup is unpacked beside the project and opened first, so
 * a download that is no usable project never costs the local one.
 * Resolves false when the user said no.
 */
export async function restoreBackup(
  entry: BackupEntry,
  token: string,
  confirmReplace: (name: string) => Promise<boolean>,
): Promise<boolean> {
  const name = entry.fileName;
  const archive = await downloadBackup(entry.id, token);
  if (!(await confirmReplace(name))) return false;

  const staging = temporaryName(await ListProjects(), name);
  await ImportProject(staging, archive);
  let staged: Project | undefined;
  try {
    staged = await LoadProject(staging);
    await LoadProjectData(staged);
  } catch (error) {
    await discard(staged ?? { name: staging }, staged !== undefined);
    throw new Error(`The backup of ${JSON.stringify(name)} is not a project that opens: ${String(error)}`, {
      cause: error,
    });
  }

  await DeleteProject(await LoadProject(name));
  // The archive is known to open; should this import still fail, the staged
  // copy keeps the backup under its temporary name.
  await ImportProject(name, archive);
  await DeleteProject(staged);
  return true;
}

async function discard(project: Project, opened: boolean): Promise<void> {
  try {
    if (opened) await DeleteProject(project);
    else await remove(await GetProjectDirectory(project), { recursive: true });
  } catch (error) {
    console.error("Could not remove the unusable restored copy:", error);
  }
}
