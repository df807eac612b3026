// Image bytes chosen in the page's file chooser or read from the project.

import type { Bytes } from "../render/canvas";
import { detectImageType } from "../render/imageType";

function toUint8(bytes: Bytes): Uint8Array {
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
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
