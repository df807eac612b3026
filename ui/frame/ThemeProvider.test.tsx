import "@testing-library/jest-dom/vitest";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";

import { THEME_STORAGE_KEY, THEMES, ThemeProvider, useTheme } from "./ThemeProvider";

const THEME_CLASSES = THEMES.filter((name) => name !== "system");

function desktop(scheme: "dark" | "light") {
  vi.stubGlobal(
    "matchMedia",
    vi.fn((query: string) => ({
      matches: query === "(prefers-color-scheme: dark)" && scheme === "dark",
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    })),
  );
}

function themeClasses() {
  return [...document.documentElement.classList].filter((c) => THEME_CLASSES.includes(c as never));
}

let setThemeFromProbe: (name: string) => void = () => {};

function Probe() {
  const { theme, setTheme } = useTheme();
  setThemeFromProbe = setTheme;
  return <span data-testid="theme">{theme}</span>;
}

function App() {
  return (
    <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
      <Probe />
    </ThemeProvider>
  );
}

beforeEach(() => {
  localStorage.clear();
  // A class of someone else's must survive every theme switch.
  document.documentElement.className = "keep-me";
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("start", () => {
  it.each<[string | null, "dark" | "light", string, string]>([
    [null, "dark", "dark", "dark"],
    [null, "light", "dark", "dark"],
    ["", "dark", "dark", "dark"],
    ["", "light", "dark", "dark"],
    ["bogus", "dark", "dark", "dark"],
    ["bogus", "light", "dark", "dark"],
    ['"rose"', "light", "dark", "dark"],
    ["rose", "dark", "rose", "rose"],
    ["rose", "light", "rose", "rose"],
    ["system", "dark", "system", "dark"],
    ["system", "light", "system", "light"],
    ["light", "dark", "light", "light"],
  ])("stored %j on a %s desktop: theme %s, class %s", (stored, scheme, theme, cls) => {
    desktop(scheme);
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    render(<App />);

    expect(screen.getByTestId("theme")).toHaveTextContent(theme);
    expect(themeClasses()).toEqual([cls]);
    expect(document.documentElement).toHaveClass("keep-me");
    // Starting never writes: whatever was stored stays as it was.
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(stored);
    expect(localStorage.length).toBe(stored === null ? 0 : 1);
  });
});

describe("switching", () => {
  it.each<[string, string, string]>([
    ["rose", "blue", "blue"],
    ["dark", "light", "light"],
    ["light", "hacker", "hacker"],
    ["blue", "system", "dark"],
    ["system", "retro", "retro"],
  ])("from %s to %s leaves only %s on the root", (from, to, cls) => {
    desktop("dark");
    localStorage.setItem(THEME_STORAGE_KEY, from);
    render(<App />);
    act(() => setThemeFromProbe(to));

    expect(screen.getByTestId("theme")).toHaveTextContent(to);
    expect(themeClasses()).toEqual([cls]);
    expect(document.documentElement).toHaveClass("keep-me");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(to);
  });

  it("cycles through every name with one theme class at each step", () => {
    desktop("light");
    render(<App />);
    for (const name of THEMES) {
      act(() => setThemeFromProbe(name));
      expect(themeClasses()).toEqual([name === "system" ? "light" : name]);
      expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(name);
    }
  });

  it.each(["bogus", "", "System", "__proto__"])("ignores the unknown name %j", (name) => {
    desktop("dark");
    localStorage.setItem(THEME_STORAGE_KEY, "green");
    render(<App />);
    act(() => setThemeFromProbe(name));

    expect(screen.getByTestId("theme")).toHaveTextContent("green");
    expect(themeClasses()).toEqual(["green"]);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("green");
  });

  it("reads the desktop's preference only when the theme is applied", () => {
    desktop("dark");
    localStorage.setItem(THEME_STORAGE_KEY, "system");
    render(<App />);
    expect(themeClasses()).toEqual(["dark"]);

    desktop("light");
    expect(themeClasses()).toEqual(["dark"]);
    act(() => setThemeFromProbe("rose"));
    act(() => setThemeFromProbe("system"));
    expect(themeClasses()).toEqual(["light"]);
  });
});

it("outside a provider holds system and a setter that does nothing", () => {
  render(<Probe />);
  expect(screen.getByTestId("theme")).toHaveTextContent("system");
  act(() => setThemeFromProbe("rose"));
  expect(screen.getByTestId("theme")).toHaveTextContent("system");
  expect(localStorage.length).toBe(0);
  expect(themeClasses()).toEqual([]);
});
