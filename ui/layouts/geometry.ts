// Hit tests, handles and drag rules of the layout preview. Pure: positions are
// layout pixels from the layout's top-left corner, and elements are handled by
// their unrotated box whatever their angle.

import type { LayoutElement, Position } from "../storage/types";

export const HANDLES = [
  "top-left",
  "top-right",
  "bottom-left",
  "bottom-right",
  "left",
  "right",
  "top",
  "bottom",
] as const;
export type Handle = (typeof HANDLES)[number];

export interface Point {
  x: number;
  y: number;
}

/** How far outside a box a press still grabs it, and how near an edge counts as its handle. */
export const GRAB_MARGIN = 5;
/** No drag makes a box narrower or lower than this. */
export const MIN_SIZE = 5;

export function inGrownBox(point: Point, pos: Position, margin = GRAB_MARGIN): boolean {
  return (
    pos.x - margin <= point.x &&
    point.x <= pos.x + pos.width + margin &&
    pos.y - margin <= point.y &&
    point.y <= pos.y + pos.height + margin
  );
}

/** The position of the topmost element whose grown box holds the point; the first element is the top. */
export function findElementAtPosition(point: Point, elements: readonly LayoutElement[]): number | undefined {
  for (let i = 0; i < elements.length; i++) {
    const pos = elements[i]?.pos;
    if (pos && inGrownBox(point, pos)) return i;
  }
  return undefined;
}

/** The handle of the element under the point, corners before edges. */
export function getResizeHighlight(point: Point, element: LayoutElement): Handle | undefined {
  const { x, y, width, height } = element.pos;
  const near = (a: number, b: number) => Math.abs(a - b) <= GRAB_MARGIN;
  const left = near(point.x, x);
  const right = near(point.x, x + width);
  const top = near(point.y, y);
  const bottom = near(point.y, y + height);
  if (left && top) return "top-left";
  if (right && top) return "top-right";
  if (left && bottom) return "bottom-left";
  if (right && bottom) return "bottom-right";
  if (left) return "left";
  if (right) return "right";
  if (top) return "top";
  if (bottom) return "bottom";
  return undefined;
}

/** The box after one drag step of (dx, dy): a move without a handle, else a resize by it. */
export function dragBox(pos: Position, handle: Handle | undefined, dx: number, dy: number): Position {
  let { x, y, width, height } = pos;
  if (handle === undefined) {
    x += dx;
    y += dy;
  } else if (handle.includes("left")) {
    x += dx;
    width -= dx;
  }
  if (handle?.includes("right")) width += dx;
  if (handle?.includes("top")) {
    y += dy;
    height -= dy;
  }
  if (handle?.includes("bottom")) height += dy;
  width = Math.max(width, MIN_SIZE);
  height = Math.max(height, MIN_SIZE);
  // A box at its least size stops following the pointer with its far edge.
  if (width === MIN_SIZE && handle?.includes("left")) x -= dx;
  if (height === MIN_SIZE && handle?.includes("top")) y -= dy;
  return { x, y, width, height };
}

/** One drag step applied to the element at `index`; a locked element stays put. */
export function applyDragStep(
  elements: readonly LayoutElement[],
  index: number,
  handle: Handle | undefined,
  dx: number,
  dy: number,
): LayoutElement[] {
  const element = elements[index];
  if (element === undefined || element.locked) return [...elements];
  const next = [...elements];
  next[index] = { ...element, pos: dragBox(element.pos, handle, dx, dy) };
  return next;
}

export interface ScreenBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The layout position of a pointer over an image drawn letterboxed (proportions
 * kept, centred) into `box`; the image's own size is the layout's. The point may
 * lie outside the layout.
 */
export function screenToLayout(pointer: Point, box: ScreenBox, layoutWidth: number, layoutHeight: number): Point {
  const imageRatio = layoutWidth / layoutHeight;
  let drawnWidth: number;
  let drawnHeight: number;
  let left = box.left;
  let top = box.top;
  if (imageRatio > box.width / box.height) {
    drawnWidth = box.width;
    drawnHeight = box.width / imageRatio;
    top += (box.height - drawnHeight) / 2;
  } else {
    drawnHeight = box.height;
    drawnWidth = box.height * imageRatio;
    left += (box.width - drawnWidth) / 2;
  }
  return {
    x: (pointer.x - left) / (drawnWidth / layoutWidth),
    y: (pointer.y - top) / (drawnHeight / layoutHeight),
  };
}

/** Takes the entry at `fromIndex` out and puts it at `toIndex`, when `toIndex` lies within the list. */
export function moveElement<T>(array: T[], fromIndex: number, toIndex: number): boolean {
  if (toIndex < 0 || toIndex >= array.length) return false;
  // Without an entry to take there is nothing to move.
  if (fromIndex < 0 || fromIndex >= array.length) return false;
  const [entry] = array.splice(fromIndex, 1);
  array.splice(toIndex, 0, entry as T);
  return true;
}

/** An angle in degrees brought into 0 to below 360. */
export function normaliseAngle(value: number): number {
  return ((value % 360) + 360) % 360;
}
