// @vitest-environment node
import { describe, expect, it } from "vitest";

import { humanReadableSeconds } from "./humanReadableSeconds";

describe("humanReadableSeconds", () => {
  it.each([
    [0, "0.00 seconds"],
    [4, "0.00 seconds"],
    [5, "0.01 seconds"],
    [125, "0.13 seconds"],
    [994, "0.99 seconds"],
    [995, "1.00 seconds"],
    [1000, "1.00 second"],
    [1004, "1.00 seconds"],
    [1005, "1.01 seconds"],
    [1015, "1.02 seconds"],
    [12_340, "12.34 seconds"],
    [100_000_005, "100000.01 seconds"],
  ])("%i ms reads %s", (ms, text) => {
    const start = new Date(1_700_000_000_000);
    expect(humanReadableSeconds(start, new Date(start.getTime() + ms))).toBe(text);
    // Either order of the two moments.
    expect(humanReadableSeconds(new Date(start.getTime() + ms), start)).toBe(text);
  });
});
