// Image work off the page's thread: a few workers, each with an
// OffscreenCanvas, encode copies of finished canvases' pixels as PNG, turn
// PNG bytes into RGB for PDF pages and decode image files to a fitted size,
// so the page never waits on them and several run on the machine's cores at
// once. Where the web view has no workers with OffscreenCanvas and
// CompressionStream, the canvas encodes itself on the page's thread.

import type { Decoded } from "./decodedImages";
import { headerSize } from "./imageType";
import { pngFile } from "./pngFile";

/** A PDF page image: rows of RGB on white, zlib-deflated. */
export interface RgbImage {
  width: number;
  height: number;
  data: Uint8Array;
}

type Job =
  | { kind: "png"; pixels: ArrayBuffer; width: number; height: number }
  | { kind: "rgb"; bytes: ArrayBuffer }
  | {
      kind: "decode";
      bytes: ArrayBuffer;
      type: string;
      fit: DecodeFit;
      size?: { width: number; height: number };
      /**
       * Keep the decode a while, for the next decodes of the same bytes: it
       * is made at `size` (at most `KEEP_SIDE` on a side) from a picture
       * `natural` pixels large, and the reply is scaled from it to `fit`.
       */
      keep?: { natural?: { width: number; height: number } };
    }
  | {
      /** The kept decode `token`, scaled to `fit`; no bitmap when it is gone or holds fewer pixels. */
      kind: "kept";
      token: number;
      fit: DecodeFit;
    }
  /** A tiny picture decoded, scaled and handed over as a picture's check does it, ahead of one. */
  | { kind: "warm" };

/**
 * How long a worker keeps a picture's decode after its last use: long
 * enough for the renders that follow a check of the same bytes.
 */
const KEEP_MS = 5000;

/**
 * The longest side a kept decode has: more than the image boxes of common
 * card layouts decode to (at 300 dpi a poker card is 750 by 1050 pixels);
 * a render asking for more decodes the picture anew. Each doubling of it
 * costs a 108 MP picture about a tenth of a second more to check.
 */
const KEEP_SIDE = 2048;

/**
 * Bytes cross into a worker's Blob in pieces of this size: the web view
 * hands a Blob's bytes to another of its processes on the page's thread, at
 * once for a Blob made in one piece, which holds the page 150 ms for a 20 MB
 * photo.
 */
const BLOB_PIECE = 1 << 20;

/**
 * How large a decoded image is kept: at most `maxSide` on either side, its
 * proportions kept; with a `box`, no more pixels than drawing it stretched
 * into that box needs, on each axis.
 */
export interface DecodeFit {
  maxSide: number;
  box?: { width: number; height: number };
}

/**
 * The size an image of `width` × `height` is decoded to under `fit`; never
 * larger than it is. The workers run it from its text: it uses nothing but
 * its arguments and globals.
 */
export function decodedSize(width: number, height: number, fit: DecodeFit): { width: number; height: number } {
  const scale = Math.min(1, fit.maxSide / Math.max(width, height));
  let w = width * scale;
  let h = height * scale;
  const box = fit.box;
  if (box !== undefined && box.width > 0 && box.height > 0) {
    w = Math.min(w, box.width);
    h = Math.min(h, box.height);
  }
  return { width: Math.max(1, Math.round(w)), height: Math.max(1, Math.round(h)) };
}

interface Reply {
  id: number;
  blob?: Blob;
  bitmap?: ImageBitmap;
  /** A kept decode's number, for asking for it again by it. */
  token?: number;
  width?: number;
  height?: number;
  data?: ArrayBuffer;
  error?: string;
}

type Drawable = Pick<CanvasRenderingContext2D, "fillStyle" | "fillRect" | "drawImage" | "getImageData">;

/**
 * `image` drawn over white (any transparency is seen against paper) as RGB
 * rows, zlib-deflated natively. Rows are read back a strip at a time, so a
 * sheet never exists in full as RGBA and RGB in script memory at once. The
 * workers run it from its text: it uses nothing but its arguments and globals.
 */
