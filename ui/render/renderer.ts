// Renders one side of a card onto a canvas and into PNG data URLs.

import type { Card, Category, FileEntry, Layout, LayoutElement, Project } from "../storage/types";
import { assertNever } from "../storage/elementGuards";
import {
  type Context2D,
  type ImageBox,
  type StoredFiles,
  applyBorder,
  applyColor,
  applyImage,
  decodeDrawable,
  loadElementImage,
} from "./canvas";
import { applyText } from "./canvasText";
import type { Decoded, DecodedImageCache, Lease } from "./decodedImages";
import type { DecodeFit } from "./imageWorkers";
import { blobToDataUrl, decodeKept, decodeSpends, encodePng, forgetKeptNames, nameKeptDecode } from "./imageWorkers";
import { headerSize } from "./imageType";
import { RenderQueue } from "./renderQueue";

/** Two PNG data URLs, or ("aborted", "aborted") for a cancelled render. */
export type RenderedPair = [string, string];

export const ABORTED: RenderedPair = ["aborted", "aborted"];

/**
 * The image of a layout without pixels (no width or no height, bleed
 * included): the data URL of no bytes, which is what a canvas of that size
 * encodes to. Whoever shows or prints it draws nothing in its place.
 */
export const EMPTY_IMAGE = "data:,";

export const isEmptyImage = (image: string) => image === EMPTY_IMAGE;

/** Storage refuses a missing project with this text; failing before any drawing keeps it. */
function requireProject(project: Project | undefined): Project {
  if (project === undefined) throw new Error("Database hasn't been loaded");
  return project;
}

/**
 * Canvases of finished renders, kept for the next render of the same size:
 * allocating a card-sized canvas costs about as much as encoding it.
 */
class SpareCanvases {
  private readonly bySize = new Map<string, HTMLCanvasElement[]>();
  private count = 0;
  constructor(private readonly limit: number) {}

  take(width: number, height: number): HTMLCanvasElement {
    const canvas = this.bySize.get(`${width}x${height}`)?.pop();
    if (canvas === undefined) {
      const fresh = document.createElement("canvas");
      fresh.width = width;
      fresh.height = height;
      return fresh;
    }
    this.count--;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (ctx !== null) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, width, height);
      ctx.fillStyle = "#000000";
    }
    return canvas;
  }

  give(canvas: HTMLCanvasElement): void {
    if (this.count >= this.limit) return;
    const key = `${canvas.width}x${canvas.height}`;
    const list = this.bySize.get(key) ?? [];
    list.push(canvas);
    this.bySize.set(key, list);
    this.count++;
  }
}

const spareCanvases = new SpareCanvases(4);

/** How a render is made; each entry may be left out. */
export interface RenderOptions {
  /** Adds the layout's margin as bleed on every side. */
  bleedIncluded?: boolean;
  /** The open project whose files the render reads; a render without one is refused. */
  project?: Project;
  /** Its owner may abort it at any moment; the render only reads whether it has been. */
  signal?: AbortSignal;
  /**
   * The project's stored files. Every render reads the file list (for the
   * symbols of its text) once; a caller that holds it hands it in, and then
   * the render reads none.
   */
  files?: readonly FileEntry[];
}

/** How a render onto a canvas is drawn, beside the common options. */
export interface ImageOptions extends RenderOptions {
  /**
   * Drawn this many times its size, on a canvas of the render's size times
   * `scale` rounded up; its own size when left out.
   */
  scale?: number;
  /**
   * Fills the canvas with the layout's background colour first (as when left
   * out); without it the canvas stays clear beneath the elements, which
   * still fall back to that colour where the canvas refuses theirs, so
   * renders of parts of a layout stacked over each other draw the whole.
   */
  background?: boolean;
}

