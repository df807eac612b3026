// @vitest-environment node
import { describe, expect, it } from "vitest";

import { EMPTY_NAME, TAKEN_NAME, addNameProblem, isSymbol, renameProblem, symbolId } from "./symbolNames";

const symbols = [
  { fileId: "symbol-1", fileName: "Fire" },
  { fileId: "symbol-2", fileName: "Water Drop" },
];

describe("symbol names", () => {
  it.each([
    ["Earth", undefined],
    ["   ", EMPTY_NAME],
    ["", EMPTY_NAME],
    ["fire", TAKEN_NAME],
    ["  FIRE  ", TAKEN_NAME],
    ["water drop", TAKEN_NAME],
    ["Fire2", undefined],
  ])("adding %j", (name, problem) => {
    expect(addNameProblem(name, symbols)).toBe(problem);
  });

  it.each([
    ["FIRE", 0, undefined],
    [" Fire ", 0, undefined],
    ["fire", 1, TAKEN_NAME],
    // Renamed names are compared as typed: spaces at the ends make them differ.
    [" fire ", 1, undefined],
    [" ", 0, EMPTY_NAME],
  ])("renaming to %j at %d", (name, index, problem) => {
    expect(renameProblem(name, index, symbols)).toBe(problem);
  });

  it("knows symbols by their id", () => {
    expect(symbolId("ABC-def")).toBe("symbol-abc-def");
    expect(isSymbol({ fileId: "symbol-x", fileName: "x" })).toBe(true);
    expect(isSymbol({ fileId: "4b1c", fileName: "symbol-x" })).toBe(false);
  });
});