export async function whiteRgbDeflated(context: Drawable, image: ImageBitmap): Promise<Uint8Array> {
  const STRIP_ROWS = 128;
  const { width, height } = image;
  context.fillStyle = "white";
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0);
  const stream = new CompressionStream("deflate");
  const compressed = new Response(stream.readable).arrayBuffer();
  const writer = stream.writable.getWriter();
  for (let top = 0; top < height; top += STRIP_ROWS) {
    const rows = Math.min(STRIP_ROWS, height - top);
    const rgba = context.getImageData(0, top, width, rows).data;
    const rgb = new Uint8Array(width * rows * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
      rgb[o] = rgba[i];
      rgb[o + 1] = rgba[i + 1];
      rgb[o + 2] = rgba[i + 2];
    }
    await writer.write(rgb);
  }
  await writer.close();
  return new Uint8Array(await compressed);
}

/**
 * RGBA pixels (not premultiplied, as `getImageData` gives them) as PNG
 * image data: rows of RGBA, each led by filter byte 0, zlib-deflated
 * natively. In this web view that takes about a third of the time its own
 * PNG encoder does on a card; the pixels are the same. The workers run it
 * from its text: it uses nothing but its arguments and globals.
 */
export async function rgbaRowsDeflated(
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
): Promise<Uint8Array> {
  const STRIP_ROWS = 128;
  const rowBytes = 1 + width * 4;
  const stream = new CompressionStream("deflate");
  const compressed = new Response(stream.readable).arrayBuffer();
  const writer = stream.writable.getWriter();
  for (let top = 0; top < height; top += STRIP_ROWS) {
    const rows = Math.min(STRIP_ROWS, height - top);
    const strip = rgba.subarray(top * width * 4, (top + rows) * width * 4);
    // Filter bytes stay 0: a fresh buffer is zeroed.
    const out = new Uint8Array(rows * rowBytes);
    for (let row = 0; row < rows; row++)
      out.set(strip.subarray(row * width * 4, (row + 1) * width * 4), row * rowBytes + 1);
    await writer.write(out);
  }
  await writer.close();
  return new Uint8Array(await compressed);
}

// The worker's whole program. It is shipped as the text of this function
// (and of the one function it shares with the page), so it may use nothing
// but the worker's own globals.
/**
 * A picture decoded at the size `fit` gives it: straight to `size` where the
 * caller read it from the file's header (no full-size bitmap is made beside
 * the decoder's own pixels), otherwise whole and then scaled. Runs in the
 * workers too, so it stands on its own.
 */
export async function decodeFitted(
  blob: Blob,
  fit: DecodeFit,
  size?: { width: number; height: number },
): Promise<ImageBitmap> {
  const scaled = (source: ImageBitmapSource, to: { width: number; height: number }) =>
    createImageBitmap(source, { resizeWidth: to.width, resizeHeight: to.height, resizeQuality: "high" });
  if (size !== undefined) return scaled(blob, size);
  const full = await createImageBitmap(blob);
  const fitted = decodedSize(full.width, full.height, fit);
  if (fitted.width >= full.width && fitted.height >= full.height) return full;
  const bitmap = await scaled(full, fitted);
  full.close();
  return bitmap;
}

