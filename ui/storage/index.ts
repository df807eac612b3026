// Project storage: the page's one way to its projects' folders and databases.
// Every write of a project waits its turn in that project's queue; reads run
// at once.
import { enqueue } from "./queue";
import { forgetStoredState, recordDeleted, removeFileNow, saveFileNow } from "./save";
import { removeProjectSettingNow, saveProjectSettingNow } from "./settings";
import { saveCardByStatements, saveCategoryByStatements, saveLayoutByStatements } from "./byStatements";
import * as rows from "./statements";
import type { Project } from "./types";

export * from "./types";
export {
  CloseProject,
  CreateDatabaseTables,
  CreateProject,
  DeleteProject,
  GetDatabaseDirectory,
  GetProjectDirectory,
  ListProjects,
  LoadProject,
  ProjectExists,
  isValidProjectName,
  projectNameProblem,
} from "./projectStore";
export {
  ListFiles,
  LoadCard,
  LoadCards,
  LoadCategories,
  LoadCategory,
  LoadElements,
  LoadFieldValues,
  LoadFields,
  LoadFile,
  LoadFileBytes,
  LoadLayout,
  LoadLayouts,
} from "./loading";
export { LoadProjectData, SaveProjectData, forgetStoredState } from "./save";
export { GetProjectSetting, ListProjectSettings } from "./settings";
export {
  QueryCard,
  QueryCards,
  QueryCategories,
  QueryCategory,
  QueryElement,
  QueryElements,
  QueryFieldValues,
  QueryFields,
  QueryFile,
  QueryFiles,
  QueryLayout,
  QueryLayouts,
  QuerySetting,
  QuerySettings,
} from "./statements";

/** Runs `work` in the project's queue, after every write asked for before it. */
export function runInProjectQueue<T>(name: string, work: () => Promise<T>): Promise<T> {
  return enqueue(name, work);
}

type Writer<A extends unknown[]> = (project: Project, ...args: A) => Promise<void>;

// A write of the record tables made outside the whole-project save: what this
// page knew of them is read again before the next save.
function queued<A extends unknown[]>(write: Writer<A>, touchesRecords = true): Writer<A> {
  return (project, ...args) =>
    enqueue(project.name, async () => {
      try {
        await write(project, ...args);
      } finally {
        if (touchesRecords) forgetStoredState(project.name);
      }
    });
}

// A direct delete of a record's row: the model follows it.
function queuedDelete(table: "Categories" | "Layouts" | "Cards", write: Writer<[string]>): Writer<[string]> {
  return (project, id) =>
    enqueue(project.name, async () => {
      try {
        await write(project, id);
      } catch (error) {
        forgetStoredState(project.name);
        throw error;
      }
      recordDeleted(project, table, id);
    });
}

export const InsertCard = queued(rows.InsertCard);
export const InsertFieldValue = queued(rows.InsertFieldValue);
export const InsertCategory = queued(rows.InsertCategory);
export const InsertField = queued(rows.InsertField);
export const InsertLayout = queued(rows.InsertLayout);
export const InsertElement = queued(rows.InsertElement);
type FileListener = (project: Project, fileId: string) => void;
const fileListeners = new Set<FileListener>();

/** Calls `listener` after every write or removal of a stored file; returns its removal. */
export function onStoredFileChange(listener: FileListener): () => void {
  fileListeners.add(listener);
  return () => fileListeners.delete(listener);
}

// A write of a stored file, after which whatever was made from its old bytes is stale.
function fileWrite<A extends unknown[]>(write: Writer<[string, ...A]>): Writer<[string, ...A]> {
  return async (project, fileId, ...args) => {
    try {
      await write(project, fileId, ...args);
    } finally {
      for (const listener of fileListeners) listener(project, fileId);
    }
  };
}

export const InsertFile = fileWrite(queued(rows.InsertFile, false));
export const InsertSetting = queued(rows.InsertSetting, false);

export const UpdateCard = queued(rows.UpdateCard);
export const UpdateFieldValue = queued(rows.UpdateFieldValue);
export const UpdateCategory = queued(rows.UpdateCategory);
export const UpdateField = queued(rows.UpdateField);
export const UpdateLayout = queued(rows.UpdateLayout);
export const UpdateElement = queued(rows.UpdateElement);
export const UpdateFile = fileWrite(queued(rows.UpdateFile, false));
export const UpdateSetting = queued(rows.UpdateSetting, false);

export const DeleteCard = queuedDelete("Cards", rows.DeleteCard);
export const DeleteFieldValue = queued(rows.DeleteFieldValue);
export const DeleteCategory = queuedDelete("Categories", rows.DeleteCategory);
export const DeleteField = queued(rows.DeleteField);
export const DeleteLayout = queuedDelete("Layouts", rows.DeleteLayout);
export const DeleteElement = queued(rows.DeleteElement);
export const DeleteFile = fileWrite(queued(rows.DeleteFile, false));
export const DeleteSetting = queued(rows.DeleteSetting, false);

export const SaveCategory = queued(saveCategoryByStatements);
export const SaveLayout = queued(saveLayoutByStatements);
export const SaveCard = queued(saveCardByStatements);

async function removeRecord(
  project: Project,
  id: string,
  exists: (project: Project, id: string) => Promise<unknown[]>,
  remove: (project: Project, id: string) => Promise<void>,
  what: string,
): Promise<void> {
  rows.assertOpen(project);
  if ((await exists(project, id)).length === 0) throw new Error(`Attempted to remove a ${what} that doesn't exist`);
  await remove(project, id);
}

export const RemoveCategory = queuedDelete("Categories", (project, id) =>
  removeRecord(project, id, rows.QueryCategory, rows.DeleteCategory, "category"),
);
export const RemoveLayout = queuedDelete("Layouts", (project, id) =>
  removeRecord(project, id, rows.QueryLayout, rows.DeleteLayout, "layout"),
);
export const RemoveCard = queuedDelete("Cards", (project, id) =>
  removeRecord(project, id, rows.QueryCard, rows.DeleteCard, "card"),
);

export const SaveFile = fileWrite(queued(saveFileNow, false));
export const RemoveFile = fileWrite(queued(removeFileNow, false));

export const SaveProjectSetting = queued(saveProjectSettingNow, false);
export const RemoveProjectSetting = queued(removeProjectSettingNow, false);
