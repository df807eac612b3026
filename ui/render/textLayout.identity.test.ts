// Layouts recorded from the layout as it was before lines could break between
// the characters of Chinese, Japanese and Korean: every case of the layout's
// own tests (textLayout.test.ts, recorded with OV_RECORD_LAYOUTS=1) and card
// texts of the space-separated scripts measured on the real canvas in the card
// fonts (textLayout.identity.browser.test.ts). Laid out again over the widths
// recorded with them, each must come out the same.
import { describe, expect, it } from "vitest";

import { type RecordedLayout, replayMeasurer, summarise } from "./testing/layoutRecord";
import canvas from "./testing/layouts-canvas.json?raw";
import unit from "./testing/layouts-unit.json?raw";
import { layoutText } from "./textLayout";

describe.each([
  ["the layout's own tests", JSON.parse(unit) as RecordedLayout[]],
  ["space-separated scripts measured on the real canvas", JSON.parse(canvas) as RecordedLayout[]],
])("%s", (_, table) => {
  it("holds cases", () => {
    expect(table.length).toBeGreaterThan(50);
  });

  it.each(table.map((entry) => [entry.name, entry] as const))("%s", (_, entry) => {
    const plan = layoutText(entry.tokens, entry.textSpec, replayMeasurer(entry.widths), entry.startReduction);
    expect(summarise(plan)).toEqual(entry.plan);
  });
});
