import "./index.css";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";

import { THEMES } from "./frame/ThemeProvider";
import { Button } from "./kit/Button";
import { Input } from "./kit/Input";
import { Table, TableBody, TableCell, TableRow } from "./kit/Table";
import { contrast as contrastOf, srgb } from "./testing/colour";

const COLOUR_THEMES = THEMES.filter((name) => name !== "system");

// Literal class names so Tailwind generates them for this file.
const SURFACES: [string, string][] = [
  ["background", "bg-background text-foreground"],
  ["card", "bg-card text-card-foreground"],
  ["popover", "bg-popover text-popover-foreground"],
  ["primary", "bg-primary text-primary-foreground"],
  ["secondary", "bg-secondary text-secondary-foreground"],
  ["muted", "bg-muted text-muted-foreground"],
  ["accent", "bg-accent text-accent-foreground"],
  ["destructive", "bg-destructive text-destructive-foreground"],
  ["sidebar", "bg-sidebar text-sidebar-foreground"],
  ["sidebar-primary", "bg-sidebar-primary text-sidebar-primary-foreground"],
  ["sidebar-accent", "bg-sidebar-accent text-sidebar-accent-foreground"],
  // Muted text also stands on the plain panels (descriptions, captions).
  ["muted text on background", "bg-background text-muted-foreground"],
  ["muted text on card", "bg-card text-muted-foreground"],
  ["muted text on popover", "bg-popover text-muted-foreground"],
];

afterEach(() => {
  cleanup();
  document.documentElement.className = "";
});

function contrast(fg: string, bg: string) {
  const f = srgb(fg);
  const b = srgb(bg);
  expect(f[3], `opaque text colour ${fg}`).toBe(1);
  expect(b[3], `opaque surface colour ${bg}`).toBe(1);
  return contrastOf(f, b);
}

describe("contrast", () => {
  it("measures known colours correctly", () => {
    expect(contrast("rgb(0, 0, 0)", "oklch(1 0 0)")).toBeCloseTo(21, 1);
    expect(contrast("#777", "#fff")).toBeCloseTo(4.48, 2);
  });

  it.each(COLOUR_THEMES)("%s: every text colour reaches 4.5:1 on its surface", (theme) => {
    document.documentElement.className = theme;
    const { container } = render(
      <div>
        {SURFACES.map(([name, classes]) => (
          <div key={name} data-name={name} className={classes}>
            Aa
          </div>
        ))}
      </div>,
    );

    const body = getComputedStyle(document.body);
    const ratios: Record<string, number> = { body: contrast(body.color, body.backgroundColor) };
    for (const el of container.querySelectorAll<HTMLElement>("[data-name]")) {
      const style = getComputedStyle(el);
      ratios[el.dataset.name!] = contrast(style.color, style.backgroundColor);
    }

    const short = Object.entries(ratios)
      .filter(([, ratio]) => ratio < 4.5)
      .map(([name, ratio]) => `${name} ${ratio.toFixed(2)}`);
    expect(short).toEqual([]);
  });

  it("themes differ from one another", () => {
    const seen = new Map<string, string>();
    for (const theme of COLOUR_THEMES) {
      document.documentElement.className = theme;
      const key = ["--background", "--primary", "--accent", "--sidebar-background"]
        .map((v) => getComputedStyle(document.documentElement).getPropertyValue(v))
        .join("|");
      expect(seen.get(key), theme).toBeUndefined();
      seen.set(key, theme);
    }
  });
});

describe("page-wide rules", () => {
  it("give plain elements their look but never beat a block's classes", () => {
    const { getByTestId } = render(
      <div>
        <input data-testid="plain-input" />
        <Input data-testid="kit-input" />
        <button data-testid="plain-button">Plain</button>
        <Button data-testid="kit-button">Kit</Button>
        <Button data-testid="view-button" className="rounded-none">
          View
        </Button>
      </div>,
    );
    const css = (id: string) => getComputedStyle(getByTestId(id));

    expect(css("plain-input").backgroundColor).toBe("rgb(255, 255, 255)");
    expect(css("plain-input").borderTopLeftRadius).toBe("8px");
    expect(css("kit-input").backgroundColor).toBe("rgba(0, 0, 0, 0)");
    expect(css("kit-input").borderTopLeftRadius).toBe("6px");

    expect(css("plain-button").borderTopLeftRadius).toBe("8px");
    expect(css("plain-button").borderTopColor).toBe("rgba(0, 0, 0, 0)");
    expect(css("kit-button").borderTopLeftRadius).toBe("6px");
    expect(css("view-button").borderTopLeftRadius).toBe("0px");
  });

  it("centres level-one headings and sets the root's type", () => {
    const { getByRole } = render(<h1>Title</h1>);
    expect(getComputedStyle(getByRole("heading")).textAlign).toBe("center");
    const root = getComputedStyle(document.documentElement);
    expect(root.fontSize).toBe("16px");
    expect(root.lineHeight).toBe("24px");
    expect(root.fontFamily).toBe("Inter, Avenir, Helvetica, Arial, sans-serif");
  });
});

describe("table rows", () => {
  it.each([
    [false, true],
    [true, false],
  ])("disableHover %s: selected highlight %s", (disableHover, highlighted) => {
    const { getByTestId } = render(
      <Table>
        <TableBody>
          <TableRow data-testid="row" data-state="selected" disableHover={disableHover}>
            <TableCell>Dragon</TableCell>
          </TableRow>
          <TableRow>
            <TableCell>Knight</TableCell>
          </TableRow>
        </TableBody>
      </Table>,
    );
    const bg = getComputedStyle(getByTestId("row")).backgroundColor;
    if (highlighted) {
      expect(srgb(bg)).toEqual(srgb("hsl(210 40% 96.1%)"));
    } else {
      expect(bg).toBe("rgba(0, 0, 0, 0)");
    }
  });
});
