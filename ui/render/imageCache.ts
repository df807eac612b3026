// The persistent cache of rendered card images: one entry per card id, valid
// for an hour while the card, its layout and its category are unchanged.

import stringify from "fast-json-stable-stringify";
import { type UseStore, clear, createStore, del, get, set } from "idb-keyval";
import SparkMD5 from "spark-md5";

import type { Card, Category, Layout } from "../storage/types";

export const CACHE_DATABASE = "Card-Image-Cache";
export const CACHE_STORE = "CacheStore";
export const ENTRY_LIFETIME_MS = 3_600_000;

export interface CardImageCacheEntry {
  hash: string;
  image: string;
  /** Pixel width of an image made smaller than its layout for display; absent for full size. */
  width?: number;
}

let cache: UseStore | undefined;
const cacheStore = () => (cache ??= createStore(CACHE_DATABASE, CACHE_STORE));

/** MD5 of the canonical JSON of the render's inputs, as 32 lower-case hex digits. */
export function renderHash(card: Card, layout: Layout | undefined, category: Category | undefined): string {
  return SparkMD5.hash(stringify({ card, layout, category }));
}

/** The expiration written with an entry: the write time cut to the second, plus an hour. */
export function expirationFor(now: number): string {
  return new Date(Math.floor(now / 1000) * 1000 + ENTRY_LIFETIME_MS).toJSON();
}

interface StoredValue {
  value: CardImageCacheEntry;
  expiration: string;
}

function parse(text: unknown): StoredValue | undefined {
  if (typeof text !== "string") return undefined;
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== "object") return undefined;
    const { value, expiration } = parsed as Partial<StoredValue>;
    if (typeof expiration !== "string" || Number.isNaN(Date.parse(expiration))) return undefined;
    if (value === null || typeof value !== "object") return undefined;
    if (typeof value.hash !== "string" || typeof value.image !== "string") return undefined;
    if (value.width !== undefined && typeof value.width !== "number") return undefined;
    return { value, expiration };
  } catch {
    return undefined;
  }
}

/**
 * The cached image of `cardId` when its entry is present, unexpired and made
 * from inputs with `hash`. An expired entry is deleted on the way.
 */
export async function lookupCardImage(cardId: string, hash: string): Promise<string | undefined> {
  const entry = await lookupCardImageEntry(cardId, hash);
  return entry?.image;
}

/** The whole cached entry of `cardId`, on the same terms as `lookupCardImage`. */
export async function lookupCardImageEntry(cardId: string, hash: string): Promise<CardImageCacheEntry | undefined> {
  const stored = parse(await get<unknown>(cardId, cacheStore()));
  if (stored === undefined) return undefined;
  if (Date.parse(stored.expiration) <= Date.now()) {
    del(cardId, cacheStore()).catch(() => {});
    return undefined;
  }
  return stored.value.hash === hash ? stored.value : undefined;
}

/** Replaces the entry of `cardId`, valid for an hour from now. */
export async function storeCardImage(cardId: string, entry: CardImageCacheEntry): Promise<void> {
  const kept: CardImageCacheEntry = { hash: entry.hash, image: entry.image };
  if (entry.width !== undefined) kept.width = entry.width;
  const value: StoredValue = { value: kept, expiration: expirationFor(Date.now()) };
  await set(cardId, JSON.stringify(value), cacheStore());
}

/** Removes every entry. */
export async function ClearImageCache(): Promise<void> {
  await clear(cacheStore());
}

const EXPIRATION_TAIL = /"expiration":"([^"]*)"\}$/;

/** Reads the expiration from the end of a stored text without parsing the image before it. */
function isExpired(text: unknown, now: number): boolean {
  if (typeof text !== "string") return false;
  const match = EXPIRATION_TAIL.exec(text.slice(-80));
  const expiration = match ? Date.parse(match[1]) : Number.NaN;
  return !Number.isNaN(expiration) && expiration <= now;
}

/** Deletes every expired entry, one cursor step at a time; resolves with how many went. */
export function sweepExpiredImages(): Promise<number> {
  const now = Date.now();
  return cacheStore()(
    "readwrite",
    (store) =>
      new Promise<number>((resolve, reject) => {
        let removed = 0;
        const request = store.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (cursor === null) return;
          if (isExpired(cursor.value, now)) {
            cursor.delete();
            removed++;
          }
          cursor.continue();
        };
        store.transaction.oncomplete = () => resolve(removed);
        store.transaction.onerror = store.transaction.onabort = () => reject(store.transaction.error);
      }),
  );
}

let sweep: Promise<void> | undefined;

/** Sweeps expired entries the first time it is called in this run of the page. */
export function sweepImageCacheOnce(): Promise<void> {
  sweep ??= sweepExpiredImages().then(
    () => undefined,
    (err: unknown) => console.error("Failed to sweep the card image cache", err),
  );
  return sweep;
}
