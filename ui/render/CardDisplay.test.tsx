import "fake-indexeddb/auto";
import "@testing-library/jest-dom/vitest";
import { createHash } from "node:crypto";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { createStore, get, set } from "idb-keyval";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Card, Category, Layout } from "../storage/types";
import { CardDisplay, CardRenderProvider, type CardRenderEnvironment } from "./CardDisplay";
import { ClearImageCache, expirationFor, renderHash, sweepExpiredImages } from "./imageCache";
import type { RenderedPair } from "./renderer";

const START = Date.parse("2026-03-01T10:00:00.700Z");
const HOUR = 3_600_000;
const store = createStore("Card-Image-Cache", "CacheStore");

const card: Card = {
  id: "card-1",
  categoryId: "cat",
  name: "Goblin",
  properties: [{ name: "Title", type: "text", value: "Goblin" }],
};
const layout: Layout = {
  id: "front",
  width: 750,
  height: 1050,
  margin: 5,
  cornerRoundness: 5,
  bgColor: "#ffffffff",
  elements: [],
};
const category: Category = {
  id: "cat",
  name: "Monsters",
  abstract: false,
  fields: [{ type: "text", fieldName: "Title" }],
};

const imageOf = (c: Card, l: Layout) => `data:image/png;base64,${l.id}-${c.name}`;

let generateCard: ReturnType<typeof vi.fn<CardRenderEnvironment["generateCard"]>>;

function show(props: { card?: Card; layout?: Layout; category?: Category }) {
  const environment: CardRenderEnvironment = { project: { name: "p", db: "sqlite:/p.db" }, generateCard };
  const element = (p: typeof props) => (
    <CardRenderProvider value={environment}>
      <CardDisplay card={p.card ?? card} layout={"layout" in p ? p.layout : layout} category={p.category ?? category} />
    </CardRenderProvider>
  );
  const view = render(element(props));
  return { ...view, change: (next: typeof props) => view.rerender(element(next)) };
}

const shownImage = () => screen.findByRole("img").then((img) => img.getAttribute("src"));
const storedValue = async (key = card.id) => {
  const text = await get<string>(key, store);
  return text === undefined
    ? undefined
    : (JSON.parse(text) as { value: { hash: string; image: string; width?: number }; expiration: string });
};

