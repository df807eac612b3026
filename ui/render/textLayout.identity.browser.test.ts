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
import { type RecordedLayout, recordingMeasurer, replayMeasurer, summarise } from "./testing/layoutRecord";
import { layoutText } from "./textLayout";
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
      const changed = Object.entries(widths).flatMap(([font, texts]) =>
        Object.entries(texts)
          .filter(([text, width]) => (entry!.widths[font]?.[text] ?? width) !== width)
          .map(([text]) => ({ font, text })),
      );
      if (changed.length === 0) {
        expect(summarise(plan)).toEqual(entry!.plan);
        return;
      }
      // The one way the canvas measures otherwise than at the recording:
      // Chromium takes the digits, "#" and "*" of a text in the fallback font
      // alone from the emoji font once that is loaded, and the emoji font used
      // to be loaded for any text with a digit. A word holding one measures
      // otherwise now; such a case is laid out over the widths recorded with it.
      for (const { font, text } of changed) {
        expect(font, JSON.stringify(text)).toMatch(/px sans-serif, "Noto Color Emoji"$/);
        expect(text).toMatch(/[\d#*]/);
      }
      const replayed = layoutText(entry!.tokens, entry!.textSpec, replayMeasurer(entry!.widths), 0);
      expect(summarise(replayed)).toEqual(entry!.plan);
    });
  }
});
