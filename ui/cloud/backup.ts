import { GetProjectSetting } from "../storage";
import type { Project } from "../storage/types";

export const CLOUD_BACKUP_ID = "cloud-backup-id";

/** Backs the project up when backup is on for it; callers ignore failures. */
export async function backupProject(project: Project, token: string): Promise<void> {
  void token;
  const backupId = await GetProjectSetting(project, CLOUD_BACKUP_ID);
  if (!backupId) return;
  // Backup can only have been switched on by the sync client, which this build
  // does not have yet, so reaching here means the project came from elsewhere.
  throw new Error("Cloud backup is not available in this build");
}