/** Resolves when the display has run and left the given number of renders behind. */
async function settled(renders: number) {
  await waitFor(() => expect(generateCard).toHaveBeenCalledTimes(renders));
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(START);
  generateCard = vi.fn(async (c: Card, l: Layout): Promise<RenderedPair> => [imageOf(c, l), imageOf(c, l)]);
  await ClearImageCache();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("render key", () => {
  it("is the MD5 of the canonical JSON of card, layout and category", () => {
    const c: Card = { name: "Drache ü", id: "7", categoryId: "c", properties: [], description: undefined };
    const l = { ...layout, elements: [] };
    const canonical =
      '{"card":{"categoryId":"c","id":"7","name":"Drache ü","properties":[]},' +
      '"layout":{"bgColor":"#ffffffff","cornerRoundness":5,"elements":[],"height":1050,"id":"front","margin":5,"width":750}}';
    expect(renderHash(c, l, undefined)).toBe(createHash("md5").update(canonical, "utf8").digest("hex"));
  });

  it("does not depend on member order", () => {
    const reordered = { properties: card.properties, name: card.name, categoryId: card.categoryId, id: card.id };
    expect(renderHash(reordered, layout, category)).toBe(renderHash(card, layout, category));
  });
});

describe("CardDisplay and the image cache", () => {
  it("renders on first show, stores the entry and shows the first image", async () => {
    const { container } = show({});
    expect(await shownImage()).toBe(imageOf(card, layout));
    expect(container.querySelector(`[id="${card.id}"]`)).not.toBeNull();
    // No file list to hand in: the render lists the files itself.
    expect(generateCard).toHaveBeenCalledWith(card, layout, category, {
      bleedIncluded: false,
      project: { name: "p", db: "sqlite:/p.db" },
      signal: expect.any(AbortSignal),
      files: undefined,
    });
    const stored = await storedValue();
    expect(stored).toEqual({
      value: { hash: renderHash(card, layout, category), image: imageOf(card, layout) },
      expiration: "2026-03-01T11:00:00.000Z",
    });
    // Members in this order.
    expect(Object.keys(stored!)).toEqual(["value", "expiration"]);
    expect(Object.keys(stored!.value)).toEqual(["hash", "image"]);
  });

  it("shows the cached image within the hour without rendering", async () => {
    show({});
    await shownImage();
    cleanup();
    vi.setSystemTime(START + HOUR - 701);
    show({});
    expect(await shownImage()).toBe(imageOf(card, layout));
    expect(generateCard).toHaveBeenCalledTimes(1);
  });

  it.each<[string, { card?: Card; layout?: Layout; category?: Category }]>([
    ["card renamed", { card: { ...card, name: "Hobgoblin" } }],
    ["field value changed", { card: { ...card, properties: [{ name: "Title", type: "text", value: "Orc" }] } }],
    ["layout edited", { layout: { ...layout, bgColor: "#000000ff" } }],
    ["category edited", { category: { ...category, description: "Nasty" } }],
  ])("renders again and replaces the entry after a change: %s", async (_, change) => {
    show({});
    await shownImage();
    const before = await storedValue();
    cleanup();
    show(change);
    await settled(2);
    await waitFor(async () => expect((await storedValue())?.value.hash).not.toBe(before?.value.hash));
  });

  it("an entry read an hour after its write (cut to the second) is deleted and rendered again", async () => {
    show({});
    await shownImage();
    cleanup();
    // Written at 10:00:00.700, so valid until 11:00:00.000 exactly.
    vi.setSystemTime(START - 700 + HOUR);
    show({});
    await settled(2);
    await waitFor(async () => expect((await storedValue())?.expiration).toBe(expirationFor(START - 700 + HOUR)));
  });

  it("an unreadable entry counts as absent", async () => {
    await set(card.id, "{not json", store);
    show({});
    expect(await shownImage()).toBe(imageOf(card, layout));
    expect(generateCard).toHaveBeenCalledTimes(1);
  });

  it("after ClearImageCache every card renders again", async () => {
    show({});
    await shownImage();
    cleanup();
    await ClearImageCache();
    expect(await storedValue()).toBeUndefined();
    show({});
    await settled(2);
  });

  it("a display closed while rendering neither stores nor shows the result", async () => {
    let finish!: (pair: RenderedPair) => void;
    let signal: AbortSignal | undefined;
    generateCard.mockImplementationOnce((_c, _l, _cat, options) => {
      signal = options?.signal;
      return new Promise((resolve) => (finish = resolve));
    });
    const view = show({});
    await settled(1);
    view.unmount();
    expect(signal?.aborted).toBe(true);
    await act(async () => finish(["data:image/png;base64,late", "data:image/png;base64,late"]));
    await new Promise((r) => setTimeout(r, 20));
    expect(await storedValue()).toBeUndefined();
  });

  it("a render superseded by a new layout is dropped and the last image stays until the new one", async () => {
    const view = show({});
    expect(await shownImage()).toBe(imageOf(card, layout));
    let finishSecond!: (pair: RenderedPair) => void;
    generateCard.mockImplementationOnce(() => new Promise((resolve) => (finishSecond = resolve)));
    const second = { ...layout, id: "second" };
    view.change({ layout: second });
    await settled(2);
    const third = { ...layout, id: "third" };
    view.change({ layout: third });
    await settled(3);
    expect(await shownImage()).toBe(imageOf(card, third));
    await act(async () => finishSecond([imageOf(card, second), imageOf(card, second)]));
    expect(await shownImage()).toBe(imageOf(card, third));
  });

  it("a display without a layout shows no image and renders nothing", async () => {
    const view = show({ layout: undefined });
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryByRole("img")).toBeNull();
    expect(generateCard).not.toHaveBeenCalled();
    view.change({});
    await shownImage();
    view.change({ layout: undefined });
    await waitFor(() => expect(screen.queryByRole("img")).toBeNull());
  });

  it("a failed render after its inputs changed clears the image", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const view = show({});
    await shownImage();
    generateCard.mockRejectedValueOnce(new Error("failed to load image"));
    view.change({ layout: { ...layout, id: "broken" } });
    await settled(2);
    await waitFor(() => expect(screen.queryByRole("img")).toBeNull());
    expect(await storedValue().then((v) => v?.value.image)).toBe(imageOf(card, layout));
  });

  it("front and back share one entry; the later write stays", async () => {
    const back = { ...layout, id: "back" };
    show({});
    await shownImage();
    cleanup();
    show({ layout: back });
    await settled(2);
    await waitFor(async () => expect((await storedValue())?.value.image).toBe(imageOf(card, back)));
  });
});

