// @vitest-environment node
import { describe, expect, it } from "vitest";

import { CheckFailure, check, ensure, looselyEqual } from "./check";

const record = { a: 1 };
const list = [1];

describe("loose equality of the self-test checks", () => {
  it.each([
    // none and absent, in any mix, and nothing else
    [undefined, undefined, true],
    [null, null, true],
    [null, undefined, true],
    [undefined, null, true],
    [null, 0, false],
    [undefined, "", false],
    [null, false, false],
    // a number and the text of its decimal reading
    [5, "5", true],
    ["5", 5, true],
    [1.5, "1.50", true],
    [-2, " -2 ", true],
    [1000, "1e3", true],
    [5, "5a", false],
    [0, "", false],
    [16, "0x10", false],
    [Infinity, "Infinity", false],
    // a boolean counts as 1 or 0
    [true, 1, true],
    [false, 0, true],
    [true, "1", true],
    [false, "0", true],
    [true, 2, false],
    [false, "", false],
    [true, true, true],
    [true, false, false],
    // one kind compares by value
    ["Card", "Card", true],
    ["Card", "card", false],
    [3, 3, true],
    [NaN, NaN, false],
    // records and lists only when they are the same one
    [record, record, true],
    [record, { a: 1 }, false],
    [list, list, true],
    [list, [1], false],
    [list, 1, false],
  ])("%o and %o: %s", (actual, expected, equal) => {
    expect(looselyEqual(actual, expected)).toBe(equal);
    expect(looselyEqual(expected, actual)).toBe(equal);
  });

  it("a failed check raises exactly its message", () => {
    expect(() => check(null, undefined, "absent")).not.toThrow();
    expect(() => check("2", 3, "Card wasn't saved")).toThrow(new CheckFailure("Card wasn't saved"));
  });

  it.each([false, 0, NaN, "", null, undefined])("the truth check fails on %o", (value) => {
    expect(() => ensure(value, "falsy")).toThrow("falsy");
  });

  it.each([true, 1, "x", [], {}])("the truth check passes %o", (value) => {
    expect(() => ensure(value, "falsy")).not.toThrow();
  });
});