function workerMain(keepMs: number, blobPiece: number): void {
  const scope = self as unknown as {
    onmessage: ((event: MessageEvent) => void) | null;
    postMessage(message: unknown, transfer?: Transferable[]): void;
  };
  // A worker's heap is small and seldom collected, so a canvas left to the
  // collector keeps its pixels (a whole sheet's) for a long time: each is
  // emptied as soon as its job is done.
  const release = (canvas: OffscreenCanvas) => {
    canvas.width = 0;
    canvas.height = 0;
  };
  // A picture just checked, decoded whole once: its bytes and its pixels,
  // from which the renders that follow scale their sizes without decoding
  // it again.
  let kept:
    | {
        bytes: Uint8Array;
        full: ImageBitmap;
        natural: { width: number; height: number };
        timer: ReturnType<typeof setTimeout>;
        token: number;
      }
    | undefined;
  let lastToken = 0;
  const forget = () => {
    if (kept === undefined) return;
    clearTimeout(kept.timer);
    kept.full.close();
    kept = undefined;
  };
  const sameBytes = (a: Uint8Array, b: Uint8Array) => {
    if (a.length !== b.length) return false;
    const words = a.length >> 2;
    const wa = new Int32Array(a.buffer, a.byteOffset, words);
    const wb = new Int32Array(b.buffer, b.byteOffset, words);
    for (let i = 0; i < words; i++) if (wa[i] !== wb[i]) return false;
    for (let i = words << 2; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  };
  // Scaled on a canvas of its own, so the bitmap handed on holds its
  // pixels: one the web view scales by itself is scaled where it is first
  // drawn (on the page), and a high-quality scale of a large picture takes
  // it more than half a second there.
  const resized = async (full: ImageBitmap, to: { width: number; height: number }) => {
    if (to.width >= full.width && to.height >= full.height) return createImageBitmap(full);
    const canvas = new OffscreenCanvas(to.width, to.height);
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Unable to get canvas context");
    context.imageSmoothingQuality = "high";
    context.drawImage(full, 0, 0, to.width, to.height);
    return canvas.transferToImageBitmap();
  };
  // The bytes as a Blob made of pieces, each handed on by the page's thread in a task of its own.
  const pieceBlob = async (buffer: ArrayBuffer, type: string) => {
    const parts: Blob[] = [];
    for (let at = 0; at < buffer.byteLength; at += blobPiece) {
      if (at > 0) await new Promise((resolve) => setTimeout(resolve, 0));
      parts.push(new Blob([new Uint8Array(buffer, at, Math.min(blobPiece, buffer.byteLength - at))]));
    }
    return new Blob(parts, type ? { type } : {});
  };
  const decode = async (job: Extract<Job, { kind: "decode" }>): Promise<ImageBitmap> => {
    const bytes = new Uint8Array(job.bytes);
    if (kept !== undefined && !job.keep && sameBytes(kept.bytes, bytes)) {
      const { full, natural } = kept;
      const to = job.size ?? decodedSize(natural.width, natural.height, job.fit);
      // A size the kept decode holds fewer pixels than is decoded anew.
      if (to.width <= full.width && to.height <= full.height) {
        clearTimeout(kept.timer);
        kept.timer = setTimeout(forget, keepMs);
        return resized(full, to);
      }
    }
    const blob = await pieceBlob(job.bytes, job.type);
    if (!job.keep) return decodeFitted(blob, job.fit, job.size);
    forget();
    // A medium-quality scale here: a high-quality one of a 108 MP picture
    // costs the web view half a second more, for a decode that is scaled
    // down once more before any card shows it.
    const full =
      job.size === undefined
        ? await createImageBitmap(blob)
        : await createImageBitmap(blob, {
            resizeWidth: job.size.width,
            resizeHeight: job.size.height,
            resizeQuality: "medium",
          });
    const natural = job.keep.natural ?? { width: full.width, height: full.height };
    kept = { bytes, full, natural, timer: setTimeout(forget, keepMs), token: ++lastToken };
    return resized(full, decodedSize(natural.width, natural.height, job.fit));
  };
  // The kept decode asked for by its number, scaled to `fit`: none when it is gone or holds fewer pixels.
  const fromKept = async (job: Extract<Job, { kind: "kept" }>): Promise<ImageBitmap | undefined> => {
    if (kept === undefined || kept.token !== job.token) return undefined;
    const { full, natural } = kept;
    const to = decodedSize(natural.width, natural.height, job.fit);
    if (to.width > full.width || to.height > full.height) return undefined;
    clearTimeout(kept.timer);
    kept.timer = setTimeout(forget, keepMs);
    return resized(full, to);
  };
  scope.onmessage = async (event: MessageEvent) => {
    const { id, job } = event.data as { id: number; job: Job };
    try {
      if (job.kind === "png") {
        const { width, height } = job;
        const rgba = new Uint8ClampedArray(job.pixels);
        if (typeof CompressionStream === "function") {
          const data = (await rgbaRowsDeflated(rgba, width, height)).buffer as ArrayBuffer;
          scope.postMessage({ id, width, height, data }, [data]);
          return;
        }
        const canvas = new OffscreenCanvas(width, height);
        try {
          const context = canvas.getContext("2d");
          if (!context) throw new Error("Unable to get canvas context");
          context.putImageData(new ImageData(rgba, width, height), 0, 0);
          scope.postMessage({ id, blob: await canvas.convertToBlob({ type: "image/png" }) });
        } finally {
          release(canvas);
        }
        return;
      }
      if (job.kind === "decode") {
        const bitmap = await decode(job);
        const token = job.keep ? kept?.token : undefined;
        scope.postMessage({ id, bitmap, token }, [bitmap]);
        return;
      }
      if (job.kind === "warm") {
        // A fresh worker's first decode, and its first bitmap handed to the
        // page, each wait a few dozen milliseconds for what does them to
        // start; this pays for both with an 8 by 8 JPEG of its own making.
        const canvas = new OffscreenCanvas(8, 8);
        const context = canvas.getContext("2d");
        if (!context) throw new Error("Unable to get canvas context");
        context.fillRect(0, 0, 8, 8);
        const jpeg = await canvas.convertToBlob({ type: "image/jpeg" });
        release(canvas);
        const full = await createImageBitmap(jpeg, { resizeWidth: 4, resizeHeight: 4, resizeQuality: "medium" });
        const bitmap = await resized(full, { width: 4, height: 4 });
        full.close();
        scope.postMessage({ id, bitmap }, [bitmap]);
        return;
      }
      if (job.kind === "kept") {
        const bitmap = await fromKept(job);
        scope.postMessage({ id, bitmap }, bitmap ? [bitmap] : []);
        return;
      }
      const bitmap = await createImageBitmap(new Blob([job.bytes], { type: "image/png" }));
      const { width, height } = bitmap;
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext("2d", { willReadFrequently: true });
      if (!context) throw new Error("Unable to get canvas context");
      let data: ArrayBuffer;
      try {
        data = (await whiteRgbDeflated(context, bitmap)).buffer as ArrayBuffer;
      } finally {
        bitmap.close();
        release(canvas);
      }
      scope.postMessage({ id, width, height, data }, [data]);
    } catch (error) {
      scope.postMessage({ id, error: String(error) });
    }
  };
}

interface Pending {
  resolve(reply: Reply): void;
  reject(error: Error): void;
}

/** What the pool needs of a worker; a test hands in its own. */
export interface WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
}