describe("sweeping expired entries", () => {
  const entry = (expiration: string) =>
    JSON.stringify({ value: { hash: "h", image: "data:image/png;base64,x" }, expiration });

  it("deletes expired entries and keeps valid and unreadable ones", async () => {
    await set("old", entry(new Date(START - 1).toJSON()), store);
    await set("now", entry(new Date(START).toJSON()), store);
    await set("fresh", entry(new Date(START + 1000).toJSON()), store);
    await set("junk", "not an entry", store);
    expect(await sweepExpiredImages()).toBe(2);
    expect(await get("old", store)).toBeUndefined();
    expect(await get("now", store)).toBeUndefined();
    expect(await get("fresh", store)).toBeDefined();
    expect(await get("junk", store)).toBeDefined();
  });

  it("runs once per start of the page", async () => {
    vi.resetModules();
    const cache = await import("./imageCache");
    await set("old", entry(new Date(START - 1).toJSON()), store);
    await cache.sweepImageCacheOnce();
    expect(await get("old", store)).toBeUndefined();
    await set("old", entry(new Date(START - 1).toJSON()), store);
    await cache.sweepImageCacheOnce();
    expect(await get("old", store)).toBeDefined();
  });
});

describe("CardDisplay at its shown size", () => {
  let renderBlob: ReturnType<typeof vi.fn<NonNullable<CardRenderEnvironment["renderBlob"]>>>;
  let urls: string[];
  let revoked: string[];

  beforeEach(() => {
    urls = [];
    revoked = [];
    let next = 0;
    vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
      const url = `blob:tile-${next++}`;
      urls.push(url);
      return url;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
    renderBlob = vi.fn(async () => new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: "image/png" }));
  });

  function showSized(props: { card?: Card; width?: number }, files?: CardRenderEnvironment["files"]) {
    const environment: CardRenderEnvironment = {
      project: { name: "p", db: "sqlite:/p.db" },
      generateCard,
      renderBlob,
      files,
    };
    const element = (p: typeof props) => (
      <CardRenderProvider value={environment}>
        <CardDisplay card={p.card ?? card} layout={layout} category={category} width={p.width} />
      </CardRenderProvider>
    );
    const view = render(element(props));
    return { ...view, change: (next: typeof props) => view.rerender(element(next)) };
  }

  it("renders only the pixels shown, as a Blob behind an object URL, and keeps the smaller image in the cache", async () => {
    showSized({ width: 150 });
    const img = await screen.findByRole("img");
    expect(img.getAttribute("src")).toBe("blob:tile-0");
    expect(img.style.width).toBe("150px");
    expect(renderBlob).toHaveBeenCalledWith(card, layout, category, {
      project: { name: "p", db: "sqlite:/p.db" },
      scale: 150 / 750,
      signal: expect.any(AbortSignal),
      files: undefined,
    });
    expect(generateCard).not.toHaveBeenCalled();
    await waitFor(async () =>
      expect((await storedValue())?.value).toMatchObject({ hash: renderHash(card, layout, category), width: 150 }),
    );
  });

  it("hands each render the environment's file list of the open project", async () => {
    const list = [{ fileId: "symbol-star", fileName: "star" }];
    const files = vi.fn(async () => list);
    const { change } = showSized({ width: 150 }, files);
    await screen.findByRole("img");
    change({ width: 150, card: { ...card, name: "Hobgoblin" } });
    await waitFor(() => expect(renderBlob).toHaveBeenCalledTimes(2));
    expect(renderBlob.mock.calls.map((call) => call[3].files)).toEqual([list, list]);
    expect(files.mock.calls).toEqual([[{ name: "p", db: "sqlite:/p.db" }], [{ name: "p", db: "sqlite:/p.db" }]]);
  });

  it("lets each object URL go when its image is replaced or the display goes", async () => {
    const { change, unmount } = showSized({ width: 150 });
    await waitFor(() => expect(screen.getByRole("img").getAttribute("src")).toBe("blob:tile-0"));
    change({ width: 150, card: { ...card, name: "Hobgoblin" } });
    await waitFor(() => expect(screen.getByRole("img").getAttribute("src")).toBe("blob:tile-1"));
    // The old image is let go once the new one is shown, a moment after.
    await waitFor(() => expect(revoked).toEqual(["blob:tile-0"]));
    unmount();
    expect(revoked).toEqual(["blob:tile-0", "blob:tile-1"]);
  });

  it("takes a cached image that is large enough, and renders again for a larger display", async () => {
    showSized({ width: 300 });
    await screen.findByRole("img");
    await waitFor(async () => expect((await storedValue())?.value.width).toBe(300));
    cleanup();
    showSized({ width: 200 });
    await screen.findByRole("img");
    expect(renderBlob).toHaveBeenCalledTimes(1);
    cleanup();
    showSized({});
    await screen.findByRole("img");
    await waitFor(() => expect(renderBlob).toHaveBeenCalledTimes(2));
    expect(renderBlob.mock.calls[1][3].scale).toBe(1);
  });

  it("keeps the card's place before its image is there", () => {
    renderBlob.mockImplementation(() => new Promise(() => {}));
    const { container } = showSized({ width: 150 });
    const box = container.querySelector<HTMLElement>('[data-slot="card-display"]')!;
    expect([box.style.width, box.style.height]).toEqual(["150px", "210px"]);
  });
});
