/// <reference types="@vitest/browser-playwright" />
// The preview in a real Chromium (no act(): real pointer events drive it,
// and the assertions wait for what they expect): real pointer drags (with capture) and real
// canvas renders.
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { page, userEvent } from "vitest/browser";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { UserContext, type UserContextValue } from "../frame/UserContext";
import { CardRenderProvider } from "../render/CardDisplay";
import type { Renderer } from "../render/renderer";
import { createRenderer } from "../render/renderer";
import { colorBlock, memoryStore } from "../render/testing/fixtures";
import type { Card, Category, Layout, LayoutElement, Project } from "../storage/types";
import type { CommitElement } from "./commit";
import { resetLastImage } from "./layoutImage";
import { LayoutViewer } from "./LayoutViewer";
// The page's own styles: without them the preview's box is as tall as the
// picture in it, and it settles on whatever size it first measured, however small.
import "../index.css";

const project: Project = { name: "preview", db: "sqlite:/tmp/preview.db" };
const card: Card = { id: "card", categoryId: "cat", name: "Only card", properties: [] };
const category: Category = { id: "cat", name: "Cat", abstract: false, layoutFrontsideId: "front", fields: [] };

const layoutWith = (elements: LayoutElement[], id = "front"): Layout => ({
  id,
  width: 750,
  height: 1050,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#ffffffff",
  elements,
});

let root: Root | undefined;
let host: HTMLDivElement | undefined;
let shown: Layout | undefined;
let setShown: (layout: Layout) => void;
const commits: LayoutElement[] = [];

function Viewer({
  initial,
  generateCard,
  generateImage,
}: {
  initial: Layout;
  generateCard: Renderer["generateCard"];
  generateImage?: Renderer["generateImage"];
}) {
  const [layout, setLayout] = useState<Layout | undefined>(initial);
  const [selected, setSelected] = useState(0);
  shown = layout;
  setShown = setLayout;
  const updateElement: CommitElement = async (element) => {
    commits.push(element);
    setLayout(
      (current) =>
        current && {
          ...current,
          elements: current.elements.map((entry) => (entry.id === element.id ? element : entry)),
        },
    );
  };
  const context: UserContextValue = {
    appData: { project, categories: [category], layouts: layout ? [layout] : [], cards: [card] },
    setData: vi.fn(async () => {}),
    realSetData: vi.fn(),
    loadProjectIntoState: vi.fn(async () => {}),
  };
  return (
    <UserContext.Provider value={context}>
      <CardRenderProvider value={{ project, generateCard, generateImage }}>
        <div style={{ display: "flex", alignItems: "flex-start" }}>
          <div style={{ width: 400, height: 600 }}>
            <LayoutViewer
              layout={layout}
              selectedElement={selected}
              cards={[card]}
              onElementClick={setSelected}
              updateElement={updateElement}
              onCardSelect={() => {}}
              categoryId="cat"
              updateLayout={(next) => setLayout(next)}
              setShowingFrontside={() => {}}
            />
          </div>
          <div data-testid="outside" style={{ width: 300, height: 300 }} />
        </div>
      </CardRenderProvider>
    </UserContext.Provider>
  );
}

async function mount(
  initial: Layout,
  generateCard: Renderer["generateCard"],
  generateImage?: Renderer["generateImage"],
) {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  flushSync(() => root!.render(<Viewer initial={initial} generateCard={generateCard} generateImage={generateImage} />));
}

const preview = () => document.querySelector<HTMLImageElement>('[data-slot="layout-preview"]');

/** Where a layout point is drawn, relative to the preview image's own top-left corner. */
function onImage(x: number, y: number) {
  const image = preview()!;
  const box = image.getBoundingClientRect();
  const scale = Math.min(box.width / 750, box.height / 1050);
  return { x: (box.width - 750 * scale) / 2 + x * scale, y: (box.height - 1050 * scale) / 2 + y * scale, scale };
}

/** The colour at a layout point of the shown preview. */
async function colourAt(x: number, y: number): Promise<number[]> {
  const image = preview()!;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const ctx = canvas.getContext("2d")!;
  ctx.drawImage(image, 0, 0);
  return [...ctx.getImageData(x, y, 1, 1).data];
}

beforeEach(() => {
  resetLastImage();
  commits.length = 0;
});
afterEach(async () => {
  root?.unmount();
  host?.remove();
  root = undefined;
});

