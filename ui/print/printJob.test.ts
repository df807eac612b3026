// @vitest-environment node
import { describe, expect, it, vi } from "vitest";

import type { RenderedPair } from "../render/renderer";
import type { Card, Category, Layout, ProjectData } from "../storage/types";
import {
  addAll,
  buildSheets,
  CardRenderError,
  changeQuantity,
  copiesOf,
  isPdfPath,
  PRINT_RENDERS_AT_ONCE,
  quickPrintImages,
  quickPrintNames,
  removeAll,
  renderCopies,
  SheetRebuilds,
  sheetNames,
  withoutQuantities,
  type GenerateCard,
  type MakeSheet,
  type RebuildOutcome,
} from "./printJob";
import { DEFAULT_PRINT_SETTINGS, readPrintSettings } from "./printSettings";
import { planSheet } from "./imposition";

const layout = (id: string): Layout => ({
  id,
  width: 750,
  height: 1050,
  margin: 5,
  cornerRoundness: 0,
  bgColor: "#fff",
  elements: [],
});
const category = (id: string, front?: string, back?: string): Category => ({
  id,
  name: id,
  abstract: false,
  fields: [],
  layoutFrontsideId: front,
  layoutBacksideId: back,
});
const card = (id: string, categoryId: string, name = id): Card =>
  Object.freeze({ id, categoryId, name, properties: [] });

const goblin = card("g", "monsters", "Goblin");
const orc = card("o", "monsters", "Orc");
const plain = card("p", "plain", "Plain");
const data: ProjectData = {
  project: { name: "Deck", db: "sqlite:/Deck.db" },
  projectName: "Deck",
  categories: [category("monsters", "front", "back"), category("plain", "front"), category("broken")],
  layouts: [layout("front"), layout("back")],
  cards: [goblin, orc, plain],
};

// The image is named by its card and layout; the two entries differ so a
// test sees which one was taken.
const fakeRenderer = () =>
  vi.fn<GenerateCard>(async (c, l): Promise<RenderedPair> => [`first:${c.id}:${l.id}`, `second:${c.id}:${l.id}`]);

// Stands in for the canvas: a sheet is the list of images it holds, laid out
// by the real imposition plan.
const fakeSheet: MakeSheet = async (
  fronts,
  backs,
  usingBacks,
  n,
  dpi,
  pageSize,
  cardSize,
  spacing,
  margin,
  centered,
) => {
  const plan = planSheet(fronts.length, backs.length, usingBacks, n, {
    dpi,
    pageSize,
    cardSize,
    spacing,
    margin,
    centered,
  });
  if (!plan) return "";
  const list = plan.side === "back" ? backs : fronts;
  return plan.slots.map((slot) => list[slot.image]).join("|");
};

describe("quantities and copies", () => {
  it("start at 0, move by one, never below 0, and keep the frozen cards unchanged", () => {
    let list = withoutQuantities(data.cards);
    expect(list.map((e) => e.quantity)).toEqual([0, 0, 0]);
    list = changeQuantity(list, "o", -1);
    list = changeQuantity(changeQuantity(list, "g", 1), "g", 1);
    expect(list.map((e) => e.quantity)).toEqual([2, 0, 0]);
    list = addAll(list);
    expect(list.map((e) => e.quantity)).toEqual([3, 1, 1]);
    expect(list[0].card).toBe(goblin);
    expect(removeAll(list).map((e) => e.quantity)).toEqual([0, 0, 0]);
  });

  it("lists the copies of one card together, in card order", () => {
    const list = changeQuantity(changeQuantity(changeQuantity(withoutQuantities(data.cards), "p", 1), "g", 1), "g", 1);
    expect(copiesOf(list).map((c) => c.id)).toEqual(["g", "g", "p"]);
  });
});

