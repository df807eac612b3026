// The card table's rules without React: shuffling, drawing, where things lie,
// what a press-and-release means, and what a table card shows.
import type { Card, Category, Layout } from "../storage/types";

export type RandomSource = () => number;

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

/** A card lying on the table, its top-left corner measured inside the table's border. */
export type TableCard = Card & { position: Point };

export const DECK_CARD: Size = { width: 80, height: 112 };
export const TABLE_CARD: Size = { width: 160, height: 224 };
export const DRAG_THRESHOLD = 5;
export const CLICK_DURATION_THRESHOLD = 200;
export const FLIP_DELAY_MS = 10;
export const FLIGHT_MS = 500;
export const FLIGHT_CLEAR_MS = 600;
export const DEFAULT_BACKGROUND = "rgb(22, 101, 52)";

// Fisher–Yates over a copy; the top of the deck is index 0.
export function shuffle<T>(items: readonly T[], random: RandomSource = Math.random): T[] {
  const deck = [...items];
  for (let i = deck.length - 1; i >= 1; i--) {
    const j = Math.floor(random() * (i + 1));
    [deck[i], deck[j]] = [deck[j], deck[i]];
  }
  return deck;
}

/** The top card and the rest of the deck in its order, or nothing from an empty deck. */
export function drawTop<T>(deck: readonly T[]): { card: T; rest: T[] } | undefined {
  if (deck.length === 0) return undefined;
  return { card: deck[0], rest: deck.slice(1) };
}

// The pile's lower right corner lies 20 pixels inside the table's edges.
export function deckPositionFor(inner: Size): Point {
  return { x: inner.width - 100, y: inner.height - 132 };
}

// A drawn card lands centred on the table.
export function landingPosition(inner: Size | undefined): Point {
  if (!inner) return { x: 200, y: 150 };
  return { x: inner.width / 2 - TABLE_CARD.width / 2, y: inner.height / 2 - TABLE_CARD.height / 2 };
}

export function onTable(card: Card, position: Point): TableCard {
  return { ...card, position };
}

// Cards keep their drawing order, so a card drawn later stays on top.
export function moveTableCard(cards: readonly TableCard[], id: string, position: Point): TableCard[] {
  return cards.map((card) => (card.id === id ? { ...card, position } : card));
}

/** A release close to the press, soon after it, is a click; anything else ends a drag. */
export function isClick(press: Point, pressedAt: number, release: Point, releasedAt: number): boolean {
  const distance = Math.hypot(release.x - press.x, release.y - press.y);
  return distance <= DRAG_THRESHOLD && releasedAt - pressedAt <= CLICK_DURATION_THRESHOLD;
}

export type TableTile =
  { kind: "missing" } | { kind: "card"; category: Category; front: Layout; back: Layout | undefined };

// Without a category or a front layout there is nothing to show; a missing
// back layout only leaves the back plain.
export function tableTileOf(card: Card, categories: readonly Category[], layouts: readonly Layout[]): TableTile {
  const category = categories.find((c) => c.id === card.categoryId);
  if (!category) return { kind: "missing" };
  const front = layouts.find((l) => l.id === category.layoutFrontsideId);
  if (!front) return { kind: "missing" };
  const back = layouts.find((l) => l.id === category.layoutBacksideId);
  return { kind: "card", category, front, back };
}

export function backOf(
  card: Card | undefined,
  categories: readonly Category[],
  layouts: readonly Layout[],
): { category: Category; layout: Layout } | undefined {
  if (!card) return undefined;
  const category = categories.find((c) => c.id === card.categoryId);
  const layout = layouts.find((l) => l.id === category?.layoutBacksideId);
  return category && layout ? { category, layout } : undefined;
}

// Cards lying exactly under a card drawn after them (every card has the
// table size, so the same corner means covered whole): nothing of them shows.
export function coveredCards(cards: readonly TableCard[]): Set<string> {
  const covered = new Set<string>();
  const seen = new Set<string>();
  for (let i = cards.length - 1; i >= 0; i--) {
    const { x, y } = cards[i].position;
    const at = `${Math.round(x)},${Math.round(y)}`;
    if (seen.has(at)) covered.add(cards[i].id);
    else seen.add(at);
  }
  return covered;
}