describe("dragging in the preview", () => {
  const realRenderer = () => createRenderer(memoryStore().store).generateCard;
  const block = colorBlock("block", { x: 100, y: 100, width: 200, height: 100 }, "#ff0000ff");

  it("moves the element, and a release outside the preview ends the drag and saves it", async () => {
    await mount(layoutWith([block]), realRenderer());
    await vi.waitFor(() => expect(preview()).not.toBeNull());
    const from = onImage(200, 150);
    const outside = page.getByTestId("outside");
    await userEvent.dragAndDrop(page.elementLocator(preview()!), outside, {
      sourcePosition: { x: from.x, y: from.y },
      targetPosition: { x: 20, y: 20 },
    });
    await vi.waitFor(() => expect(commits).toHaveLength(1));
    const outsideBox = document.querySelector('[data-testid="outside"]')!.getBoundingClientRect();
    const imageBox = preview()!.getBoundingClientRect();
    const dx = (outsideBox.left + 20 - (imageBox.left + from.x)) / from.scale;
    const dy = (outsideBox.top + 20 - (imageBox.top + from.y)) / from.scale;
    expect(commits[0]!.pos.x).toBeCloseTo(100 + dx, 0);
    expect(commits[0]!.pos.y).toBeCloseTo(100 + dy, 0);
    expect(commits[0]!.pos.width).toBe(200);
    expect(shown!.elements[0]!.pos).toEqual(commits[0]!.pos);
    // The drag is over: moving the pointer over the preview again moves nothing.
    await userEvent.hover(page.elementLocator(preview()!), { position: onImage(400, 400) });
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(shown!.elements[0]!.pos).toEqual(commits[0]!.pos);
    expect(commits).toHaveLength(1);
  });

  it("resizes by the right handle of the selected element down to 5 px", async () => {
    await mount(layoutWith([block]), realRenderer());
    await vi.waitFor(() => expect(preview()).not.toBeNull());
    const edge = onImage(300, 150);
    // Hovering first finds the handle, which the press then drags.
    await userEvent.hover(page.elementLocator(preview()!), { position: { x: edge.x, y: edge.y } });
    const to = onImage(-100, 150);
    await userEvent.dragAndDrop(page.elementLocator(preview()!), page.elementLocator(preview()!), {
      sourcePosition: { x: edge.x, y: edge.y },
      targetPosition: { x: Math.max(to.x, 1), y: to.y },
    });
    await vi.waitFor(() => expect(commits).toHaveLength(1));
    expect(commits[0]!.pos).toEqual({ x: 100, y: 100, width: 5, height: 100 });
  });

  it("a locked element is selected but stays put, and is saved unchanged", async () => {
    await mount(layoutWith([{ ...block, locked: true }]), realRenderer());
    await vi.waitFor(() => expect(preview()).not.toBeNull());
    const from = onImage(200, 150);
    await userEvent.dragAndDrop(page.elementLocator(preview()!), page.getByTestId("outside"), {
      sourcePosition: { x: from.x, y: from.y },
      targetPosition: { x: 10, y: 10 },
    });
    await vi.waitFor(() => expect(commits).toHaveLength(1));
    expect(commits[0]!.pos).toEqual(block.pos);
  });
});

describe("a drag's own frames", () => {
  const red = [255, 0, 0, 255];
  const white = [255, 255, 255, 255];
  const block = colorBlock("block", { x: 100, y: 100, width: 200, height: 100 }, "#ff0000ff");
  const cover = colorBlock("cover", { x: 0, y: 600, width: 250, height: 100 }, "#0000ffff");
  const frames = () => document.querySelector<HTMLCanvasElement>('[data-slot="layout-drag-preview"]');
  const framesShown = () => {
    const canvas = frames();
    return canvas !== null && !canvas.hidden && canvas.width > 0;
  };

  // The pointer as the window reports it: one mouse, pressed, moved and released over the viewer.
  function pointer(type: string, at: { x: number; y: number }) {
    const box = preview()!.getBoundingClientRect();
    const target = type === "pointerdown" ? preview()! : document.querySelector('[data-slot="layout-viewer"]')!;
    target.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        pointerId: 1,
        pointerType: "mouse",
        isPrimary: true,
        button: type === "pointermove" ? -1 : 0,
        buttons: type === "pointerup" ? 0 : 1,
        clientX: box.left + at.x,
        clientY: box.top + at.y,
      }),
    );
  }

  /** The colour at a layout point of the drag's canvas. */
  function frameColourAt(x: number, y: number): number[] {
    const canvas = frames()!;
    const scale = canvas.width / 750;
    return [...canvas.getContext("2d")!.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data];
  }

  it("shows the element where the pointer has it at every step, without rendering the whole card, and the dropped layout after", async () => {
    const renderer = createRenderer(memoryStore().store);
    const whole: Layout[] = [];
    let dragging = false;
    const generateImage: Renderer["generateImage"] = (...args) => {
      const [, layout, , options] = args;
      if (dragging && options?.background !== false && layout.elements.length === 2) whole.push(layout);
      return renderer.generateImage(...args);
    };
    // The block lies beneath the cover where it is dragged to: the parts stack as the card does.
    await mount(layoutWith([cover, block]), renderer.generateCard, generateImage);
    await vi.waitFor(() => expect(preview()?.naturalWidth).toBeGreaterThan(0));
    const start = onImage(200, 150);
    dragging = true;
    pointer("pointerdown", start);
    await vi.waitFor(() => expect(framesShown()).toBe(true));
    for (const [step, dy] of [
      [1, 100],
      [2, 200],
      [3, 500],
    ] as const) {
      const to = onImage(200, 150 + dy);
      pointer("pointermove", to);
      await new Promise((resolve) => requestAnimationFrame(resolve));
      await vi.waitFor(() => expect(frameColourAt(275, 150 + dy), `step ${step}`).toEqual(red), { timeout: 5000 });
      // Where it was, the card shows through again.
      expect(frameColourAt(275, 120 + dy - 100), `step ${step}`).toEqual(white);
    }
    // Dragged beneath the cover, the cover stays over it; beside the cover it shows.
    expect(frameColourAt(200, 650)).toEqual([0, 0, 255, 255]);
    expect(frameColourAt(275, 650)).toEqual(red);
    pointer("pointerup", onImage(200, 650));
    dragging = false;
    expect(whole).toEqual([]);
    await vi.waitFor(() => expect(commits).toHaveLength(1));
    // The moves are summed a frame at a time, so how many frames a busy page
    // folded them into shows in the last bits of the sum.
    const dropped = commits[0]!.pos;
    expect([dropped.x, dropped.y, dropped.width, dropped.height].map((n) => Number(n.toFixed(6)))).toEqual([
      100, 600, 200, 100,
    ]);
    // The still preview of the dropped layout takes over from the frames.
    await vi.waitFor(() => expect(frames()!.hidden).toBe(true));
    const scale = preview()!.naturalWidth / 750;
    const still = async (x: number, y: number) => colourAt(Math.round(x * scale), Math.round(y * scale));
    expect(await still(275, 650)).toEqual(red);
    expect(await still(200, 650)).toEqual([0, 0, 255, 255]);
    expect(await still(275, 150)).toEqual(white);
  });
});

