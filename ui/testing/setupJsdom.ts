// The document as the page tests need it: jsdom measures no layout and knows no media queries.
import { configure } from "@testing-library/react";

// Page tests that go through the real host services wait on real disk and
// SQLite work; on a loaded machine that can take longer than the default second.
configure({ asyncUtilTimeout: 10_000 });

// jsdom measures no layout and knows no media queries: every window in these
// tests is a wide one that never resizes. Tests that need a preference set
// their own matchMedia.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;
window.matchMedia ??= ((query: string) => ({
  matches: false,
  media: query,
  addEventListener: () => {},
  removeEventListener: () => {},
})) as unknown as typeof window.matchMedia;

// Virtual grids mount only what fits their scroll area; jsdom lays nothing
// out, so every scroll area here is as large as a wide window's.
for (const [name, size] of [
  ["clientWidth", 1200],
  ["clientHeight", 800],
] as const) {
  const own =
    Object.getOwnPropertyDescriptor(HTMLElement.prototype, name) ??
    Object.getOwnPropertyDescriptor(Element.prototype, name);
  Object.defineProperty(HTMLElement.prototype, name, {
    configurable: true,
    get(this: HTMLElement) {
      if (this.dataset.slot === "scroll-area-viewport") return size;
      return own?.get?.call(this) ?? 0;
    },
  });
}
