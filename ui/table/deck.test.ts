// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { Card, Category, Layout } from "../storage/types";
import {
  backOf,
  coveredCards,
  deckPositionFor,
  drawTop,
  isClick,
  landingPosition,
  moveTableCard,
  onTable,
  shuffle,
  tableTileOf,
} from "./deck";

const randoms = (...values: number[]) => {
  let i = 0;
  return () => values[i++];
};

const layout = (id: string): Layout => ({
  id,
  width: 10,
  height: 10,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#fff",
  elements: [],
});
const card = (id: string, categoryId = "full"): Card => Object.freeze({ id, categoryId, name: id, properties: [] });
const categories: Category[] = [
  { id: "full", name: "Full", abstract: false, fields: [], layoutFrontsideId: "f", layoutBacksideId: "b" },
  { id: "frontOnly", name: "Front only", abstract: false, fields: [], layoutFrontsideId: "f" },
  {
    id: "lostFront",
    name: "Lost front",
    abstract: false,
    fields: [],
    layoutFrontsideId: "gone",
    layoutBacksideId: "b",
  },
];
const layouts = [layout("f"), layout("b")];

describe("shuffle", () => {
  it.each<[number[], string[]]>([
    // r = 0 always swaps with the first: i=3↔0, 2↔0, 1↔0.
    [
      [0, 0, 0],
      ["b", "c", "d", "a"],
    ],
    // r just below 1 always picks i itself: nothing moves.
    [
      [0.99, 0.99, 0.99],
      ["a", "b", "c", "d"],
    ],
    // i=3: j=2; i=2: j=1; i=1: j=1.
    [
      [0.5, 0.5, 0.5],
      ["a", "d", "b", "c"],
    ],
  ])("with the draws %j gives %j", (draws, expected) => {
    const cards = ["a", "b", "c", "d"];
    expect(shuffle(cards, randoms(...draws))).toEqual(expected);
    expect(cards).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps every card exactly once", () => {
    const cards = Array.from({ length: 50 }, (_, i) => i);
    expect([...shuffle(cards)].sort((x, y) => x - y)).toEqual(cards);
  });
});

describe("drawing and moving", () => {
  it("draws from the top and leaves the rest in order; an empty deck gives nothing", () => {
    expect(drawTop(["a", "b", "c"])).toEqual({ card: "a", rest: ["b", "c"] });
    expect(drawTop([])).toBeUndefined();
  });

  it("places the pile and the landing point from the table's inner size", () => {
    expect(deckPositionFor({ width: 1000, height: 700 })).toEqual({ x: 900, y: 568 });
    expect(landingPosition({ width: 1000, height: 700 })).toEqual({ x: 420, y: 238 });
    expect(landingPosition(undefined)).toEqual({ x: 200, y: 150 });
  });

  it("moves one table card as a new record and keeps the drawing order", () => {
    const first = card("a");
    const cards = [onTable(first, { x: 0, y: 0 }), onTable(card("b"), { x: 5, y: 5 })];
    const moved = moveTableCard(cards, "a", { x: 30, y: 40 });
    expect(moved.map((c) => [c.id, c.position])).toEqual([
      ["a", { x: 30, y: 40 }],
      ["b", { x: 5, y: 5 }],
    ]);
    expect(cards[0].position).toEqual({ x: 0, y: 0 });
    expect(Object.isFrozen(first)).toBe(true);
  });

  it("counts as covered only a card with a later one exactly over it", () => {
    const landing = { x: 420, y: 238 };
    const cards = [
      onTable(card("a"), landing),
      onTable(card("b"), { x: 10, y: 10 }),
      onTable(card("c"), { x: 420.2, y: 237.9 }),
      onTable(card("d"), { x: 430, y: 238 }),
      onTable(card("e"), landing),
    ];
    // e lies exactly on a and c; d, shifted, hides neither.
    expect([...coveredCards(cards)].sort()).toEqual(["a", "c"]);
    expect(coveredCards(moveTableCard(cards, "e", { x: 0, y: 0 }))).toEqual(new Set(["a"]));
  });
});

describe("press and release", () => {
  it.each<[string, [number, number], number, boolean]>([
    ["still and quick", [0, 0], 50, true],
    ["five pixels and 200 ms", [3, 4], 200, true],
    ["just over five pixels", [4, 4], 50, false],
    ["held over 200 ms", [0, 0], 201, false],
  ])("%s is a click: %s", (_case, [dx, dy], ms, click) => {
    expect(isClick({ x: 10, y: 10 }, 1000, { x: 10 + dx, y: 10 + dy }, 1000 + ms)).toBe(click);
  });
});

describe("what a table card shows", () => {
  it.each<[string, Card, string]>([
    ["both layouts", card("1", "full"), "card with back"],
    ["no back layout: a plain back", card("2", "frontOnly"), "card, plain back"],
    ["no category", card("3", "nowhere"), "missing"],
    ["a front layout that is gone", card("4", "lostFront"), "missing"],
  ])("%s", (_case, c, expected) => {
    const tile = tableTileOf(c, categories, layouts);
    const shown = tile.kind === "missing" ? "missing" : tile.back ? "card with back" : "card, plain back";
    expect(shown).toBe(expected);
  });

  it("finds the deck's back only when the top card's category has a back layout", () => {
    expect(backOf(card("1", "full"), categories, layouts)?.layout.id).toBe("b");
    expect(backOf(card("2", "frontOnly"), categories, layouts)).toBeUndefined();
    expect(backOf(undefined, categories, layouts)).toBeUndefined();
  });
});