interface Slot {
  worker: WorkerLike | undefined;
  busy: number;
  /** Bytes of pixels its jobs decoded or drew since it started. */
  spent: number;
  idle: ReturnType<typeof setTimeout> | undefined;
}

/**
 * When a worker is replaced by a fresh one. The web view keeps what a
 * worker's decodes leave behind (the whole picture, decoded before it is
 * scaled) until the worker's heap is collected, which hardly happens: a grid
 * of twenty large pictures left half a gigabyte so. A worker that has spent
 * `spentBytes` is ended as soon as it has nothing to do, and one that has
 * spent any is ended once it has had nothing to do for `idleMs`; ending it
 * gives all of that back at once.
 */
export interface Retirement {
  spentBytes: number;
  idleMs: number;
}

export const RETIREMENT: Retirement = { spentBytes: 96 * 2 ** 20, idleMs: 1500 };

export class WorkerPool {
  private readonly slots: Slot[] = [];
  private readonly pending = new Map<number, Pending>();
  private nextId = 0;
  private started = 0;
  /** How many callers want a started worker at hand (`keepReady`). */
  private readyWanted = 0;

  constructor(
    size: number,
    private readonly spawn: () => WorkerLike,
    private readonly retirement: Retirement = RETIREMENT,
  ) {
    for (let i = 0; i < size; i++) this.slots.push({ worker: undefined, busy: 0, spent: 0, idle: undefined });
  }

