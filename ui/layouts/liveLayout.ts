import { useSyncExternalStore } from "react";

import type { Layout } from "../storage/types";

/**
 * The layout a drag has made so far, for the few parts of the editor that
 * show it at every frame (the selected element's position); the rest of the
 * page renders it once, at the drop.
 */
export interface LiveLayout {
  set(layout: Layout | undefined): void;
  get(): Layout | undefined;
  subscribe(listener: () => void): () => void;
}

export function createLiveLayout(): LiveLayout {
  let current: Layout | undefined;
  const listeners = new Set<() => void>();
  return {
    set(layout) {
      if (layout === current) return;
      current = layout;
      for (const listener of listeners) listener();
    },
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The dragged layout while there is one, else `layout`. */
export function useLiveLayout(live: LiveLayout | undefined, layout: Layout | undefined): Layout | undefined {
  const dragged = useSyncExternalStore(live?.subscribe ?? noSubscription, live?.get ?? nothing);
  return dragged ?? layout;
}

const noSubscription = () => () => {};
const nothing = () => undefined;
