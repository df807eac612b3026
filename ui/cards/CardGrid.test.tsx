// The card grid on many cards: only the tiles near what shows are mounted and
// rendered, in the order the search and the category give, and a tile that
// leaves stops its render.
import "fake-indexeddb/auto";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { CardRenderProvider, type CardRenderEnvironment } from "../render/CardDisplay";
import { ClearImageCache } from "../render/imageCache";
import { RenderQueue } from "../render/renderQueue";
import type { Card, Category, Layout, ProjectData } from "../storage/types";
import { CardGrid } from "./CardGrid";

const layout = (id: string): Layout => ({
  id,
  width: 750,
  height: 1050,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#fff",
  elements: [],
});
const category = (id: string, name: string): Category => ({
  id,
  name,
  abstract: false,
  fields: [],
  layoutFrontsideId: "front",
  layoutBacksideId: "back",
});
const categories = [category("odd", "Odd"), category("even", "Even")];
const cards: Card[] = Array.from({ length: 500 }, (_, i) => ({
  id: `c${i}`,
  categoryId: i % 2 ? "odd" : "even",
  name: i % 10 === 7 ? `Dragon ${i}` : `Card ${i}`,
  properties: [],
}));
const data: ProjectData = {
  project: { name: "p", db: "sqlite:/p.db" },
  projectName: "p",
  categories,
  layouts: [layout("front"), layout("back")],
  cards,
};

let renders: { card: string; layout: string; signal?: AbortSignal; finish: () => void }[];
let generateCard: ReturnType<typeof vi.fn<CardRenderEnvironment["generateCard"]>>;

function show() {
  const environment: CardRenderEnvironment = { project: data.project, generateCard, queue: new RenderQueue(4) };
  return render(
    <CardRenderProvider value={environment}>
      <div style={{ height: 800 }}>
        <CardGrid cards={cards} appData={data} onCardClick={() => {}} />
      </div>
    </CardRenderProvider>,
  );
}

const mountedIds = () =>
  [...document.querySelectorAll<HTMLElement>('[data-slot="card-tile"]')].map((tile) => tile.dataset.cardId);

beforeEach(async () => {
  await ClearImageCache();
  renders = [];
  generateCard = vi.fn(
    (c: Card, l: Layout, _category, options) =>
      new Promise<[string, string]>((resolve) => {
        const image = `data:image/png;base64,${c.id}-${l.id}`;
        renders.push({ card: c.id, layout: l.id, signal: options?.signal, finish: () => resolve([image, image]) });
      }),
  );
});

afterEach(() => cleanup());

describe("virtual card grid", () => {
  it("mounts only the rows near what shows, in card order, and renders only theirs, a few at a time", async () => {
    show();
    await waitFor(() => expect(mountedIds().length).toBeGreaterThan(0));
    const mounted = mountedIds();
    // Five columns, a few rows of 1,050-pixel-high tiles at most 750 wide: far fewer than 500.
    expect(mounted.length).toBeLessThan(60);
    expect(mounted.length % 5).toBe(0);
    expect(mounted).toEqual(cards.slice(0, mounted.length).map((c) => c.id));
    await waitFor(() => expect(renders.length).toBe(4));
    // Fronts of the first tiles come before any back.
    expect(renders.map((r) => [r.card, r.layout])).toEqual([
      ["c0", "front"],
      ["c1", "front"],
      ["c2", "front"],
      ["c3", "front"],
    ]);
  });

  it("keeps the search's and the category's order, and shows only matching tiles", async () => {
    show();
    await waitFor(() => expect(mountedIds().length).toBeGreaterThan(0));
    fireEvent.change(screen.getByRole("textbox", { name: "Search" }), { target: { value: "DRAGON" } });
    const dragons = cards.filter((c) => c.name.toLowerCase().includes("dragon")).map((c) => c.id);
    await waitFor(() => expect(mountedIds()).toEqual(dragons.slice(0, mountedIds().length)));
    expect(mountedIds().length).toBeGreaterThan(0);
    expect(mountedIds().every((id) => id !== undefined && dragons.includes(id))).toBe(true);
  });

  it("lets a tile scrolled away go and stops its render; the tiles scrolled to render", async () => {
    show();
    await waitFor(() => expect(renders.length).toBe(4));
    const first = renders[0];
    const viewport = document.querySelector<HTMLElement>('[data-slot="scroll-area-viewport"]')!;
    act(() => {
      viewport.scrollTop = 100 * 1100;
      fireEvent.scroll(viewport);
    });
    await waitFor(() => expect(mountedIds()).not.toContain("c0"));
    expect(first.signal?.aborted).toBe(true);
    // A cancelled render frees its place for the tiles now in view.
    for (const r of renders.slice(0, 4)) r.finish();
    const shownNow = mountedIds();
    await waitFor(() => expect(renders.some((r) => shownNow.includes(r.card))).toBe(true));
    expect(shownNow.length).toBeLessThan(60);
  });
});