describe("names", () => {
  it.each<[string, string[], boolean, string[]]>([
    [
      "copies of one card with backs",
      ["Goblin", "Goblin", "Goblin"],
      true,
      [
        "Goblin.png",
        "Goblin_backside.png",
        "Goblin(1).png",
        "Goblin(1)_backside.png",
        "Goblin(2).png",
        "Goblin(2)_backside.png",
      ],
    ],
    ["two cards of one name", ["Orc", "Orc"], false, ["Orc.png", "Orc(1).png"]],
    ["a card named like a numbered copy", ["Orc", "Orc(1)", "Orc"], false, ["Orc.png", "Orc(1).png", "Orc(2).png"]],
    // The back of "X_backside" would not clash, but the back of a later "X" would.
    [
      "a front named like an earlier back",
      ["X", "X_backside"],
      true,
      ["X.png", "X_backside.png", "X_backside(1).png", "X_backside(1)_backside.png"],
    ],
    [
      "a back named like an earlier front",
      ["X_backside", "X"],
      true,
      ["X_backside.png", "X_backside_backside.png", "X(1).png", "X(1)_backside.png"],
    ],
  ])("quick print: %s", (_case, cardNames, withBacks, expected) => {
    const names = quickPrintNames(cardNames, withBacks);
    expect(names).toEqual(expected);
    expect(new Set(names).size).toBe(names.length);
  });

  it("numbers the sheets after the project, and only a lower-case .pdf picks the PDF", () => {
    expect(sheetNames("Deck", 3)).toEqual(["Deck[1].png", "Deck[2].png", "Deck[3].png"]);
    expect(sheetNames(undefined, 1)).toEqual(["[1].png"]);
    expect([isPdfPath("/x/Deck.pdf"), isPdfPath("/x/Deck.PDF"), isPdfPath("/x/Deck.zip")]).toEqual([
      true,
      false,
      false,
    ]);
  });
});

describe("rendering copies", () => {
  it("renders each card once however many copies, taking the back's second entry", async () => {
    const render = fakeRenderer();
    const copies = [goblin, goblin, goblin, plain];
    const images = await renderCopies(copies, data, { backs: true, bleed: true }, render);
    expect(images.fronts).toEqual(["first:g:front", "first:g:front", "first:g:front", "first:p:front"]);
    // The plain category has no back layout: its front layout prints on the back.
    expect(images.backs).toEqual(["second:g:back", "second:g:back", "second:g:back", "second:p:front"]);
    expect(render).toHaveBeenCalledTimes(4);
    expect(
      render.mock.calls.every((call) => call[3]?.bleedIncluded === true && call[3]?.project === data.project),
    ).toBe(true);
    expect(quickPrintImages(images, true).slice(0, 2)).toEqual(["first:g:front", "second:g:back"]);
  });

  it("renders 100 distinct cards once each for 1,000 copies, and the sheets keep every copy in order", async () => {
    const render = fakeRenderer();
    const cards = Array.from({ length: 100 }, (_, i) => card(`c${i}`, "monsters"));
    const quantities = cards.map((c) => ({ card: c, quantity: 10 }));
    const list = [{ fileId: "symbol-star", fileName: "star" }];
    const files = vi.fn(async () => list);
    const job = {
      data: { ...data, cards },
      quantities,
      settings: readPrintSettings(DEFAULT_PRINT_SETTINGS),
      backs: false,
      bleed: false,
      files,
    };
    const pages = await buildSheets(job, render, fakeSheet);
    expect(render).toHaveBeenCalledTimes(100);
    // One read of the stored files for the whole job.
    expect(files).toHaveBeenCalledTimes(1);
    expect(render.mock.calls.every((call) => call[3]?.files === list)).toBe(true);
    const slots = pages.flatMap((page) => page.split("|"));
    expect(slots).toEqual(cards.flatMap((c) => Array<string>(10).fill(`first:${c.id}:front`)));
  });

  it.each([
    ["no category", card("x", "nowhere", "Lost"), 'The card "Lost" (x) has no category.'],
    ["no front layout", card("y", "broken", "Half"), 'The category "broken" of the card "Half" has no front layout.'],
  ])("refuses a card with %s before reading the stored files", async (_case, bad, message) => {
    const files = vi.fn(async () => []);
    await expect(renderCopies([bad], data, { backs: false, bleed: false, files }, fakeRenderer())).rejects.toThrow(
      message,
    );
    expect(files).not.toHaveBeenCalled();
  });
});

