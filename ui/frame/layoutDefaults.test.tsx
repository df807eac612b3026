import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_LAYOUT_SETTINGS, LayoutDefaultsProvider, useLayoutDefaults } from "./layoutDefaults";

const wrapper = ({ children }: { children: ReactNode }) => <LayoutDefaultsProvider>{children}</LayoutDefaultsProvider>;

beforeEach(() => localStorage.clear());

describe("layout defaults", () => {
  it.each([
    ["missing", null],
    ["empty", ""],
    ["not JSON", "{oops"],
    ["null", "null"],
    ["a number", "5"],
    ["a list", "[1,2]"],
  ])("stored text that is %s reads as the defaults", (_label, text) => {
    if (text !== null) localStorage.setItem("layout-defaults", text);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { result } = renderHook(() => useLayoutDefaults(), { wrapper });
    expect(result.current.layoutDefaults).toEqual(DEFAULT_LAYOUT_SETTINGS);
  });

  it("uses a stored record as it stands, without filling in members", () => {
    localStorage.setItem(
      "layout-defaults",
      JSON.stringify({ height: 10, width: "20", cornerRoundness: 1, bgColor: "#000" }),
    );
    const { result } = renderHook(() => useLayoutDefaults(), { wrapper });
    expect(result.current.layoutDefaults).toEqual({ height: 10, width: "20", cornerRoundness: 1, bgColor: "#000" });
  });

  it("a write is stored as JSON and seen at once by every reader", () => {
    const a = renderHook(() => useLayoutDefaults(), { wrapper });
    const b = renderHook(() => useLayoutDefaults(), { wrapper });
    const next = { ...DEFAULT_LAYOUT_SETTINGS, width: 600 };
    act(() => a.result.current.setLayoutDefaults(next));
    expect(JSON.parse(localStorage.getItem("layout-defaults")!)).toEqual(next);
    expect(b.result.current.layoutDefaults).toEqual(next);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useLayoutDefaults())).toThrow(
      "useLayoutDefaults must be used within a LayoutDefaultsProvider",
    );
  });
});
