// Share codes: a project's archive handed to the service as a shared file,
// and a shared file brought back as a new local project.
import {
  CloseProject,
  DeleteProject,
  GetProjectSetting,
  ListProjects,
  LoadProject,
  RemoveProjectSetting,
} from "../storage";
import { ExportProjectWithout, getUniqueFileName, ImportProject } from "../storage/archive";
import type { Project } from "../storage/types";
import { CLOUD_BACKUP_ID, requireId, zipBlob } from "./backup";
import { buildClient, client, filePath, projectNameOf } from "./service";

export const SHARE_CODE_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** The project's archive without its backup id: a copy that is shared never writes to its owner's backup. */
export function exportForSharing(project: Project): Promise<Uint8Array> {
  return ExportProjectWithout(project, CLOUD_BACKUP_ID);
}

/** Uploads the project as a shared file and gives its share code. */
export async function createShareCode(project: Project, projectName: string, token: string): Promise<string> {
  const archive = await exportForSharing(project);
  const answer = await buildClient(token).default.postApiFilesShareUpload({
    file: zipBlob(archive),
    file_name: projectName + ".zip",
  });
  return requireId(answer, "shareId");
}

/**
 * A header value as the service wrote it: the service sends the name's UTF-8
 * bytes, which fetch hands over one character per byte. Text that is not
 * UTF-8 that way stays as it came.
 */
export function utf8HeaderValue(value: string): string {
  if (![...value].every((c) => c.charCodeAt(0) <= 0xff)) return value;
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(Uint8Array.from(value, (c) => c.charCodeAt(0)));
  } catch {
    return value;
  }
}

/**
 * Imports the shared project under a free name and gives that name. A copy
 * from a share code never writes to anyone's backup, whatever its archive says.
 */
export async function importSharedProject(code: string): Promise<string> {
  const answer = await client.get<Uint8Array>(filePath("/api/files/share/", code), { responseType: "bytes" });
  const header = answer.headers["filename"];
  if (header === undefined) throw new Error("The service's answer names no project");
  const fileName = utf8HeaderValue(header);
  const name = getUniqueFileName(await ListProjects(), projectNameOf(fileName));
  await ImportProject(name, answer.data);
  let project: Project | undefined;
  try {
    project = await LoadProject(name);
    if ((await GetProjectSetting(project, CLOUD_BACKUP_ID)) !== undefined) {
      await RemoveProjectSetting(project, CLOUD_BACKUP_ID);
    }
    await CloseProject(project);
  } catch (error) {
    // A copy that might still carry a backup id is not kept.
    try {
      if (project?.db) await DeleteProject(project);
    } catch (cleanup) {
      console.error("Could not remove the imported project:", cleanup);
    }
    throw error;
  }
  return name;
}
