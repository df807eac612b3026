// @vitest-environment node
import { describe, expect, it } from "vitest";

import {
  acceptsEdit,
  beginsNumber,
  DEFAULT_PRINT_SETTINGS,
  leadingDecimal,
  readPrintSettings,
  settledText,
  type SettingKind,
} from "./printSettings";

describe("number fields", () => {
  it.each<[SettingKind, string, boolean, string]>([
    // kind, text, taken, text once the field is left
    ["decimal", "abc", false, "abc"],
    ["decimal", "", false, ""],
    ["decimal", "9x", true, "9"],
    ["decimal", "2.50", true, "2.5"],
    ["decimal", "2.5abc", true, "2.5"],
    ["decimal", ".5", true, "0.5"],
    ["decimal", "  -1e2 in", true, "-100"],
    ["decimal", "-0", true, "0"],
    ["decimal", "Infinity", false, "Infinity"],
    ["whole", "150.7", true, "150"],
    ["whole", ".5", false, ".5"],
    ["text", "", true, ""],
  ])("%s %j: taken %s, left as %j", (kind, text, taken, left) => {
    expect(acceptsEdit(kind, text)).toBe(taken);
    if (taken) expect(settledText(kind, text)).toBe(left);
  });

  it.each<[SettingKind, string, boolean]>([
    // kind, text, a number begun but not yet readable
    ["decimal", ".", true],
    ["decimal", "-", true],
    ["decimal", " +.", true],
    ["decimal", "-.", true],
    ["decimal", "", false],
    ["decimal", " ", false],
    ["decimal", "..", false],
    ["decimal", "-.5", false],
    ["decimal", "e", false],
    ["whole", "-", true],
    ["whole", ".", false],
    ["text", "-", false],
  ])("%s %j begins a number: %s", (kind, text, begun) => {
    expect(beginsNumber(kind, text)).toBe(begun);
  });

  it("reads the defaults as the sheet geometry, and the DPI as a decimal while it is typed", () => {
    const { sheet, border } = readPrintSettings(DEFAULT_PRINT_SETTINGS);
    expect(sheet).toEqual({
      dpi: 100,
      pageSize: [8.5, 11],
      cardSize: [2.5, 3.5],
      spacing: [0, 0],
      margin: [0.125, 0.25, 0.25, 0.125],
      centered: true,
    });
    expect(border).toEqual([1, "#000f"]);
    expect(readPrintSettings({ ...DEFAULT_PRINT_SETTINGS, dpi: "150.5", borderWidth: "2.9" }).sheet.dpi).toBe(150.5);
    expect(readPrintSettings({ ...DEFAULT_PRINT_SETTINGS, borderWidth: "2.9" }).border[0]).toBe(2);
    expect(leadingDecimal("1e999")).toBe(Number.POSITIVE_INFINITY);
  });
});
