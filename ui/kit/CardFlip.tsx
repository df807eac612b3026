import FlipModule from "react-card-flip";

// react-card-flip ships CommonJS only. Vitest hands us its default export, while the production
// bundle (an ES-module package importing CommonJS, as Node does) hands us the whole `exports`
// object with the component under `default`. Unwrap once here so every view renders the same
// component in tests and in the shipped page.
type FlipComponent = typeof FlipModule;
const CardFlip: FlipComponent = (FlipModule as unknown as { default?: FlipComponent }).default ?? FlipModule;

export { CardFlip };