  /** Workers started so far and those running now (for tests). */
  get counts(): { started: number; running: number } {
    return { started: this.started, running: this.slots.filter((slot) => slot.worker !== undefined).length };
  }

  private workerOf(slot: Slot): WorkerLike {
    if (slot.worker !== undefined) return slot.worker;
    const worker = this.spawn();
    this.started++;
    worker.onmessage = (event: MessageEvent) => {
      const data = event.data as Reply;
      slot.busy--;
      // The worker forgets a kept decode that long after its last use.
      if (this.kept?.slot === slot && this.kept.until === Infinity) this.kept.until = performance.now() + KEEP_MS;
      this.rest(slot);
      const waiting = this.pending.get(data.id);
      if (!waiting) return;
      this.pending.delete(data.id);
      if (data.error !== undefined) waiting.reject(new Error(data.error));
      else waiting.resolve(data);
    };
    slot.worker = worker;
    return worker;
  }

  // A worker with nothing to do: ended now when it has spent its share,
  // else later, but never while it keeps a decode it was asked to keep
  // (each render that asks for that decode, by its bytes or by its name,
  // keeps it a while longer).
  private rest(slot: Slot): void {
    if (slot.busy > 0 || slot.spent === 0) return;
    const keptUntil = this.kept?.slot === slot ? this.kept.until : 0;
    const now = performance.now();
    if (slot.spent >= this.retirement.spentBytes && keptUntil <= now) {
      this.retire(slot);
      return;
    }
    clearTimeout(slot.idle);
    const wait = Math.max(this.retirement.idleMs, keptUntil - now);
    if (!Number.isFinite(wait)) return;
    slot.idle = setTimeout(() => {
      slot.idle = undefined;
      if (slot.busy > 0) return;
      if (this.kept?.slot === slot && this.kept.until > performance.now()) this.rest(slot);
      else this.retire(slot);
    }, wait);
  }

  // The decode a worker kept ends with it: renders that would have asked
  // for it read and decode the stored file instead.
  private retire(slot: Slot): void {
    clearTimeout(slot.idle);
    slot.idle = undefined;
    slot.worker?.terminate();
    slot.worker = undefined;
    slot.spent = 0;
    if (this.kept?.slot === slot) this.kept = undefined;
    this.makeReady();
  }

  /**
   * Keeps a started worker at hand until the returned function is called,
   * for a picture the user is about to pick: a fresh worker takes a tenth
   * of a second more for its first picture. One that has decoded is ended as
   * usual, and another is started in its place.
   */
  keepReady(): () => void {
    this.readyWanted++;
    this.makeReady();
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.readyWanted--;
    };
  }

  // A worker that has decoded nothing yet is never ended for idling.
  private makeReady(): void {
    if (this.readyWanted === 0 || this.slots.some((slot) => slot.worker !== undefined && slot.spent === 0)) return;
    const slot = this.slots.find((entry) => entry.worker === undefined);
    if (slot === undefined) return;
    this.post(slot, { kind: "warm" }, []).then(
      (reply) => reply.bitmap?.close(),
      () => {},
    );
  }

  // The worker that keeps a checked picture's decode, and how to know its bytes again.
  private kept: { slot: Slot; print: string; until: number } | undefined;

  /** How the kept decode's bytes are known, while the worker keeps it. */
  keptPrint(): string | undefined {
    return this.kept !== undefined && performance.now() < this.kept.until ? this.kept.print : undefined;
  }

  /** Runs `job` in a worker; `spends` is the bytes of pixels it decodes or draws. */
  send(job: Job, transfer: Transferable[], spends: number, print?: string): Promise<Reply> {
    const kept = this.kept !== undefined && performance.now() < this.kept.until ? this.kept : undefined;
    const slot =
      print !== undefined && kept?.print === print && !(job.kind === "decode" && job.keep)
        ? kept.slot
        : // Of the least busy, a started one.
          this.slots.reduce((a, b) =>
            b.busy < a.busy || (b.busy === a.busy && a.worker === undefined && b.worker !== undefined) ? b : a,
          );
    if ((job.kind === "decode" || job.kind === "kept") && print !== undefined) {
      if (job.kind === "decode" && job.keep) this.kept = { slot, print, until: Infinity };
      else if (kept?.slot === slot && kept.print === print) this.kept = { ...kept, until: Infinity };
    }
    slot.spent += spends;
    return this.post(slot, job, transfer);
  }

  private post(slot: Slot, job: Job, transfer: Transferable[]): Promise<Reply> {
    const worker = this.workerOf(slot);
    clearTimeout(slot.idle);
    slot.idle = undefined;
    const id = this.nextId++;
    slot.busy++;
    return new Promise<Reply>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      worker.postMessage({ id, job }, transfer);
    });
  }
}

