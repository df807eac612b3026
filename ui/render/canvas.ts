// Canvas primitives of the renderer: image bytes, colour blocks and borders.

import type { BorderElement, Card, Category, FileEntry, Project } from "../storage/types";
import { detectImageType } from "./imageType";
import { elementValue } from "./value";
import type { LayoutElement } from "../storage/types";

/** Stored file bytes: a list of byte values as storage gives them, or a typed array. */
export type Bytes = ArrayLike<number>;

/**
 * Read access to a project's stored files. Backed by storage's `ListFiles`
 * and `LoadFile`; `loadFile` gives nothing when no file has that id.
 */
export interface StoredFiles {
  listFiles(project: Project): Promise<FileEntry[]>;
  loadFile(project: Project, fileId: string): Promise<Bytes | undefined | null>;
}

export type Context2D = CanvasRenderingContext2D;

/** Image bytes the web view could not decode. */
export class ImageLoadError extends Error {
  readonly err: unknown;
  readonly value: Bytes;
  constructor(err: unknown, value: Bytes) {
    super("failed to load image");
    this.name = "ImageLoadError";
    this.err = err;
    this.value = value;
  }
}

const toUint8 = (value: Bytes) => (value instanceof Uint8Array ? value : Uint8Array.from(value));

async function decodeSvg(blob: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    return image;
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** Decodes image bytes and draws them stretched into (x, y, w, h) of the current transform. */
export async function drawImage(ctx: Context2D, value: Bytes, x: number, y: number, w: number, h: number): Promise<void> {
  const bytes = toUint8(value);
  const type = detectImageType(bytes);
  const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], type === undefined ? {} : { type });
  if (type === "image/svg+xml") {
    // Bitmap decoding does not take SVG; an image element does.
    let image: HTMLImageElement;
    try {
      image = await decodeSvg(blob);
    } catch (err) {
      throw new ImageLoadError(err, value);
    }
    ctx.drawImage(image, x, y, w, h);
    return;
  }
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(blob);
  } catch (err) {
    throw new ImageLoadError(err, value);
  }
  try {
    ctx.drawImage(bitmap, x, y, w, h);
  } finally {
    bitmap.close();
  }
}

export async function applyImage(
  ctx: Context2D,
  element: LayoutElement,
  card: Card,
  category: Category | undefined,
  project: Project,
  store: StoredFiles,
): Promise<void> {
  const fileId = elementValue(element, card, category);
  if (!fileId) return;
  const bytes = await store.loadFile(project, fileId);
  if (bytes === undefined || bytes === null) return;
  await drawImage(ctx, bytes, 0, 0, element.pos.width, element.pos.height);
}

export function applyColor(ctx: Context2D, element: LayoutElement, card: Card, category: Category | undefined): void {
  const color = elementValue(element, card, category);
  if (color === undefined) return;
  // A colour the canvas refuses leaves the fill colour in force.
  ctx.fillStyle = color;
  ctx.fillRect(0, 0, element.pos.width, element.pos.height);
}

/** Four bars inside the box; bleed thickens them inward. */
export function applyBorder(ctx: Context2D, element: BorderElement, _card: Card, bleedOffset: number): void {
  const { width: w, height: h } = element.pos;
  const t = (element.thickness ?? 0) + bleedOffset;
  if (element.color !== undefined) ctx.fillStyle = element.color;
  ctx.fillRect(0, 0, t, h);
  ctx.fillRect(w - t, 0, t, h);
  ctx.fillRect(0, 0, w, t);
  ctx.fillRect(0, h - t, w, t);
}