describe("a render that fails", () => {
  const failing = (failure: Error) =>
    vi.fn<GenerateCard>(async (c, l): Promise<RenderedPair> => {
      if (c.id === "o" && l.id === "back") throw failure;
      return [`first:${c.id}:${l.id}`, `second:${c.id}:${l.id}`];
    });

  it("names the card it was rendering and the reason", async () => {
    const job = renderCopies(
      [goblin, orc],
      data,
      { backs: true, bleed: false },
      failing(new Error("failed to load image")),
    );
    await expect(job).rejects.toThrow('The card "Orc" could not be rendered: failed to load image');
    await expect(job).rejects.toBeInstanceOf(CardRenderError);
  });

  it("stays an abort when it was superseded", async () => {
    const abort = new DOMException("The render is no longer wanted.", "AbortError");
    await expect(renderCopies([orc], data, { backs: true, bleed: false }, failing(abort))).rejects.toBe(abort);
  });
});

describe("sheets", () => {
  const settings = readPrintSettings(DEFAULT_PRINT_SETTINGS);
  const job = (quantity: number, backs: boolean) => ({
    data,
    quantities: changeQuantity(withoutQuantities([goblin]), "g", quantity),
    settings,
    backs,
    bleed: false,
  });

  it.each([
    [10, false, [9, 1]],
    [10, true, [9, 9, 1, 1]],
    [0, true, []],
  ])("%i copies, backs %s: sheets of %j cards", async (quantity, backs, perSheet) => {
    const pages = await buildSheets(job(quantity, backs), fakeRenderer(), fakeSheet);
    expect(pages.map((page) => page.split("|").length)).toEqual(perSheet);
    if (backs && quantity) expect(pages[1].split("|")[0]).toBe("second:g:back");
  });

  it("draws each sheet once its own cards are rendered, and hands the sheets over first to last", async () => {
    // 18 copies of one card, then one of another: the third sheet waits for the second card.
    const cards = [goblin, orc];
    const quantities = [
      { card: goblin, quantity: 18 },
      { card: orc, quantity: 1 },
    ];
    const render = fakeRenderer();
    const late = gate<RenderedPair>();
    const usual = render.getMockImplementation()!;
    render.mockImplementation((c, ...rest) => (c.id === "o" ? late.promise : usual(c, ...rest)));
    const shown: string[][] = [];
    const building = buildSheets(
      { data: { ...data, cards }, quantities, settings, backs: false, bleed: false },
      render,
      fakeSheet,
      undefined,
      (pages) => shown.push([...pages]),
    );
    await vi.waitFor(() => expect(shown.map((pages) => pages.length)).toEqual([1, 2]));
    late.open(["first:o:front", "second:o:front"]);
    const pages = await building;
    expect(shown.map((p) => p.length)).toEqual([1, 2, 3]);
    expect(shown.at(-1)).toEqual(pages);
    expect(pages[2]).toBe("first:o:front");
  });

  it.each<[string, Partial<typeof DEFAULT_PRINT_SETTINGS>, string]>([
    ["a DPI of 0", { dpi: "0" }, "The DPI must be a number greater than 0."],
    ["a page height beyond any number", { pageY: "1e999" }, "The page height must be a number greater than 0."],
    ["a sheet larger than a canvas", { dpi: "10000" }, "cannot be drawn"],
  ])("refuses %s before rendering anything", async (_case, change, message) => {
    const render = fakeRenderer();
    const bad = { ...job(1, false), settings: readPrintSettings({ ...DEFAULT_PRINT_SETTINGS, ...change }) };
    await expect(buildSheets(bad, render, fakeSheet)).rejects.toThrow(message);
    expect(render).not.toHaveBeenCalled();
  });
});

