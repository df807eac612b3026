// Picking an image file from disk and storing it in the project.

import { v4 as uuidv4 } from "uuid";

import { pageAlert } from "../app/alert";
import { open } from "../native/dialog";
import { readFile } from "../native/fs";
import { basename } from "../native/path";
import { decodeImage } from "../render/canvas";
import { detectImageType } from "../render/imageType";
import { SaveFile } from "../storage";
import type { ImageRef, Project } from "../storage/types";

/** Bytes the web view can draw; where it cannot decode here, the leading bytes decide. */
async function isImage(bytes: Uint8Array): Promise<boolean> {
  if (detectImageType(bytes) === undefined) return false;
  if (typeof createImageBitmap !== "function") return true;
  try {
    (await decodeImage(bytes)).close();
    return true;
  } catch {
    return false;
  }
}

/**
 * Asks for one file, and stores it as a project file under a new id when it is
 * an image. Undefined when the dialog was cancelled or the file refused; a
 * refused file is answered with a message box, before anything is stored.
 */
export async function pickAndStoreImage(project: Project | undefined): Promise<ImageRef | undefined> {
  const path = await open({ multiple: false, directory: false });
  if (path === null) return undefined;
  if (project === undefined) throw new Error("Database hasn't been loaded");
  const fileName = await basename(path);
  const bytes = await readFile(path);
  if (!(await isImage(bytes))) {
    pageAlert(`"${fileName}" is not an image file that can be shown.`);
    return undefined;
  }
  const id = uuidv4();
  await SaveFile(project, id, fileName, bytes);
  return { fileName, id };
}
