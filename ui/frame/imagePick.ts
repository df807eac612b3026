// Picking an image file from disk and storing it in the project.

import { v4 as uuidv4 } from "uuid";

import { open } from "../native/dialog";
import { readFile } from "../native/fs";
import { basename } from "../native/path";
import { NOT_AN_IMAGE, pickedImageProblem } from "../render/imageCheck";
import { adoptPickedPicture } from "../render/renderer";
import type { ImageBox } from "../render/canvas";
import { SaveFile } from "../storage";
import type { ImageRef, Project } from "../storage/types";
import { pageAlert } from "./alert";

export interface PickedImage {
  fileName: string;
  bytes: Uint8Array;
  /** Why the bytes cannot be stored as an image; undefined when they can. */
  refused: string | undefined;
}

/**
 * Asks for one file and checks its bytes; `drawnIn` is the box the cards
 * draw it into, where it is known. Undefined when the dialog was cancelled.
 */
export async function pickImageFile(drawnIn?: ImageBox): Promise<PickedImage | undefined> {
  const path = await open({ multiple: false, directory: false });
  if (path === null) return undefined;
  const fileName = await basename(path);
  const bytes = await readFile(path);
  return { fileName, bytes, refused: await pickedImageProblem(bytes, drawnIn) };
}

/**
 * Stores checked image bytes as a project file under a new id; the renders
 * that show it next draw it from the decode its check made.
 */
export async function storeImage(project: Project, fileName: string, bytes: Uint8Array): Promise<ImageRef> {
  const id = uuidv4();
  await SaveFile(project, id, fileName, bytes);
  adoptPickedPicture(project, id, bytes);
  return { fileName, id };
}

/**
 * Asks for one file, and stores it as a project file under a new id when it is
 * an image. Undefined when the dialog was cancelled or the file refused; a
 * refused file is answered with a message box, before anything is stored.
 */
export async function pickAndStoreImage(project: Project | undefined): Promise<ImageRef | undefined> {
  const picked = await pickImageFile();
  if (picked === undefined) return undefined;
  if (project === undefined) throw new Error("Database hasn't been loaded");
  const { fileName, bytes, refused } = picked;
  if (refused !== undefined) {
    pageAlert(
      refused === NOT_AN_IMAGE ? `"${fileName}" is not an image file that can be shown.` : `"${fileName}": ${refused}`,
    );
    return undefined;
  }
  return storeImage(project, fileName, bytes);
}
