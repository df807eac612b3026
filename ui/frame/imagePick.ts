// Picking an image file from disk and storing it in the project.

import { v4 as uuidv4 } from "uuid";

import { open } from "../native/dialog";
import { readFile } from "../native/fs";
import { basename } from "../native/path";
import { NOT_AN_IMAGE, decodedImageProblem, glancedImageProblem } from "../render/imageCheck";
import { headerSize } from "../render/imageType";
import { adoptPickedPicture } from "../render/renderer";
import type { ImageBox } from "../render/canvas";
import { RemoveFile, SaveFile } from "../storage";
import type { ImageRef, Project } from "../storage/types";
import { pageAlert } from "./alert";

export type PickedImage =
  /** Why the bytes cannot be stored as an image; nothing of them is kept. */
  | { fileName: string; refused: string; stored?: undefined }
  /** The new project file that holds them; undefined without a project. */
  | { fileName: string; refused?: undefined; stored: ImageRef | undefined };

// The largest picture stored beside its check. The web view hands a
// request's body to the host on the page's thread; beside the check's own
// handing over of the bytes to its worker, a 20 MB photo's held the page
// 130-150 ms.
const EARLY_STORE_BYTES = 8 * 1024 * 1024;

type Settled = { ok: true } | { ok: false; error: unknown };

function settled(work: Promise<void>): Promise<Settled> {
  return work.then(
    () => ({ ok: true }),
    (error: unknown) => ({ ok: false, error }),
  );
}

/**
 * Asks for one file, checks its bytes and, when they are an image and a
 * project is open, stores them in it as a file under a new id, whose renders
 * next draw it from the decode its check made. `drawnIn` is the box the cards
 * draw it into, where it is known. Undefined when the dialog was cancelled.
 */
export async function pickImage(project: Project | undefined, drawnIn?: ImageBox): Promise<PickedImage | undefined> {
  const path = await open({ multiple: false, directory: false });
  if (path === null) return undefined;
  const fileName = await basename(path);
  const bytes = await readFile(path);
  const glance = glancedImageProblem(bytes);
  if (glance !== undefined) return { fileName, refused: glance };
  const id = uuidv4();
  // A picture whose header reads is stored while its decode is checked: for a
  // camera's photo the two take about as long, and the user would wait for
  // both in turn. One the decode then refuses is removed again, like any file
  // no card refers to.
  const early =
    project && bytes.length <= EARLY_STORE_BYTES && headerSize(bytes)
      ? settled(SaveFile(project, id, fileName, bytes))
      : undefined;
  const unstore = async () => {
    if (project && early && (await early).ok)
      await RemoveFile(project, id).catch((error: unknown) => console.error("Failed to remove a refused image", error));
  };
  let refused;
  try {
    refused = await decodedImageProblem(bytes, drawnIn);
  } catch (error) {
    await unstore();
    throw error;
  }
  if (refused !== undefined) {
    await unstore();
    return { fileName, refused };
  }
  if (project === undefined) return { fileName, stored: undefined };
  if (early === undefined) await SaveFile(project, id, fileName, bytes);
  else {
    const outcome = await early;
    if (!outcome.ok) throw outcome.error;
  }
  adoptPickedPicture(project, id, bytes);
  return { fileName, stored: { fileName, id } };
}

/** What a pick that failed (its dialog, its read or its store) says under the picker. */
export function pickFailureText(error: unknown): string {
  return `The picture was not stored: ${error instanceof Error ? error.message : String(error)}`;
}

/**
 * Asks for one file, and stores it as a project file under a new id when it is
 * an image. Undefined when the dialog was cancelled or the file refused; a
 * refused file is answered with a message box, and nothing of it is kept.
 */
export async function pickAndStoreImage(project: Project | undefined): Promise<ImageRef | undefined> {
  const picked = await pickImage(project);
  if (picked === undefined) return undefined;
  const { fileName, refused, stored } = picked;
  if (refused !== undefined) {
    pageAlert(
      refused === NOT_AN_IMAGE ? `"${fileName}" is not an image file that can be shown.` : `"${fileName}": ${refused}`,
    );
    return undefined;
  }
  if (stored === undefined) throw new Error("Database hasn't been loaded");
  return stored;
}