export interface Renderer {
  /** Two renders of the layout given, labelled front and back, drawn the same. */
  generateCard(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    options?: RenderOptions,
  ): Promise<RenderedPair>;
  generateImage(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    options?: ImageOptions,
  ): Promise<HTMLCanvasElement>;
  /**
   * One render drawn `scale` times its size, as a PNG Blob; undefined when
   * `signal` was aborted first, and then nothing is encoded.
   */
  renderBlob(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    options: RenderOptions & { scale: number },
  ): Promise<Blob | undefined>;
  applyElement(
    ctx: Context2D,
    element: LayoutElement,
    card: Card,
    category: Category | undefined,
    bleedOffset: number,
    project: Project,
    files: readonly FileEntry[],
  ): Promise<void>;
}

/**
 * Decoded images are kept at most this long on a side where nothing tells
 * the box they are drawn into (symbols in text): twice the boxes of a
 * common card layout.
 */
export const DECODED_MAX_SIDE = 1536;

/**
 * An image element's picture is kept with no more pixels than its box, at
 * most this long on a side: a photo decoded at full size for a box a fifth of
 * its width holds 25 times the pixels the card can show. Renders never draw
 * an image larger than its box (prints render cards at their layout's size),
 * so this loses nothing a card shows.
 */
export const DECODED_BOX_MAX_SIDE = 4096;

/**
 * The box an image is decoded for: the element's box rounded up to a step of
 * a fourth of an octave on each side, so a resize by the pointer decodes the
 * picture anew only every 19 %, not at every step.
 */
export function decodeBox(box: ImageBox): ImageBox | undefined {
  const step = (length: number) =>
    Math.min(DECODED_BOX_MAX_SIDE, Math.ceil(2 ** (Math.ceil(Math.log2(length) * 4 - 1e-9) / 4)));
  if (!(box.width >= 1 && box.height >= 1 && Number.isFinite(box.width) && Number.isFinite(box.height)))
    return undefined;
  return { width: step(box.width), height: step(box.height) };
}

// The web view decodes a picture whole before scaling it, in a worker that
// gives the memory back only when it ends. Two decodes run at once (a grid of
// twenty large pictures shows in 60 % of the time one at a time takes), but a
// second only while the two hold no more than `DECODES_BUDGET` of full-size
// pixels, so two camera photos are never whole in memory together. The host's
// reads of the next files run meanwhile (on a grid of large pictures the reads
// take about half as long as the decodes): one more load than decodes, its
// bytes small beside a decode.
const DECODES_AT_ONCE = 2;
const DECODES_BUDGET = 96 * 2 ** 20;
const LOADS_AT_ONCE = DECODES_AT_ONCE + 1;

// Drawing gives the page its thread back between elements once it has held
// it this long: a layout of large pictures takes tens of milliseconds an
// element, and as one task it would stall input (a drag) for the whole card.
// A render superseded meanwhile stops at the next element.
const DRAW_SLICE_MS = 12;

/** Resolves after the page's pending events have run; unlike a timeout, never clamped. */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(undefined);
  });
}

// A scope per open project object, so a project opened anew (restored,
// imported over) never draws what another one stored under the same file id.
const scopes = new WeakMap<Project, number>();
let nextScope = 0;
const scopeOf = (project: Project) => {
  let scope = scopes.get(project);
  if (scope === undefined) scopes.set(project, (scope = nextScope++));
  return scope;
};
// Scope, the size decoded for and the file; the file id may hold any character, so it stands last.
const imageKey = (project: Project, fileId: string, box: ImageBox | undefined) =>
  `${scopeOf(project)}\u0000${box ? `${box.width}x${box.height}` : ""}\u0000${fileId}`;

/** The pixel size of a layout's render, with its bleed on every side when included; 0 where it has none. */
export function renderSize(layout: Layout, bleedIncluded: boolean): { bleed: number; width: number; height: number } {
  const bleed = bleedIncluded ? layout.margin || 0 : 0;
  // A size that is no finite number of pixels has none.
  const pixels = (length: number) => (Number.isFinite(length) && length > 0 ? Math.trunc(length) : 0);
  const width = pixels(layout.width + 2 * bleed);
  const height = pixels(layout.height + 2 * bleed);
  return { bleed, width, height };
}

