import { useCallback, useSyncExternalStore } from "react";

// Every stored preference goes through here, so a write under a key is seen at
// once by every reader of that key in the page (and, through the storage event,
// in other documents of the same origin).

const listeners = new Map<string, Set<() => void>>();

function notify(key: string): void {
  for (const listener of listeners.get(key) ?? []) listener();
}

function subscribeKey(key: string, listener: () => void): () => void {
  let set = listeners.get(key);
  if (!set) {
    set = new Set();
    listeners.set(key, set);
  }
  set.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === key || event.key === null) listener();
  };
  window.addEventListener("storage", onStorage);
  return () => {
    set.delete(listener);
    window.removeEventListener("storage", onStorage);
  };
}

function readText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch (error) {
    console.warn(`Error reading localStorage key "${key}":`, error);
    return null;
  }
}

/** The stored value as JSON; absent, empty or unparsable text reads as `fallback`. */
export function readStored<T>(key: string, fallback: T): T {
  return parseOr(readText(key), fallback);
}

/** Stores the value's JSON text and tells every reader of the key. */
export function writeStored<T>(key: string, value: T): void {
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch (error) {
    console.warn(`Error setting localStorage key "${key}":`, error);
    return;
  }
  notify(key);
}

/**
 * A stored preference as React state. The snapshot is the raw text, so readers
 * re-render only when the stored text changes.
 */
export function useStoredValue<T>(key: string, fallback: T): [T, (value: T) => void] {
  const text = useSyncExternalStore(
    useCallback((listener: () => void) => subscribeKey(key, listener), [key]),
    () => readText(key),
  );
  const value = parseOr(text, fallback);
  const set = useCallback((next: T) => writeStored(key, next), [key]);
  return [value, set];
}

// Parsed values are cached by text, so a stable text gives a stable object
// and an unparsable text is reported once, not on every render.
const parsedCache = new Map<string, { ok: boolean; value: unknown }>();

function parseOr<T>(text: string | null, fallback: T): T {
  if (text === null || text === "") return fallback;
  let hit = parsedCache.get(text);
  if (!hit) {
    try {
      hit = { ok: true, value: JSON.parse(text) };
    } catch (error) {
      console.error("Error parsing JSON:", error);
      hit = { ok: false, value: undefined };
    }
    if (parsedCache.size > 64) parsedCache.clear();
    parsedCache.set(text, hit);
  }
  return hit.ok ? (hit.value as T) : fallback;
}