// A rebuild that finishes only when the test says so.
function gate<T>() {
  let open!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => {
    open = resolve;
    fail = reject;
  });
  return { promise, open, fail };
}

describe("rebuilds", () => {
  it("apply only the newest one, abort the ones it replaces and hand their sheets back", async () => {
    const applied: RebuildOutcome[] = [];
    const dropped: RebuildOutcome[] = [];
    const rebuilds = new SheetRebuilds(
      (outcome) => applied.push(outcome),
      (outcome) => dropped.push(outcome),
    );
    const first = gate<{ pages: string[] }>();
    const second = gate<{ pages: string[] }>();
    const signals: AbortSignal[] = [];
    rebuilds.start((signal) => (signals.push(signal), first.promise));
    rebuilds.start((signal) => (signals.push(signal), second.promise));
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);

    const waiting = rebuilds.settled();
    second.open({ pages: ["new"] });
    // The replaced rebuild ends last, with its old sheets: they are dropped.
    first.open({ pages: ["old"] });
    expect((await waiting).pages).toEqual(["new"]);
    await Promise.resolve();
    expect(applied.map((o) => o.pages)).toEqual([["new"]]);
    expect(dropped.map((o) => o.pages)).toEqual([["old"]]);
  });

  it("wait, when asked, for a rebuild started while waiting", async () => {
    const rebuilds = new SheetRebuilds(() => {});
    const first = gate<{ pages: string[] }>();
    const second = gate<{ pages: string[] }>();
    rebuilds.start(() => first.promise);
    const waiting = rebuilds.settled();
    rebuilds.start(() => second.promise);
    first.open({ pages: ["old"] });
    await new Promise((resolve) => setTimeout(resolve, 5));
    second.open({ pages: ["a", "b"] });
    expect((await waiting).pages).toEqual(["a", "b"]);
  });

  it("clear the sheets of a failed rebuild and keep its error", async () => {
    const applied: RebuildOutcome[] = [];
    const rebuilds = new SheetRebuilds((outcome) => applied.push(outcome));
    rebuilds.start(async () => ({ pages: ["sheet"] }));
    await rebuilds.settled();
    rebuilds.start(async () => {
      throw new Error("no decoder");
    });
    expect(await rebuilds.settled()).toEqual({ pages: [], error: "Error: no decoder" });
    expect(applied.at(-1)).toEqual({ pages: [], error: "Error: no decoder" });
  });

  it("stop a real build between renders once it is replaced", async () => {
    const rebuilds = new SheetRebuilds(() => {});
    const render = fakeRenderer();
    const slow = gate<RenderedPair>();
    render.mockImplementation(() => slow.promise);
    const cards = Array.from({ length: PRINT_RENDERS_AT_ONCE + 3 }, (_, i) => card(`c${i}`, "monsters"));
    const many = addAll(withoutQuantities(cards));
    const job = {
      data: { ...data, cards },
      quantities: many,
      settings: readPrintSettings(DEFAULT_PRINT_SETTINGS),
      backs: false,
      bleed: false,
    };
    rebuilds.start((signal) => buildSheets(job, render, fakeSheet, signal).then((pages) => ({ pages })));
    rebuilds.start(async () => ({ pages: ["newest"] }));
    slow.open(["aborted", "aborted"]);
    expect((await rebuilds.settled()).pages).toEqual(["newest"]);
    await new Promise((resolve) => setTimeout(resolve, 5));
    // Only the renders under way when it was replaced ran; no card after them was rendered.
    expect(render).toHaveBeenCalledTimes(PRINT_RENDERS_AT_ONCE);
  });
});
