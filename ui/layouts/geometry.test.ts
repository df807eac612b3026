// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { LayoutElement, Position } from "../storage/types";
import {
  applyDragStep,
  dragBox,
  findElementAtPosition,
  getResizeHighlight,
  moveElement,
  normaliseAngle,
  screenToLayout,
  type Handle,
} from "./geometry";

const box = (x: number, y: number, width: number, height: number): Position => ({ x, y, width, height });

const element = (id: string, pos: Position, extra: Partial<LayoutElement> = {}): LayoutElement =>
  ({
    id,
    type: "color",
    static: true,
    staticValue: "#ff0000",
    pos,
    angle: 0,
    locked: false,
    inherited: false,
    overwritten: false,
    ...extra,
  }) as LayoutElement;

describe("hit test", () => {
  // Two overlapping boxes: "upper" is first in the list, so it is on top.
  const elements = [element("upper", box(100, 100, 100, 50)), element("lower", box(150, 120, 100, 100))];

  it.each([
    ["inside the upper only", 110, 110, 0],
    ["on the overlap", 160, 130, 0],
    ["inside the lower only", 240, 210, 1],
    ["5 px left of the upper", 95, 110, 0],
    ["6 px left of the upper", 94, 110, undefined],
    ["5 px below the lower", 200, 225, 1],
    ["6 px below the lower", 200, 226, undefined],
    ["empty space", 10, 10, undefined],
  ])("%s", (_, x, y, expected) => {
    expect(findElementAtPosition({ x, y }, elements)).toBe(expected);
  });

  it("ignores rotation: the unrotated box is hit", () => {
    const rotated = [element("r", box(0, 0, 200, 20), { angle: 90 })];
    expect(findElementAtPosition({ x: 190, y: 10 }, rotated)).toBe(0);
    expect(findElementAtPosition({ x: 100, y: 90 }, rotated)).toBeUndefined();
  });

  it("skips entries without a box", () => {
    const broken = [{ id: "none" } as unknown as LayoutElement, element("b", box(0, 0, 10, 10))];
    expect(findElementAtPosition({ x: 5, y: 5 }, broken)).toBe(1);
  });
});

describe("handle under a point", () => {
  const target = element("e", box(100, 100, 150, 50));

  it.each<[string, number, number, Handle | undefined]>([
    ["top-left corner", 103, 97, "top-left"],
    ["top-right corner", 254, 104, "top-right"],
    ["bottom-left corner", 96, 150, "bottom-left"],
    ["bottom-right corner", 250, 155, "bottom-right"],
    ["left edge", 100, 125, "left"],
    ["right edge", 245, 125, "right"],
    ["top edge", 175, 105, "top"],
    ["bottom edge", 175, 146, "bottom"],
    ["middle", 175, 125, undefined],
    ["just beyond the threshold", 94, 125, undefined],
  ])("%s", (_, x, y, expected) => {
    expect(getResizeHighlight({ x, y }, target)).toBe(expected);
  });

  it("prefers a corner when a tiny box puts the point near every edge", () => {
    expect(getResizeHighlight({ x: 2, y: 2 }, element("t", box(0, 0, 4, 4)))).toBe("top-left");
  });
});

