// The layout preview's image: the card rendered with the layout, and the
// outlines, selection and handle under the pointer drawn over it.

import { encodePng } from "../render/imageWorkers";
import { renderSize, type Renderer } from "../render/renderer";
import type { Card, Category, Layout, Project } from "../storage/types";
import type { Handle } from "./geometry";

export interface Highlight {
  handle: Handle;
  index: number;
}

// The last preview whose render finished uncancelled, for the whole page: a
// cancelled render draws its outlines over it instead.
let lastImageUrl = "";

/** Forgets the last finished preview (for tests). */
export function resetLastImage(): void {
  lastImageUrl = "";
}

function decode(url: string): Promise<HTMLImageElement | undefined> {
  if (url === "") return Promise.resolve(undefined);
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(undefined);
    image.src = url;
  });
}

function drawHandle(
  ctx: CanvasRenderingContext2D,
  { x, y, width, height }: Layout["elements"][number]["pos"],
  handle: Handle,
) {
  const corners: Partial<Record<Handle, [number, number]>> = {
    "top-left": [x, y],
    "top-right": [x + width, y],
    "bottom-left": [x, y + height],
    "bottom-right": [x + width, y + height],
  };
  const corner = corners[handle];
  if (corner) {
    ctx.beginPath();
    ctx.arc(corner[0], corner[1], 5, 0, 2 * Math.PI);
    ctx.fillStyle = "#FF0000";
    ctx.fill();
    return;
  }
  const edges: Partial<Record<Handle, [number, number, number, number]>> = {
    top: [x, y, x + width, y],
    bottom: [x, y + height, x + width, y + height],
    left: [x, y, x, y + height],
    right: [x + width, y, x + width, y + height],
  };
  const [x1, y1, x2, y2] = edges[handle]!;
  ctx.save();
  ctx.setLineDash([]);
  ctx.lineWidth = 6;
  ctx.strokeStyle = "#1F51FF";
  ctx.beginPath();
  ctx.moveTo(x1, y1);
  ctx.lineTo(x2, y2);
  ctx.stroke();
  ctx.restore();
}

/**
 * The preview as a PNG data URL; the empty text when rendering failed, and
 * undefined when there is nothing new to show (no decodable image: the shown
 * preview stays).
 */
export async function generateLayoutImage(
  layout: Layout,
  selectedElement: number,
  card: Card,
  category: Category | undefined,
  outlinesOn: boolean,
  highlightOn: Highlight | undefined,
  project: Project | undefined,
  signal: AbortController,
  generateCard: Renderer["generateCard"],
  generateImage?: Renderer["generateImage"],
  scale?: number,
): Promise<string | undefined> {
  // A layout with no size draws as nothing, and shows as nothing rather than as the last layout.
  const size = renderSize(layout, false);
  if (size.width === 0 || size.height === 0) return "";
  if (generateImage) {
    return drawnPreview(
      layout,
      selectedElement,
      card,
      category,
      outlinesOn,
      highlightOn,
      project,
      signal.signal,
      generateImage,
      scale,
    );
  }
  try {
    const canvas = document.createElement("canvas");
    canvas.width = layout.width;
    canvas.height = layout.height;
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("Failed to get Context");

    let url: string;
    if (signal.signal.aborted) {
      url = lastImageUrl;
    } else {
      const [rendered] = await generateCard(card, layout, category, {
        bleedIncluded: false,
        project,
        signal: signal.signal,
      });
      if (signal.signal.aborted) {
        url = lastImageUrl;
      } else {
        url = rendered;
        lastImageUrl = rendered;
      }
    }
    const image = await decode(url);
    if (image === undefined) return undefined;
    ctx.drawImage(image, 0, 0, canvas.width, canvas.height);

    if (outlinesOn) drawOutlines(ctx, layout, selectedElement, highlightOn);
    return canvas.toDataURL("image/png");
  } catch (error) {
    console.error("Failed to draw the layout preview:", error);
    return "";
  }
}

/** Every element's box, the selected one dashed with the handle under the pointer. */
export function drawOutlines(
  ctx: CanvasRenderingContext2D,
  layout: Layout,
  selectedElement: number,
  highlightOn: Highlight | undefined,
) {
  layout.elements.forEach((element, index) => {
    const { x, y, width, height } = element.pos;
    ctx.save();
    if (index === selectedElement) {
      if (highlightOn && highlightOn.index === index) drawHandle(ctx, element.pos, highlightOn.handle);
      ctx.strokeStyle = "#1F51FF";
      ctx.lineWidth = 4;
      ctx.setLineDash([5, 5]);
    } else {
      ctx.strokeStyle = "red";
      ctx.lineWidth = 2;
      ctx.setLineDash([]);
    }
    ctx.strokeRect(x, y, width, height);
    ctx.restore();
  });
}

/**
 * The preview drawn straight onto the render's own canvas and encoded once,
 * off the page's thread, as an object URL the caller revokes. A render
 * superseded before it is drawn gives undefined and is never encoded.
 */
async function drawnPreview(
  layout: Layout,
  selectedElement: number,
  card: Card,
  category: Category | undefined,
  outlinesOn: boolean,
  highlightOn: Highlight | undefined,
  project: Project | undefined,
  signal: AbortSignal,
  generateImage: Renderer["generateImage"],
  scale = 1,
): Promise<string | undefined> {
  if (signal.aborted) return undefined;
  let canvas: HTMLCanvasElement | undefined;
  try {
    canvas = await generateImage(card, layout, category, { project, signal, scale });
    if (signal.aborted) return undefined;
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("Failed to get Context");
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    if (outlinesOn) drawOutlines(ctx, layout, selectedElement, highlightOn);
    const blob = await encodePng(canvas);
    if (signal.aborted) return undefined;
    return URL.createObjectURL(blob);
  } catch (error) {
    if (signal.aborted) return undefined;
    console.error("Failed to draw the layout preview:", error);
    return "";
  } finally {
    if (canvas) {
      canvas.width = 0;
      canvas.height = 0;
    }
  }
}
