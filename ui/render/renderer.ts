// Renders one side of a card onto a canvas and into PNG data URLs.

import type { Card, Category, FileEntry, Layout, LayoutElement, Project, TextElement } from "../storage/types";
import { type Context2D, type StoredFiles, applyBorder, applyColor, applyImage } from "./canvas";
import { applyText } from "./canvasText";

export type Side = "front" | "back";
/** Two PNG data URLs, or ("aborted", "aborted") for a cancelled render. */
export type RenderedPair = [string, string];

export const ABORTED: RenderedPair = ["aborted", "aborted"];

/** Storage refuses a missing project with this text; failing before any drawing keeps it. */
function requireProject(project: Project | undefined): Project {
  if (project === undefined) throw new Error("Database hasn't been loaded");
  return project;
}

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
  ): Promise<void> {
    const { x, y, width: w, height: h } = element.pos;
    ctx.save();
    try {
      ctx.translate(x + bleedOffset + w / 2, y + bleedOffset + h / 2);
      ctx.rotate((element.angle * Math.PI) / 180);
      ctx.translate(-w / 2, -h / 2);
      switch (element.type) {
        case "image":
          await applyImage(ctx, element, card, category, project, store);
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
    const bleed = bleedIncluded ? layout.margin || 0 : 0;
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(0, Math.trunc(layout.width + 2 * bleed));
    canvas.height = Math.max(0, Math.trunc(layout.height + 2 * bleed));
    const ctx = canvas.getContext("2d");
    if (ctx === null) throw new Error("Unable to get canvas context");
    // A colour the canvas refuses leaves black, the canvas's own fill colour.
    ctx.fillStyle = layout.bgColor;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const elements: LayoutElement[] = structuredClone(layout.elements);
    for (let i = elements.length - 1; i >= 0; i--) {
      await applyElement(ctx, elements[i], card, category, bleed, open, fileList);
      if (signal?.aborted) break;
    }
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
    const files = await store.listFiles(requireProject(project));
    const canvas = await generateImage(card, layout, category, "front", bleedIncluded, project, signal, files);
    if (signal?.aborted) return [...ABORTED];
    // Both sides of one layout draw identically, so one render serves both.
    const image = canvas.toDataURL("image/png");
    return [image, image];
  }

  return { generateCard, generateImage, applyElement };
}
