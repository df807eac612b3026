import type { FileEntry, Project } from "../storage/types";

/**
 * The open project's file list, read once and handed to every render until
 * a stored file is written or removed (`forget`): a grid of cards would
 * otherwise read the list once for every side it shows. A read that fails is
 * not kept, so the next render asks again.
 */
export class StoredFileList {
  private held: { project: Project; list: Promise<readonly FileEntry[]> } | undefined;

  constructor(private readonly read: (project: Project) => Promise<readonly FileEntry[]>) {}

  of(project: Project): Promise<readonly FileEntry[]> {
    if (this.held?.project === project) return this.held.list;
    const held = { project, list: this.read(project) };
    this.held = held;
    held.list.catch(() => {
      if (this.held === held) this.held = undefined;
    });
    return held.list;
  }

  forget(): void {
    this.held = undefined;
  }
}
