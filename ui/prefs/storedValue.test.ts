import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { readStored, writeStored } from "./storedValue";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("stored preferences", () => {
  it.each(["account-token", "last-loaded-project", "layout-defaults"])(
    "unparsable text under %s reads as the default and is logged as an error",
    (key) => {
      const errors = vi.spyOn(console, "error").mockImplementation(() => {});
      const logs = vi.spyOn(console, "log").mockImplementation(() => {});
      // Each key its own text: a text is parsed, and reported, once.
      localStorage.setItem(key, `{broken ${key}`);
      expect(readStored(key, "fallback")).toBe("fallback");
      expect(errors).toHaveBeenCalledWith("Error parsing JSON:", expect.any(SyntaxError));
      expect(logs).not.toHaveBeenCalled();
    },
  );

  it("a written value reads back as written, without a complaint", () => {
    const errors = vi.spyOn(console, "error");
    writeStored("layout-defaults", { width: 600 });
    expect(localStorage.getItem("layout-defaults")).toBe('{"width":600}');
    expect(readStored("layout-defaults", {})).toEqual({ width: 600 });
    expect(readStored("missing", "none")).toBe("none");
    expect(errors).not.toHaveBeenCalled();
  });
});