// A renderer whose renders finish only when the test says so.
function controlledRenderer() {
  const pending: { resolve: (url: string) => void; signal?: AbortSignal }[] = [];
  const generateCard: Renderer["generateCard"] = (_card, _layout, _category, options) =>
    new Promise((resolve) => pending.push({ resolve: (url) => resolve([url, url]), signal: options?.signal }));
  return { pending, generateCard };
}

function solid(colour: string): string {
  const canvas = document.createElement("canvas");
  canvas.width = 750;
  canvas.height = 1050;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, 750, 1050);
  return canvas.toDataURL("image/png");
}

describe("cancelled renders", () => {
  it("a render that finishes after it was superseded never replaces the newer image", async () => {
    const { pending, generateCard } = controlledRenderer();
    await mount(layoutWith([]), generateCard);
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    setShown(layoutWith([], "front-2"));
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    expect(pending[0]!.signal?.aborted).toBe(true);
    // The first render, cancelled and with no earlier image, shows nothing.
    pending[0]!.resolve(solid("#ff0000"));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(preview()).toBeNull();
    pending[1]!.resolve(solid("#0000ff"));
    await vi.waitFor(() => expect(preview()).not.toBeNull());
    expect(await colourAt(375, 525)).toEqual([0, 0, 255, 255]);
    // A third render, with an outlined element, is cancelled by a fourth without one; the fourth
    // finishes first, and then the third, late: its outlines must not appear over the newer image.
    const outlined = colorBlock("box", { x: 300, y: 400, width: 150, height: 250 }, "#ff0000ff");
    setShown(layoutWith([outlined], "front-3"));
    await vi.waitFor(() => expect(pending).toHaveLength(3));
    setShown(layoutWith([], "front-4"));
    await vi.waitFor(() => expect(pending).toHaveLength(4));
    expect(pending[2]!.signal?.aborted).toBe(true);
    pending[3]!.resolve(solid("#00ff00"));
    await vi.waitFor(async () => expect(await colourAt(375, 525)).toEqual([0, 255, 0, 255]));
    pending[2]!.resolve(solid("#ff0000"));
    await new Promise((resolve) => setTimeout(resolve, 100));
    // On the selected box's top edge, where its first dash would be drawn.
    expect(await colourAt(302, 400)).toEqual([0, 255, 0, 255]);
    expect(await colourAt(375, 525)).toEqual([0, 255, 0, 255]);
  });
});

describe("a layout without a size", () => {
  it("shows no preview rather than the last layout's", async () => {
    const { pending, generateCard } = controlledRenderer();
    await mount(layoutWith([]), generateCard);
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0]!.resolve(solid("#0000ff"));
    await vi.waitFor(() => expect(preview()).not.toBeNull());
    for (const size of [{ width: 0 }, { height: -5 }, { width: Number.NaN }]) {
      setShown({ ...layoutWith([]), ...size });
      await vi.waitFor(() => expect(preview()).toBeNull());
      const asked = pending.length;
      setShown(layoutWith([]));
      await vi.waitFor(() => expect(pending.length).toBeGreaterThan(asked));
      pending[pending.length - 1]!.resolve(solid("#0000ff"));
      await vi.waitFor(() => expect(preview()).not.toBeNull());
    }
  });
});
