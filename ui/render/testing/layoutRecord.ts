// Layouts recorded once and laid out again later: every width a layout asked
// for is kept with its case, so the same case can be replayed anywhere, on
// any machine, and its result compared with what was recorded.

import { str as crc32 } from "crc-32";

import type { Measure, TextPlan, TextSpec } from "../textLayout";

/** Widths by CSS font, then by text. */
export type Widths = Record<string, Record<string, number>>;

/** What is kept of a plan: its shape in full, everything else as a checksum. */
export interface PlanSummary {
  size: number;
  reduction: number;
  /** Per line: its top, its width and how many word records it holds. */
  lines: [number, number, number][];
  /** CRC-32 of the whole plan as JSON. */
  digest: number;
}

export interface RecordedLayout {
  name: string;
  tokens: string[];
  textSpec: TextSpec;
  startReduction: number;
  widths: Widths;
  /** Undefined when nothing is drawn. */
  plan: PlanSummary | null;
}

export function summarise(plan: TextPlan | undefined): PlanSummary | null {
  if (plan === undefined) return null;
  return {
    size: plan.size,
    reduction: plan.reduction,
    lines: plan.lines.map((line) => [line.lineOffset, line.lineWidth, line.words.length]),
    digest: crc32(JSON.stringify(plan)),
  };
}

/** A measurer that notes every width it hands out. */
export function recordingMeasurer(measure: Measure): { measure: Measure; widths: Widths } {
  const widths: Widths = {};
  return {
    widths,
    measure: (text, font) => {
      const width = measure(text, font);
      (widths[font] ??= {})[text] = width;
      return width;
    },
  };
}

/** A measurer that hands out only recorded widths; an unrecorded one is a fault of the replay. */
export function replayMeasurer(widths: Widths): Measure {
  return (text, font) => {
    const width = widths[font]?.[text];
    if (width === undefined) throw new Error(`no width was recorded for ${JSON.stringify(text)} in ${font}`);
    return width;
  };
}
