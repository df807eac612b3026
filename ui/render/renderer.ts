// Renders one side of a card onto a canvas and into PNG data URLs.

import type { Card, Category, FileEntry, Layout, LayoutElement, Project, TextElement } from "../storage/types";
import {
  type Context2D,
  type DecodedImage,
  type StoredFiles,
  applyBorder,
  applyColor,
  applyImage,
  loadElementImage,
} from "./canvas";
import { applyText } from "./canvasText";

export type Side = "front" | "back";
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

export interface Renderer {
  generateCard(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    bleedIncluded?: boolean,
    project?: Project,
    signal?: AbortSignal,
  ): Promise<RenderedPair>;
  generateImage(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    side?: Side,
    bleedIncluded?: boolean,
    project?: Project,
    signal?: AbortSignal,
    files?: readonly FileEntry[],
  ): Promise<HTMLCanvasElement>;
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

/** A renderer that reads stored files (images, symbols) through `store`. */
export function createRenderer(store: StoredFiles): Renderer {
  async function applyElement(
    ctx: Context2D,
    element: LayoutElement,
    card: Card,
    category: Category | undefined,
    bleedOffset = 0,
    project: Project,
    files: readonly FileEntry[],
    prepared?: Promise<DecodedImage | undefined>,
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
        default:
          await applyText(ctx, element as TextElement, card, category, project, files, store);
      }
    } finally {
      ctx.restore();
    }
  }

  /** Draws the layout onto `canvas`, which has the render's size and a fresh drawing state. */
  async function drawLayout(
    canvas: HTMLCanvasElement,
    card: Card,
    layout: Layout,
    category: Category | undefined,
    bleed: number,
    project: Project,
    signal: AbortSignal | undefined,
    files: readonly FileEntry[],
  ): Promise<void> {
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (ctx === null) throw new Error("Unable to get canvas context");
    // A colour the canvas refuses leaves black, the canvas's own fill colour.
    ctx.fillStyle = layout.bgColor;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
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
    try {
      for (; next >= 0; next--) {
        await applyElement(ctx, elements[next], card, category, bleed, project, files, images[next]);
        if (signal?.aborted) break;
      }
    } finally {
      // Images whose turn never came are released.
      for (let i = next - 1; i >= 0; i--) images[i]?.then((image) => image?.close(), () => {});
    }
  }

  function renderSize(layout: Layout, bleedIncluded: boolean) {
    const bleed = bleedIncluded ? layout.margin || 0 : 0;
    // A size that is no finite number of pixels has none.
    const pixels = (length: number) => (Number.isFinite(length) && length > 0 ? Math.trunc(length) : 0);
    const width = pixels(layout.width + 2 * bleed);
    const height = pixels(layout.height + 2 * bleed);
    return { bleed, width, height };
  }

  async function generateImage(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    _side: Side = "front",
    bleedIncluded = false,
    project?: Project,
    signal?: AbortSignal,
    files?: readonly FileEntry[],
  ): Promise<HTMLCanvasElement> {
    const open = requireProject(project);
    const fileList = files ?? (await store.listFiles(open));
    const { bleed, width, height } = renderSize(layout, bleedIncluded);
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    await drawLayout(canvas, card, layout, category, bleed, open, signal, fileList);
    return canvas;
  }

  async function generateCard(
    card: Card,
    layout: Layout,
    category: Category | undefined,
    bleedIncluded = false,
    project?: Project,
    signal?: AbortSignal,
  ): Promise<RenderedPair> {
    const open = requireProject(project);
    const files = await store.listFiles(open);
    const { bleed, width, height } = renderSize(layout, bleedIncluded);
    if (width === 0 || height === 0) return [EMPTY_IMAGE, EMPTY_IMAGE];
    // Only the data URL leaves here, so the canvas can serve the next render.
    const canvas = spareCanvases.take(width, height);
    await drawLayout(canvas, card, layout, category, bleed, open, signal, files);
    if (signal?.aborted) {
      spareCanvases.give(canvas);
      return [...ABORTED];
    }
    // Both sides of one layout draw identically, so one render serves both.
    const image = canvas.toDataURL("image/png");
    spareCanvases.give(canvas);
    return [image, image];
  }

  return { generateCard, generateImage, applyElement };
}
