// Card text of the scripts written with spaces, laid out on the real canvas in
// the card fonts, against the layouts recorded from the layout as it was before
// lines could break between the characters of Chinese, Japanese and Korean:
// they must come out the same. With VITE_RECORD_LAYOUTS=1 the run records the
// table instead.
import "../fonts.css";

import { describe, expect, it } from "vitest";
import { commands } from "vitest/browser";

import { canvasMeasurer, cardFamily, planText } from "./canvasText";
import { tokenize } from "./markup";
import { corpus } from "./testing/layoutCorpus";
import { type RecordedLayout, recordingMeasurer, summarise } from "./testing/layoutRecord";
import table from "./testing/layouts-canvas.json?raw";

const FILE = "render/testing/layouts-canvas.json";
const recording = import.meta.env.VITE_RECORD_LAYOUTS === "1";
const recorded = new Map((JSON.parse(table) as RecordedLayout[]).map((entry) => [entry.name, entry]));

describe("space-separated scripts on the real canvas", () => {
  const cases = corpus();

  if (recording) {
    it("records the table", async () => {
      const out: RecordedLayout[] = [];
      for (const c of cases) {
        const element = {
          font: c.font,
          fontSize: c.fontSize,
          justification: c.justification,
          pos: { x: 0, y: 0, ...c.box },
        };
        const { measure, widths } = recordingMeasurer(canvasMeasurer());
        const plan = await planText(c.text, element, measure);
        out.push({
          name: c.name,
          tokens: tokenize(c.text),
          textSpec: {
            family: cardFamily(c.font),
            fontSize: c.fontSize,
            justification: c.justification,
            box: element.pos,
          },
          startReduction: 0,
          widths,
          plan: summarise(plan),
        });
      }
      await commands.writeFile(FILE, `${JSON.stringify(out, null, 1)}\n`);
    });
  } else {
    it.each(cases)("$name", async (c) => {
      const entry = recorded.get(c.name);
      expect(entry, "case missing from the table").toBeDefined();
      const element = {
        font: c.font,
        fontSize: c.fontSize,
        justification: c.justification,
        pos: { x: 0, y: 0, ...c.box },
      };
      const { measure, widths } = recordingMeasurer(canvasMeasurer());
      const plan = await planText(c.text, element, measure);
      // Widths first: a canvas that measures differently since the recording
      // would change the layout without any fault of the layout.
      for (const [font, texts] of Object.entries(widths)) {
        for (const [text, width] of Object.entries(texts)) {
          const then = entry!.widths[font]?.[text];
          if (then !== undefined) expect(width, `${JSON.stringify(text)} in ${font}`).toBe(then);
        }
      }
      expect(summarise(plan)).toEqual(entry!.plan);
    });
  }
});
