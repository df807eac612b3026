// @vitest-environment node
import { describe, expect, it } from "vitest";
import { firstRepeat, repeatedFieldName, repeatedValueName } from "./repeats";

describe("repeated names", () => {
  it.each([
    { names: [], repeat: undefined },
    { names: ["a", "b", "c"], repeat: undefined },
    { names: ["a", "b", "a", "b"], repeat: "a" },
    { names: ["a", "b", "b", "a"], repeat: "b" },
    // Past the size where pairs are compared, a set finds the same one.
    { names: [...Array.from({ length: 40 }, (_, i) => `n${i}`), "n39", "n3"], repeat: "n39" },
    // Names compare as they are: 1 and "1" are two names.
    { names: [1, "1"], repeat: undefined },
  ])("in $names the first repeat is $repeat", ({ names, repeat }) => {
    expect(firstRepeat(names)).toBe(repeat);
  });

  it("refuses a category and a card with the texts both saves report", () => {
    expect(repeatedFieldName("c1", ["a", "b"])).toBeUndefined();
    expect(repeatedFieldName("c1", ["a", "a"])).toEqual({
      error: new Error("Category c1 contains multiple fields with the same name"),
      logs: [["Category with category id:", "c1", "contains multiple fields with the same name: ", "a"]],
    });
    expect(repeatedValueName("k1", ["x"])).toBeUndefined();
    expect(repeatedValueName("k1", ["x", "x"])).toEqual({
      error: new Error("Card k1 contains multiple field values with the same name"),
      logs: [["Card with card id:", "k1", "contains multiple field values with the same name: ", "x"]],
    });
  });
});
