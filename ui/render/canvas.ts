// Canvas primitives of the renderer: image bytes, colour blocks and borders.

import type { BorderElement, Card, Category, FileEntry, LayoutElement, Project } from "../storage/types";
import type { Decoded, Lease } from "./decodedImages";
import { type DecodeFit, decodeFitted, decodeInWorker, decodedSize } from "./imageWorkers";
import { detectImageType, headerSize } from "./imageType";
import { elementValue } from "./value";

/** Stored file bytes: a list of byte values as storage gives them, or a typed array. */
export type Bytes = ArrayLike<number>;

/**
 * Read access to a project's stored files. Backed by storage's `ListFiles`
 * and `LoadFile`; `loadFile` gives nothing when no file has that id.
 */
export interface StoredFiles {
  listFiles(project: Project): Promise<FileEntry[]>;
  loadFile(project: Project, fileId: string): Promise<Bytes | undefined | null>;
  /**
   * The stored file's decoded image, shared with other renders; nothing when
   * no file has that id. Without it, every draw reads and decodes its own.
   */
  leaseImage?(project: Project, fileId: string, box?: ImageBox): Promise<Lease | undefined>;
}

export type Context2D = CanvasRenderingContext2D;

/** The box, in layout pixels, an image is drawn stretched into. */
export interface ImageBox {
  width: number;
  height: number;
}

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

function toUint8(value: Bytes): Uint8Array {
  if (value instanceof Uint8Array) return value;
  // A plain loop copies every kind of list fast; `set` and the constructor
  // slow down badly on some element kinds (a list spread from a typed array).
  const bytes = new Uint8Array(value.length);
  for (let i = 0; i < value.length; i++) bytes[i] = value[i];
  return bytes;
}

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

/** A decoded image, ready to draw any number of times until closed. */
export interface DecodedImage extends Decoded {
  width: number;
  height: number;
}

/**
 * Decodes image bytes; fails with "failed to load image" when the web view
 * cannot. A bitmap larger than `fit` allows is scaled down to it (an SVG
 * image is kept as it is).
 */
export async function decodeImage(
  value: Bytes,
  fit: DecodeFit = { maxSide: Infinity },
  offThread = false,
): Promise<DecodedImage> {
  const bytes = toUint8(value);
  const type = detectImageType(bytes);
  // Known from the header, the size is decoded to straight away: a picture
  // first decoded whole and then scaled holds its full-size pixels twice.
  const header = type === "image/svg+xml" ? undefined : headerSize(bytes);
  const fitted = header && decodedSize(header.width, header.height, fit);
  const size = fitted && (fitted.width < header.width || fitted.height < header.height) ? fitted : undefined;
  if (offThread && type !== "image/svg+xml") {
    // The bytes go to the worker: this copy of them is done with after this.
    const own = bytes === value ? bytes.slice() : bytes;
    let copied: Awaited<ReturnType<typeof decodeInWorker>>;
    try {
      copied = await decodeInWorker(own, type, fit, size, header);
    } catch (err) {
      throw new ImageLoadError(err, value);
    }
    if (copied !== null) return copied;
  }
  const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], type === undefined ? {} : { type });
  try {
    if (type === "image/svg+xml") {
      // Bitmap decoding does not take SVG; an image element does.
      const image = await decodeSvg(blob);
      const width = image.naturalWidth;
      const height = image.naturalHeight;
      return { source: image, width, height, bytes: width * height * 4, close: () => {} };
    }
    const shown = await decodeFitted(blob, fit, size);
    return {
      source: shown,
      width: shown.width,
      height: shown.height,
      bytes: shown.width * shown.height * 4,
      close: () => shown.close(),
    };
  } catch (err) {
    throw new ImageLoadError(err, value);
  }
}

// One small canvas to try images on; replaced once an image has tainted it.
let probe: HTMLCanvasElement | undefined;

/**
 * Whether drawing the image would taint a canvas, so that its pixels could no
 * longer be read (an SVG image with embedded web content does that in some
 * web views). Raster images decoded from bytes never do.
 */
export function imageTaints(image: DecodedImage): boolean {
  if (!(typeof HTMLImageElement !== "undefined" && image.source instanceof HTMLImageElement)) return false;
  probe ??= document.createElement("canvas");
  probe.width = probe.height = 1;
  const ctx = probe.getContext("2d", { willReadFrequently: true });
  if (ctx === null) return false;
  try {
    ctx.drawImage(image.source, 0, 0, 1, 1);
    ctx.getImageData(0, 0, 1, 1);
    return false;
  } catch {
    probe = undefined;
    return true;
  }
}

/**
 * The decoded image, or undefined for one that would taint the card's canvas:
 * such an image (stored before images were checked, or brought by an archive)
 * is drawn as missing, so the rest of the card still renders and reads back.
 */
export async function decodeDrawable(
  value: Bytes,
  fit: DecodeFit = { maxSide: Infinity },
  offThread = false,
): Promise<DecodedImage | undefined> {
  const image = await decodeImage(value, fit, offThread);
  if (!imageTaints(image)) return image;
  image.close();
  console.warn("An image that would make the card unreadable is left out of the card");
  return undefined;
}

/** Decodes image bytes and draws them stretched into (x, y, w, h) of the current transform. */
export async function drawImage(
  ctx: Context2D,
  value: Bytes,
  x: number,
  y: number,
  w: number,
  h: number,
): Promise<void> {
  const image = await decodeDrawable(value);
  if (image === undefined) return;
  try {
    ctx.drawImage(image.source, x, y, w, h);
  } finally {
    image.close();
  }
}

/** The decoded image of a stored file, shared when the store shares them; undefined when there is no such file. */
export async function leaseStoredImage(
  store: StoredFiles,
  project: Project,
  fileId: string,
  box?: ImageBox,
): Promise<Lease | undefined> {
  if (store.leaseImage) return store.leaseImage(project, fileId, box);
  const bytes = await store.loadFile(project, fileId);
  if (bytes === undefined || bytes === null) return undefined;
  const image = await decodeDrawable(bytes);
  return image && { source: image.source, release: () => image.close() };
}

/** Loads and decodes the image an image element shows; undefined when it shows none. */
export async function loadElementImage(
  element: LayoutElement,
  card: Card,
  category: Category | undefined,
  project: Project,
  store: StoredFiles,
): Promise<Lease | undefined> {
  const fileId = elementValue(element, card, category);
  if (!fileId) return undefined;
  return leaseStoredImage(store, project, fileId, { width: element.pos.width, height: element.pos.height });
}

/**
 * Draws an image element stretched to its box. `prepared` is the element's
 * image when its loading was started ahead of the drawing.
 */
export async function applyImage(
  ctx: Context2D,
  element: LayoutElement,
  card: Card,
  category: Category | undefined,
  project: Project,
  store: StoredFiles,
  prepared?: Promise<Lease | undefined>,
): Promise<void> {
  const image = await (prepared ?? loadElementImage(element, card, category, project, store));
  if (image === undefined) return;
  try {
    ctx.drawImage(image.source, 0, 0, element.pos.width, element.pos.height);
  } finally {
    image.release();
  }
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