// The name a picture just picked is asked for by, in the worker that keeps its decode.
const pickedName = (project: Project, fileId: string) => `${scopeOf(project)}\u0000${fileId}`;

/**
 * Lets the renders that follow a picture's storing (the tiles of the card
 * it was picked for) draw it from the decode its check kept, instead of
 * reading the stored file back and decoding it again. `bytes` are the array
 * that was checked and stored as `fileId`.
 */
export function adoptPickedPicture(project: Project, fileId: string, bytes: Uint8Array): void {
  nameKeptDecode(bytes, pickedName(project, fileId));
}

/** Forgets the decoded images of one stored file, at every size, in every project scope. */
export function forgetDecodedFile(images: DecodedImageCache, fileId: string): void {
  images.forget((key) => key.slice(key.indexOf("\u0000", key.indexOf("\u0000") + 1) + 1) === fileId);
  forgetKeptNames((name) => name.slice(name.indexOf("\u0000") + 1) === fileId);
}

/** The picture just picked as `fileId`, from the decode its check kept; undefined when none is kept. */
async function pickedDecode(project: Project, fileId: string, fit: DecodeFit): Promise<Decoded | undefined> {
  return (await decodeKept(pickedName(project, fileId), fit).catch(() => null)) ?? undefined;
}

/**
 * A renderer that reads stored files (images, symbols) through `store`.
 * With `images`, each stored image is decoded once and shared by every render.
 */