describe("drag step", () => {
  const start = box(100, 100, 150, 50);

  it.each<[Handle | undefined, number, number, Position]>([
    [undefined, 10, -20, box(110, 80, 150, 50)],
    ["top", 10, -20, box(100, 80, 150, 70)],
    ["bottom", 10, 20, box(100, 100, 150, 70)],
    ["left", -10, 20, box(90, 100, 160, 50)],
    ["right", 10, 20, box(100, 100, 160, 50)],
    ["top-left", 10, 10, box(110, 110, 140, 40)],
    ["top-right", 10, 10, box(100, 110, 160, 40)],
    ["bottom-left", 10, 10, box(110, 100, 140, 60)],
    ["bottom-right", 10, 10, box(100, 100, 160, 60)],
  ])("%s by (%d, %d)", (handle, dx, dy, expected) => {
    expect(dragBox(start, handle, dx, dy)).toEqual(expected);
  });

  it("a right handle dragged far left leaves 5 px at the same x", () => {
    expect(dragBox(start, "right", -200, 0)).toEqual(box(100, 100, 5, 50));
  });

  it("a left handle past the right edge stops moving x once the width is 5", () => {
    let pos = start;
    const xs: number[] = [];
    for (let step = 0; step < 5; step++) {
      pos = dragBox(pos, "left", 50, 0);
      xs.push(pos.x);
    }
    expect(pos.width).toBe(5);
    // The step that reaches the least width and every later one keep x.
    expect(xs).toEqual([150, 200, 200, 200, 200]);
  });

  it("a top handle past the bottom edge keeps y at the least height", () => {
    expect(dragBox(start, "top", 0, 80)).toEqual(box(100, 100, 150, 5));
    expect(dragBox(start, "top-left", 0, 80)).toEqual(box(100, 100, 150, 5));
  });

  it("positions are not limited: an element may leave the layout", () => {
    expect(dragBox(start, undefined, -500, -500)).toEqual(box(-400, -400, 150, 50));
  });

  it("a move brings a zero-sized box up to the least size", () => {
    expect(dragBox(box(0, 0, 0, 0), undefined, 1, 1)).toEqual(box(1, 1, 5, 5));
  });

  it("a locked element stays put; others are replaced by a moved copy", () => {
    const locked = element("locked", box(0, 0, 10, 10), { locked: true });
    const free = element("free", box(0, 0, 10, 10));
    const list = [locked, free];
    expect(applyDragStep(list, 0, undefined, 5, 5)[0]).toBe(locked);
    const moved = applyDragStep(list, 1, "right", 5, 5);
    expect(moved[1]?.pos).toEqual(box(0, 0, 15, 10));
    expect(free.pos).toEqual(box(0, 0, 10, 10));
    expect(list[1]).toBe(free);
  });

  it("a rotated element is resized by its unrotated box and keeps its angle", () => {
    const rotated = element("r", box(0, 0, 100, 20), { angle: 45 });
    const [next] = applyDragStep([rotated], 0, "bottom-right", 10, 10);
    expect(next?.pos).toEqual(box(0, 0, 110, 30));
    expect(next?.angle).toBe(45);
  });
});

describe("pointer to layout position", () => {
  // A 750 by 1050 layout in a 1000 by 700 box: fills the height, centred across.
  it.each([
    ["letterboxed across: the drawn image's left edge", { x: 250, y: 0 }, { x: 0, y: 0 }],
    ["letterboxed across: its bottom right", { x: 750, y: 700 }, { x: 750, y: 1050 }],
    ["left of the drawn image", { x: 200, y: 350 }, { x: -75, y: 525 }],
  ])("%s", (_, pointer, expected) => {
    const point = screenToLayout(pointer, { left: 0, top: 0, width: 1000, height: 700 }, 750, 1050);
    expect(point.x).toBeCloseTo(expected.x);
    expect(point.y).toBeCloseTo(expected.y);
  });

  it("a wide layout in a tall box fills the width, centred down", () => {
    const point = screenToLayout({ x: 110, y: 270 }, { left: 10, top: 20, width: 400, height: 800 }, 1000, 500);
    // Drawn 400 by 200 from y 320; (110, 270) is 100 px in and 50 px above it.
    expect(point.x).toBeCloseTo(250);
    expect(point.y).toBeCloseTo(-125);
  });
});

describe("stacking order moves", () => {
  it.each([
    ["up from the middle", 1, 0, true, ["b", "a", "c"]],
    ["down from the middle", 1, 2, true, ["a", "c", "b"]],
    ["up from the top", 0, -1, false, ["a", "b", "c"]],
    ["down from the bottom", 2, 3, false, ["a", "b", "c"]],
    ["nothing selected", -1, 0, false, ["a", "b", "c"]],
  ])("%s", (_, from, to, moved, order) => {
    const list = ["a", "b", "c"];
    expect(moveElement(list, from, to)).toBe(moved);
    expect(list).toEqual(order);
  });
});

describe("rotation", () => {
  it.each([
    [-90, 270],
    [360, 0],
    [725, 5],
    [0, 0],
    [359.5, 359.5],
    [-720, 0],
  ])("%d is stored as %d", (typed, stored) => {
    expect(normaliseAngle(typed)).toBe(stored);
  });
});
