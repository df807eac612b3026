import { ImportProject, exportProjectNow } from "../storage/archive";
import { DeleteProject, LoadProject, runInProjectQueue } from "../storage";
import type { Project } from "../storage/types";
import { cancelScheduledBackup } from "../cloud/backup";

/**
 * Renames a project by copying it under the new name and deleting the old
 * one. The copy is made in the old project's queue, behind every save asked
 * for before, so no change is left behind; the old project is deleted next in
 * that queue, once the copy is the open project.
 */
export async function renameProject(
  old: Project,
  newName: string,
  loadProjectIntoState: (project: Project) => Promise<void>,
): Promise<Project> {
  // A pending backup would upload the project that is about to go away.
  cancelScheduledBackup();
  const { renamed, deletion } = await runInProjectQueue(old.name, async () => {
    const archive = await exportProjectNow(old);
    await ImportProject(newName, archive);
    const renamed = await LoadProject(newName);
    await loadProjectIntoState(renamed);
    // Queued now, so it runs right after this task; awaited outside it.
    return { renamed, deletion: DeleteProject(old) };
  });
  await deletion;
  return renamed;
}