let pool: WorkerPool | null | undefined;

let program: string | undefined;

function spawnWorker(): Worker {
  // The shared function keeps its own name in the text, whatever a minifier made of it.
  program ??= URL.createObjectURL(
    new Blob(
      [
        `${whiteRgbDeflated.toString()}\n${rgbaRowsDeflated.toString()}\n${decodedSize.toString()}\n${decodeFitted.toString()}\n(${workerMain.toString()})(${KEEP_MS}, ${BLOB_PIECE})`,
      ],
      { type: "text/javascript" },
    ),
  );
  return new Worker(program);
}

// Bytes of pixels a decode makes: the whole picture where its header tells
// its size (the web view decodes it whole before scaling it), else a guess
// from its file's size.
export const decodeSpends = (bytes: ArrayLike<number>, natural: { width: number; height: number } | undefined) =>
  natural ? natural.width * natural.height * 4 : bytes.length * 4;

/** The workers, made on first use; null where the web view offers none that can draw. */
function workerPool(): WorkerPool | null {
  if (pool !== undefined) return pool;
  try {
    const cores = globalThis.navigator?.hardwareConcurrency || 2;
    pool =
      typeof Worker === "function" && typeof OffscreenCanvas === "function" && typeof createImageBitmap === "function"
        ? new WorkerPool(Math.max(1, Math.min(4, cores - 1)), spawnWorker)
        : null;
  } catch {
    pool = null;
  }
  return pool;
}

/** Keeps an image worker started while a picture may be picked; call the returned function once none may be. */
export function keepImageWorkerReady(): () => void {
  return workerPool()?.keepReady() ?? (() => {});
}

/** Whether encoding runs in workers here (for figures). */
export function encodesInWorkers(): boolean {
  return workerPool() !== null;
}

function encodeHere(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob(
      (blob) => (blob ? resolve(blob) : reject(new Error("Unable to encode the image as PNG"))),
      "image/png",
    ),
  );
}

// Pixels a task reads back at most: a sheet read whole holds the page's
// thread for tens of milliseconds.
const READ_PIXELS = 1 << 20;

/**
 * The canvas's pixels as RGBA rows (not premultiplied), read back a strip a
 * task, for a worker to take. Workers are handed pixels, never a bitmap
 * made of the canvas: in this web view, after the image workers have decoded
 * pictures and been replaced for a few seconds (it was seen to begin just
 * after one was ended), every bitmap made of a canvas comes out transparent
 * for the rest of the page's life, and so would every card and sheet encoded
 * from one. The canvas must not change until this resolves.
 */
export async function canvasPixels(canvas: HTMLCanvasElement): Promise<ArrayBuffer> {
  const { width, height } = canvas;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("Unable to get canvas context");
  const pixels = new Uint8ClampedArray(width * height * 4);
  const rows = Math.max(1, Math.floor(READ_PIXELS / width));
  for (let top = 0; top < height; top += rows) {
    if (top > 0) await new Promise((resolve) => setTimeout(resolve, 0));
    pixels.set(context.getImageData(0, top, width, Math.min(rows, height - top)).data, top * width * 4);
  }
  return pixels.buffer;
}

/**
 * The canvas as a PNG Blob. The canvas may be changed or released as soon as
 * this returns: the workers encode a copy.
 */