export function createRenderer(source: StoredFiles, options: { images?: DecodedImageCache } = {}): Renderer {
  const decoded = options.images;
  const loads = new RenderQueue(LOADS_AT_ONCE);
  const decodes = new RenderQueue(DECODES_AT_ONCE, DECODES_BUDGET);
  const store: StoredFiles = decoded
    ? {
        listFiles: (project) => source.listFiles(project),
        loadFile: (project, fileId) => source.loadFile(project, fileId),
        leaseImage: (project, fileId, box): Promise<Lease | undefined> => {
          const fitted = box && decodeBox(box);
          const fit = fitted ? { maxSide: DECODED_BOX_MAX_SIDE, box: fitted } : { maxSide: DECODED_MAX_SIDE };
          return decoded.acquire(imageKey(project, fileId, fitted), async () => {
            const picked = await pickedDecode(project, fileId, fit);
            if (picked !== undefined) return picked;
            return loads.run(async () => {
              const bytes = await source.loadFile(project, fileId);
              if (bytes === undefined || bytes === null) return undefined;
              return decodes.run(() => decodeDrawable(bytes, fit, true), {
                weight: decodeSpends(bytes, bytes instanceof Uint8Array ? headerSize(bytes) : undefined),
              });
            });
          });
        },
      }
    : source;
  async function applyElement(
    ctx: Context2D,
    element: LayoutElement,
    card: Card,
    category: Category | undefined,
    bleedOffset = 0,
    project: Project,
    files: readonly FileEntry[],
    prepared?: Promise<Lease | undefined>,
  ): Promise<void> {
    const { x, y, width: w, height: h } = element.pos;
    ctx.save();
    try {
      ctx.translate(x + bleedOffset + w / 2, y + bleedOffset + h / 2);
      ctx.rotate((element.angle * Math.PI) / 180);
      ctx.translate(-w / 2, -h / 2);
      switch (element.type) {
        case "image":
          await applyImage(ctx, element, card, category, project, store, prepared);
          break;
        case "color":
          applyColor(ctx, element, card, category);
          break;
        case "border":
          applyBorder(ctx, element, card, bleedOffset);
          break;
        case "text":
          await applyText(ctx, element, card, category, project, files, store);
          break;
        default:
          assertNever(element);
      }
    } finally {
      ctx.restore();
    }
  }

  /**
   * Draws the layout onto `canvas`, which has the render's size (times
   * `scale`) and a fresh drawing state.
   */
  async function drawLayout(
    canvas: HTMLCanvasElement,
    card: Card,
    layout: Layout,
    category: Category | undefined,
    bleed: number,
    project: Project,
    signal: AbortSignal | undefined,
    files: readonly FileEntry[],
    scale = 1,
    background = true,
  ): Promise<void> {
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (ctx === null) throw new Error("Unable to get canvas context");
    // A colour the canvas refuses leaves black, the canvas's own fill colour.
    ctx.fillStyle = layout.bgColor;
    if (background) ctx.fillRect(0, 0, canvas.width, canvas.height);
    // Every element saves and restores the state over this, so each starts from the scale.
    if (scale !== 1) ctx.scale(scale, scale);
    const elements: LayoutElement[] = structuredClone(layout.elements);
    // Image files load and decode off the drawing path, while the elements
    // beneath them are drawn; each is awaited at its turn, so a failure still
    // surfaces in drawing order.
    const images = elements.map((element) => {
      if (element.type !== "image") return undefined;
      const image = loadElementImage(element, card, category, project, store);
      image.catch(() => {});
      return image;
    });
    let next = elements.length - 1;
    let sliceStart = performance.now();
    try {
      for (; next >= 0; next--) {
        await applyElement(ctx, elements[next], card, category, bleed, project, files, images[next]);
        if (signal?.aborted) break;
        if (next > 0 && performance.now() - sliceStart > DRAW_SLICE_MS) {
          await yieldToPage();
          if (signal?.aborted) break;
          sliceStart = performance.now();
        }
      }
    } finally {
      // Images whose turn never came are released.
      for (let i = next - 1; i >= 0; i--)
        images[i]?.then(
          (image) => image?.release(),
          () => {},
        );
    }
  }

  async function generateImage(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    { bleedIncluded = false, project, signal, files, scale = 1, background = true }: ImageOptions = {},
  ): Promise<HTMLCanvasElement> {
    const open = requireProject(project);
    const fileList = files ?? (await store.listFiles(open));
    const { bleed, width, height } = renderSize(layout, bleedIncluded);
    const canvas = document.createElement("canvas");
    canvas.width = Math.ceil(width * scale);
    canvas.height = Math.ceil(height * scale);
    await drawLayout(canvas, card, layout, category, bleed, open, signal, fileList, scale, background);
    return canvas;
  }

  async function generateCard(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    { bleedIncluded = false, project, signal, files }: RenderOptions = {},
  ): Promise<RenderedPair> {
    const open = requireProject(project);
    const fileList = files ?? (await store.listFiles(open));
    const { bleed, width, height } = renderSize(layout, bleedIncluded);
    if (width === 0 || height === 0) return [EMPTY_IMAGE, EMPTY_IMAGE];
    // Only the data URL leaves here, so the canvas can serve the next render.
    const canvas = spareCanvases.take(width, height);
    await drawLayout(canvas, card, layout, category, bleed, open, signal, fileList);
    if (signal?.aborted) {
      spareCanvases.give(canvas);
      return [...ABORTED];
    }
    // Both sides of one layout draw identically, so one render serves both.
    let encoded: Blob;
    try {
      encoded = await encodePng(canvas);
    } finally {
      spareCanvases.give(canvas);
    }
    const image = await blobToDataUrl(encoded);
    return [image, image];
  }

  async function renderBlob(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    { bleedIncluded = false, project, signal, files, scale }: RenderOptions & { scale: number },
  ): Promise<Blob | undefined> {
    const open = requireProject(project);
    if (signal?.aborted) return undefined;
    const fileList = files ?? (await store.listFiles(open));
    if (signal?.aborted) return undefined;
    const { bleed, width, height } = renderSize(layout, bleedIncluded);
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(1, Math.round(width * scale));
    canvas.height = Math.max(1, Math.round(height * scale));
    try {
      await drawLayout(
        canvas,
        card,
        layout,
        category,
        bleed,
        open,
        signal,
        fileList,
        canvas.width / Math.max(1, width),
      );
      if (signal?.aborted) return undefined;
      return await encodePng(canvas);
    } finally {
      canvas.width = 0;
      canvas.height = 0;
    }
  }

  return { generateCard, generateImage, renderBlob, applyElement };
}
