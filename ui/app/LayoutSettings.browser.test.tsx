// The layout defaults typed with real keys in Chromium: a number input shows
// what is typed while it has the focus and the integer taken once it is left.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { userEvent } from "vitest/browser";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { LayoutDefaultsProvider, LAYOUT_DEFAULTS_KEY } from "../frame/layoutDefaults";
import { LayoutSettings } from "./Settings";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const input = (id: string) => document.getElementById(id) as HTMLInputElement;
// What the input shows. A number input's value is empty while its text is no
// number yet (a lone "-"); the browser then reports the input as bad input.
const shown = (element: HTMLInputElement) => (element.validity.badInput ? "(not yet a number)" : element.value);
const stored = () => JSON.parse(localStorage.getItem(LAYOUT_DEFAULTS_KEY) ?? "null") as Record<string, unknown>;

describe("the layout defaults' number inputs", () => {
  it.each([
    // typed over the whole text, shown while typing, shown once left, stored
    ["-40", "-40", "-40", -40],
    ["1e3", "1e3", "1", 1],
    ["12.9", "12.9", "12", 12],
    ["-", "(not yet a number)", "0", 0],
    ["007", "007", "7", 7],
  ])("typing %j shows %j, then %j once the field is left; saving stores %d", async (keys, typing, left, value) => {
    render(
      <LayoutDefaultsProvider>
        <LayoutSettings />
      </LayoutDefaultsProvider>,
    );
    const height = input("height");
    await userEvent.click(height);
    await userEvent.keyboard("{Control>}a{/Control}{Backspace}");
    for (const key of keys) await userEvent.keyboard(key);
    expect(height.matches(":focus")).toBe(true);
    expect(shown(height)).toBe(typing);

    await userEvent.click(input("width"));
    expect(shown(height)).toBe(left);
    expect(input("width").value).toBe("750");

    await userEvent.click(document.querySelector<HTMLElement>("button")!);
    expect(stored()).toEqual({ height: value, width: 750, margin: 5, cornerRoundness: 5, bgColor: "#ffffffff" });
  });
});