export async function encodePng(canvas: HTMLCanvasElement): Promise<Blob> {
  const workers = workerPool();
  if (workers === null || canvas.width === 0 || canvas.height === 0) return encodeHere(canvas);
  const { width, height } = canvas;
  const pixels = await canvasPixels(canvas);
  const reply = await workers.send({ kind: "png", pixels, width, height }, [pixels], width * height * 4);
  return reply.blob ?? pngFile(width, height, "rgba", new Uint8Array(reply.data!));
}

/** PNG bytes as a PDF page image (RGB on white, deflated), made by a worker; null where there are none. */
export async function pngAsRgb(bytes: Uint8Array): Promise<RgbImage | null> {
  const workers = workerPool();
  if (workers === null) return null;
  const copy = bytes.slice().buffer;
  const reply = await workers.send({ kind: "rgb", bytes: copy }, [copy], decodeSpends(bytes, headerSize(bytes)));
  return { width: reply.width!, height: reply.height!, data: new Uint8Array(reply.data!) };
}

/** A worker's decode, copied into a canvas of the page's own; `close` lets its pixels go at once. */
export interface PagePixels extends Decoded {
  source: HTMLCanvasElement;
  width: number;
  height: number;
}

/**
 * The bitmap's pixels in a canvas of the page's, the bitmap closed. A bitmap
 * a worker made keeps, in one web view, that worker's whole memory from
 * being given back for as long as it lives (the full-size decodes of every
 * picture it scaled among it), and closing it once the worker has ended
 * brings down the page's process; a copy made at once depends on neither.
 */
function pageCopy(bitmap: ImageBitmap): PagePixels {
  const { width, height } = bitmap;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  try {
    const context = canvas.getContext("2d");
    if (context === null) throw new Error("Unable to get canvas context");
    context.drawImage(bitmap, 0, 0);
  } finally {
    bitmap.close();
  }
  return {
    source: canvas,
    width,
    height,
    bytes: width * height * 4,
    close: () => {
      canvas.width = 0;
      canvas.height = 0;
    },
  };
}

/**
 * Decodes image bytes in a worker, `natural` pixels large where the file's
 * header tells, to the size `fit` gives (to `size` when the caller knows it
 * from that header), copied onto the page; null
 * where there are no workers. Rejects when the bytes do not decode.
 */
export async function decodeInWorker(
  bytes: Uint8Array,
  type: string | undefined,
  fit: DecodeFit,
  size?: { width: number; height: number },
  natural?: { width: number; height: number },
): Promise<PagePixels | null> {
  const workers = workerPool();
  if (workers === null) return null;
  // Taken before the bytes go: a transferred buffer reads as empty.
  const print = bytesPrint(bytes);
  const spends = decodeSpends(bytes, natural);
  const copy =
    bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
  const reply = await workers.send(
    { kind: "decode", bytes: copy as ArrayBuffer, type: type ?? "", fit, size },
    [copy as ArrayBuffer],
    spends,
    print,
  );
  return pageCopy(reply.bitmap!);
}

// A copy of a camera's photo is made a few megabytes a task: all at once, a
// 108 MP one's holds the page's thread 50 ms.
const COPY_PIECE = 4 * 1024 * 1024;

async function copiedInPieces(bytes: Uint8Array): Promise<ArrayBuffer> {
  const copy = new Uint8Array(bytes.length);
  for (let at = 0; at < bytes.length; at += COPY_PIECE) {
    if (at > 0) await new Promise((resolve) => setTimeout(resolve, 0));
    copy.set(bytes.subarray(at, at + COPY_PIECE), at);
  }
  return copy.buffer;
}

/** The picture whose decode a worker keeps, as the page's caller holds it. */
let keptFrom:
  | { bytes: WeakRef<Uint8Array>; print: string; token: number; natural: { width: number; height: number } | undefined }
  | undefined;
/** Names under which renders ask for the kept decode (a stored file's, once it is stored). */
const keptNames = new Map<string, number>();

