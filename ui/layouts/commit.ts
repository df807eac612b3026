import type { LayoutElement } from "../storage/types";

/**
 * Commits an element to the layout that holds it, found by its id. With
 * `apply`, the element as the project holds it when the commit runs is
 * changed by `apply`, so that an edit finished after an await builds on the
 * element's newest state rather than the one it started from.
 */
export type CommitElement = (
  element: LayoutElement,
  apply?: (current: LayoutElement) => LayoutElement,
) => Promise<void>;
