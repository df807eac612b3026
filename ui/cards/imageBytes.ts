// Image bytes picked by the user or read from the project, and the bytes of
// a rendered card image.

import { decodeImage, type Bytes } from "../render/canvas";
import { detectImageType } from "../render/imageType";

export const NOT_AN_IMAGE = "The chosen file is not an image.";

function toUint8(bytes: Bytes): Uint8Array {
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
}

/**
 * Whether the web view decodes these bytes as an image. Checked before a
 * picked file is stored: a stored non-image only fails later, in every render.
 */
export async function decodesAsImage(bytes: Bytes): Promise<boolean> {
  const view = toUint8(bytes);
  if (detectImageType(view) === undefined) return false;
  try {
    (await decodeImage(view)).close();
    return true;
  } catch {
    return false;
  }
}

/** The bytes of a file chosen in the page's file chooser. */
export function readChosenFile(file: Blob): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}

/** A data URL of the bytes, typed by their leading bytes (untyped when unrecognised). */
export function imageDataUrl(bytes: Bytes): Promise<string> {
  const view = toUint8(bytes);
  const type = detectImageType(view) ?? "";
  const blob = new Blob([view as Uint8Array<ArrayBuffer>], { type });
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}