/**
 * Decodes a picture `natural` pixels large (as its header tells; undefined
 * when it tells none) in a worker to `fit`, keeping the decode there a few
 * seconds at up to `KEEP_SIDE` on a side, and no larger than `box` on each
 * axis where the caller knows the box the picture's renders decode it for: a
 * decode of the same bytes in that time (the renders of a card showing a
 * picture just picked) is scaled from it instead of decoding the picture once
 * more. `bytes` stay the caller's;
 * once stored, `nameKeptDecode` lets renders ask for the decode by the
 * stored file's name without reading them back. Null where there are no
 * workers.
 */
export async function decodeAndKeep(
  bytes: Uint8Array,
  type: string | undefined,
  fit: DecodeFit,
  natural: { width: number; height: number } | undefined,
  box?: { width: number; height: number },
): Promise<PagePixels | null> {
  const size = natural && decodedSize(natural.width, natural.height, { maxSide: KEEP_SIDE, box });
  const smaller = size && (size.width < natural.width || size.height < natural.height) ? size : undefined;
  keptFrom = undefined;
  keptNames.clear();
  const workers = workerPool();
  if (workers === null) return null;
  const print = bytesPrint(bytes);
  // A copy goes to the worker: the caller's bytes are the ones it stores.
  const copy = await copiedInPieces(bytes);
  const reply = await workers.send(
    { kind: "decode", bytes: copy, type: type ?? "", fit, size: smaller, keep: { natural } },
    [copy],
    decodeSpends(bytes, natural),
    print,
  );
  const pixels = pageCopy(reply.bitmap!);
  if (reply.token !== undefined) keptFrom = { bytes: new WeakRef(bytes), print, token: reply.token, natural };
  return pixels;
}

/**
 * Makes the decode kept of `bytes` (the very array that was checked)
 * known as `name`; nothing when no worker keeps it any more.
 */
export function nameKeptDecode(bytes: Uint8Array, name: string): void {
  const from = keptFrom;
  if (from === undefined || from.bytes.deref() !== bytes) return;
  if (workerPool()?.keptPrint() !== from.print || bytesPrint(bytes) !== from.print) return;
  keptNames.set(name, from.token);
}

/** Forgets the names that `matches` (their file was written anew or removed). */
export function forgetKeptNames(matches: (name: string) => boolean): void {
  for (const name of [...keptNames.keys()]) if (matches(name)) keptNames.delete(name);
}

/**
 * The decode kept under `name`, scaled to `fit` by the worker that keeps it
 * and copied onto the page like any of its decodes; null when there is
 * none, it is gone (with its worker, too), or it holds fewer pixels than
 * `fit` asks for.
 */
export async function decodeKept(name: string, fit: DecodeFit): Promise<PagePixels | null> {
  const token = keptNames.get(name);
  const workers = workerPool();
  const print = workers?.keptPrint();
  if (token === undefined || workers === null || print === undefined || keptFrom === undefined) return null;
  // What the worker draws: the kept decode scaled to `fit` (not counted
  // where the picture's header told no size; the decode it keeps was).
  const natural = keptFrom.natural;
  const drawn = natural && decodedSize(natural.width, natural.height, fit);
  const spends = drawn ? drawn.width * drawn.height * 4 : 0;
  const reply = await workers.send({ kind: "kept", token, fit }, [], spends, print);
  return reply.bitmap === undefined ? null : pageCopy(reply.bitmap);
}

// Enough of the bytes to tell the kept picture's from others' at a glance,
// in a few dozen reads; the worker compares them whole.
function bytesPrint(bytes: Uint8Array): string {
  const samples = [bytes.length];
  const step = Math.max(1, Math.floor(bytes.length / 61));
  for (let i = 0; i < bytes.length; i += step) samples.push(bytes[i]);
  return samples.join(",");
}

/** A Blob's bytes as a base64 data URL. */
export async function blobToDataUrl(blob: Blob): Promise<string> {
  const toBase64 = (Uint8Array.prototype as unknown as { toBase64?: (this: Uint8Array) => string }).toBase64;
  if (toBase64)
    return `data:${blob.type || "image/png"};base64,` + toBase64.call(new Uint8Array(await blob.arrayBuffer()));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error ?? new Error("Unable to read the image"));
    reader.readAsDataURL(blob);
  });
}
