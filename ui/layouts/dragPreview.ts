// The preview while an element is dragged. Rendering the whole card and
// encoding it at every pointer step takes far longer than a frame with large
// pictures, so the layout is rendered once, at the size the preview is
// shown, in three parts stacked as the renderer draws them: what lies beneath
// the element, the element alone, and what lies over it. Each frame puts
// them together on a canvas with the element where the pointer has taken
// it: a move shifts the element's part, a resize renders that part anew.

import type { ImageOptions, Renderer } from "../render/renderer";
import type { Card, Category, FileEntry, Layout, LayoutElement, Position, Project } from "../storage/types";
import { drawOutlines, type Highlight } from "./layoutImage";

/** The element drawn alone, and where its canvas lies on the preview's canvas while the element is at `pos`. */
export interface DragSprite {
  canvas: HTMLCanvasElement;
  pos: Position;
  left: number;
  top: number;
}

export interface DragLayers {
  /** Canvas pixels per layout pixel. */
  scale: number;
  width: number;
  height: number;
  /** The background and the elements beneath the dragged one. */
  below: HTMLCanvasElement;
  /** The elements over it, on a clear canvas; none when it is the top element. */
  above: HTMLCanvasElement | undefined;
  sprite: DragSprite;
}

/** What every render of the parts needs. */
export interface DragRender {
  card: Card;
  category: Category | undefined;
  project: Project | undefined;
  files?: readonly FileEntry[];
  signal: AbortSignal;
  generateImage: Renderer["generateImage"];
}

/**
 * Canvas pixels per layout pixel for a preview letterboxed into `box` (CSS
 * pixels) on a screen of `pixelRatio`: the pixels it is shown with, never
 * more than the layout's own. Undefined when it is not shown at all.
 */
export function previewScale(
  box: { width: number; height: number },
  layout: Pick<Layout, "width" | "height">,
  pixelRatio: number,
): number | undefined {
  if (!(layout.width > 0 && layout.height > 0)) return undefined;
  const scale = Math.min(1, Math.min(box.width / layout.width, box.height / layout.height) * (pixelRatio || 1));
  return Number.isFinite(scale) && scale > 0 ? scale : undefined;
}

/** The canvas size of a layout drawn at `scale`. */
export function scaledSize(layout: Pick<Layout, "width" | "height">, scale: number) {
  return { width: Math.ceil(Math.trunc(layout.width) * scale), height: Math.ceil(Math.trunc(layout.height) * scale) };
}

// Room around an element's box its own drawing may take (text running past
// its box, the outer half of a stroke); what lies beyond that and beyond the
// card is left out of its part.
const SPRITE_MARGIN = 64;

/** The box, in layout pixels, an element's part covers: its turned box with room around, and the card. */
function spriteBox(layout: Layout, element: LayoutElement, scale: number): Position {
  const { x, y, width, height } = element.pos;
  const turn = (element.angle * Math.PI) / 180;
  const halfWidth = (Math.abs(width * Math.cos(turn)) + Math.abs(height * Math.sin(turn))) / 2;
  const halfHeight = (Math.abs(width * Math.sin(turn)) + Math.abs(height * Math.cos(turn))) / 2;
  const cx = x + width / 2;
  const cy = y + height / 2;
  const left = Math.min(0, cx - halfWidth - SPRITE_MARGIN);
  const top = Math.min(0, cy - halfHeight - SPRITE_MARGIN);
  const right = Math.max(layout.width, cx + halfWidth + SPRITE_MARGIN);
  const bottom = Math.max(layout.height, cy + halfHeight + SPRITE_MARGIN);
  // On the canvas's own pixel grid, so the element lands where a whole render puts it.
  const gridLeft = Math.floor(left * scale) / scale;
  const gridTop = Math.floor(top * scale) / scale;
  return { x: gridLeft, y: gridTop, width: Math.ceil(right - gridLeft), height: Math.ceil(bottom - gridTop) };
}

const clearOptions = (render: DragRender, scale: number): ImageOptions => ({
  project: render.project,
  signal: render.signal,
  files: render.files,
  scale,
  background: false,
});

/** The element at `index` of `layout` drawn alone. */
export async function renderSprite(
  render: DragRender,
  layout: Layout,
  index: number,
  scale: number,
): Promise<DragSprite> {
  const element = layout.elements[index]!;
  const box = spriteBox(layout, element, scale);
  const moved: LayoutElement = {
    ...element,
    pos: { ...element.pos, x: element.pos.x - box.x, y: element.pos.y - box.y },
  };
  const canvas = await render.generateImage(
    render.card,
    { ...layout, width: box.width, height: box.height, elements: [moved] },
    render.category,
    clearOptions(render, scale),
  );
  return { canvas, pos: element.pos, left: Math.round(box.x * scale), top: Math.round(box.y * scale) };
}

/** The three parts of `layout` around the element at `index`. */
export async function renderDragLayers(
  render: DragRender,
  layout: Layout,
  index: number,
  scale: number,
): Promise<DragLayers> {
  const { card, category, generateImage } = render;
  const [below, above, sprite] = await Promise.all([
    generateImage(card, { ...layout, elements: layout.elements.slice(index + 1) }, category, {
      ...clearOptions(render, scale),
      background: true,
    }),
    index > 0
      ? generateImage(
          card,
          { ...layout, elements: layout.elements.slice(0, index) },
          category,
          clearOptions(render, scale),
        )
      : undefined,
    renderSprite(render, layout, index, scale),
  ]);
  return { scale, ...scaledSize(layout, scale), below, above, sprite };
}

const release = (canvas: HTMLCanvasElement | undefined) => {
  if (canvas === undefined) return;
  canvas.width = 0;
  canvas.height = 0;
};

/** Lets go of the parts' pixels now rather than when they are collected. */
export function releaseLayers(layers: DragLayers): void {
  release(layers.below);
  release(layers.above);
  release(layers.sprite.canvas);
}

export const releaseSprite = (sprite: DragSprite) => release(sprite.canvas);

/** Whether the element's part was drawn at the size it has now (a move only shifts it). */
export function spriteFits(sprite: DragSprite, pos: Position): boolean {
  return sprite.pos.width === pos.width && sprite.pos.height === pos.height;
}

/**
 * The preview of `layout`, whose element at `index` is the dragged one, put
 * together on `canvas` from the parts, with the outlines over it as the
 * still preview draws them.
 */
export function composeDragFrame(
  canvas: HTMLCanvasElement,
  layers: DragLayers,
  layout: Layout,
  index: number,
  outlinesOn: boolean,
  highlightOn: Highlight | undefined,
): void {
  if (canvas.width !== layers.width || canvas.height !== layers.height) {
    canvas.width = layers.width;
    canvas.height = layers.height;
  }
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const pos = layout.elements[index]?.pos ?? layers.sprite.pos;
  const { sprite, scale } = layers;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(layers.below, 0, 0);
  // Whole canvas pixels: the element's part stays as sharp as it was drawn.
  ctx.drawImage(
    sprite.canvas,
    sprite.left + Math.round((pos.x - sprite.pos.x) * scale),
    sprite.top + Math.round((pos.y - sprite.pos.y) * scale),
  );
  if (layers.above) ctx.drawImage(layers.above, 0, 0);
  if (outlinesOn) {
    ctx.scale(scale, scale);
    drawOutlines(ctx, layout, index, highlightOn);
  }
}
