// The keyboard's focus ring, measured in every theme on the pages and blocks
// that carry focusable controls: the band next to a control contrasts with the
// control's edge, and the band outside it with what the control stands on,
// both at least 3:1 as the drawn colours are (opacity included).
import "./index.css";
import { cleanup, render } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { page } from "vitest/browser";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { Mainpage } from "./app/Mainpage";
import { CategoryTree } from "./categories/CategoryTree";
import { THEMES } from "./frame/ThemeProvider";
import { UserContext, type UserContextValue } from "./frame/UserContext";
import { HelpPage } from "./help/HelpPage";
import { Button } from "./kit/Button";
import { Checkbox } from "./kit/Checkbox";
import { ColorField, sixDigitColour } from "./kit/ColorField";
import { Dialog, DialogContent, DialogTitle } from "./kit/Dialog";
import { Input } from "./kit/Input";
import { Select, SelectTrigger, SelectValue } from "./kit/Select";
import { Sheet, SheetContent, SheetTitle } from "./kit/Sheet";
import { emptyProjectData, type Category } from "./storage/types";
import { contrast, over, srgb, type Rgba } from "./testing/colour";

const COLOUR_THEMES = THEMES.filter((name) => name !== "system");

beforeAll(async () => {
  await page.viewport(1280, 900);
  stillness();
});

afterEach(() => {
  cleanup();
  document.documentElement.className = "";
});

// What shows behind an element: its ancestors' fills laid over one another from the page's root up.
function behind(element: Element): Rgba {
  const fills: Rgba[] = [];
  for (let at = element.parentElement; at; at = at.parentElement) {
    const fill = srgb(getComputedStyle(at).backgroundColor);
    if (fill[3] > 0) fills.push(fill);
    if (fill[3] === 1) break;
  }
  return fills.reduceRight<Rgba>((under, fill) => over(fill, under), [255, 255, 255, 1]);
}

// How opaque the element is drawn, its ancestors' opacity included.
function drawnOpacity(element: Element): number {
  let opacity = 1;
  for (let at: Element | null = element; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
  return opacity;
}

interface Ring {
  control: string;
  inner: number;
  outer: number;
}

// The ring of the focused element, and the contrast of its two bands with what each stands against.
function measure(element: HTMLElement): Ring | string {
  const style = getComputedStyle(element);
  const name = element.getAttribute("aria-label") || element.textContent?.trim() || element.outerHTML.slice(0, 60);
  if (!element.matches(":focus-visible")) return `${name}: not focus-visible`;
  if (style.outlineStyle !== "solid" || parseFloat(style.outlineWidth) < 2) return `${name}: no 2px outline`;
  const shadow = /^(rgba?\([^)]*\)|color\([^)]*\)|oklch\([^)]*\))\s+0px 0px 0px (\d+(\.\d+)?)px/.exec(style.boxShadow);
  if (!shadow || parseFloat(shadow[2]!) < 2) return `${name}: no 2px inner band (${style.boxShadow})`;
  const around = behind(element);
  const alpha = drawnOpacity(element);
  const fill = over(srgb(style.backgroundColor), around, alpha);
  const border = srgb(style.borderTopColor);
  const edge = parseFloat(style.borderTopWidth) > 0 && border[3] > 0 ? over(border, fill, alpha) : fill;
  const inner = over(srgb(shadow[1]!), around, alpha);
  const outer = over(srgb(style.outlineColor), around, alpha);
  return { control: name, inner: contrast(inner, edge), outer: contrast(outer, around) };
}

const tabbable = (root: ParentNode) =>
  [
    ...root.querySelectorAll<HTMLElement>(
      "a[href], button:not([disabled]), input:not([disabled]), textarea, [tabindex]:not([tabindex='-1'])",
    ),
  ].filter((element) => element.getClientRects().length > 0 && !(element instanceof SVGElement));

// Colours fade from one state to the next and overlays slide in; measured
// here as they end, with no motion at all.
function stillness(): void {
  const style = document.createElement("style");
  style.textContent = "*, *::before, *::after { transition: none !important; animation: none !important; }";
  document.head.append(style);
}

// Every control of the page, focused as the keyboard does, in every theme: the rings that fall short.
async function shortRings(root: ParentNode = document): Promise<string[]> {
  const short: string[] = [];
  for (const theme of COLOUR_THEMES) {
    document.documentElement.className = theme;
    const controls = tabbable(root);
    expect(controls.length, theme).toBeGreaterThan(0);
    for (const control of controls) {
      control.focus({ focusVisible: true } as FocusOptions);
      const ring = measure(control);
      if (typeof ring === "string") short.push(`${theme}: ${ring}`);
      else if (ring.inner < 3 || ring.outer < 3)
        short.push(`${theme}: ${ring.control} inner ${ring.inner.toFixed(2)} outer ${ring.outer.toFixed(2)}`);
    }
  }
  return short;
}

const state: UserContextValue = {
  appData: { ...emptyProjectData(), projectName: "Deck" },
  setData: async () => {},
  realSetData: () => {},
  loadProjectIntoState: async () => {},
};

// Literal class names so Tailwind generates them for this file.
const SURFACES = ["bg-background", "bg-card", "bg-muted", "bg-popover", "bg-secondary"];
const VARIANTS = ["default", "destructive", "outline", "secondary", "ghost", "link"] as const;

function Blocks() {
  return (
    <div>
      {SURFACES.map((surface) => (
        <div key={surface} className={`${surface} flex flex-wrap gap-4 p-4`}>
          {VARIANTS.map((variant) => (
            <Button key={variant} variant={variant}>
              {`${variant} on ${surface}`}
            </Button>
          ))}
          <Button size="icon" variant="outline" aria-label={`icon on ${surface}`}>
            +
          </Button>
          <Input aria-label={`input on ${surface}`} />
          <Select>
            <SelectTrigger aria-label={`select on ${surface}`}>
              <SelectValue placeholder="Pick" />
            </SelectTrigger>
          </Select>
          <Checkbox aria-label={`check box on ${surface}`} />
          <Checkbox aria-label={`checked box on ${surface}`} defaultChecked />
          <ColorField
            label={`colour on ${surface}`}
            value="#336699"
            pickerValue="#336699"
            onPick={() => {}}
            accept={sixDigitColour}
            onText={() => {}}
          />
        </div>
      ))}
    </div>
  );
}

describe("the focus ring", () => {
  it("stands out from the control and from what it stands on, on the start page", async () => {
    render(
      <MemoryRouter>
        <Mainpage />
      </MemoryRouter>,
    );
    expect(await shortRings()).toEqual([]);
  });

  it("stands out on the help centre, its breadcrumb, topics and sidebar included", async () => {
    render(
      <UserContext.Provider value={state}>
        <MemoryRouter>
          <HelpPage />
        </MemoryRouter>
      </UserContext.Provider>,
    );
    expect(document.querySelector('[data-slot="breadcrumb"] button')).not.toBeNull();
    expect(await shortRings()).toEqual([]);
  });

  it("stands out on every kind of button, input, select, check box and colour field, on every surface", async () => {
    render(<Blocks />);
    expect(await shortRings()).toEqual([]);
  });

  it.each([
    [
      "dialog",
      () => (
        <Dialog open>
          <DialogContent aria-describedby={undefined}>
            <DialogTitle>Title</DialogTitle>
            <Input aria-label="name" />
          </DialogContent>
        </Dialog>
      ),
    ],
    [
      "sheet",
      () => (
        <Sheet open>
          <SheetContent aria-describedby={undefined}>
            <SheetTitle>Title</SheetTitle>
            <Input aria-label="name" />
          </SheetContent>
        </Sheet>
      ),
    ],
  ])("stands out in a %s, its close button included", async (_kind, draw) => {
    render(draw());
    const panel = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(panel.querySelector('[data-slot$="-close"]')).not.toBeNull();
    expect(await shortRings(panel)).toEqual([]);
  });

  it("stands out around a category node, whose ring the tree draws itself", async () => {
    const category: Category = {
      id: "c1",
      name: "Monsters",
      abstract: false,
      fields: [],
      layoutFrontsideId: "f",
      choices: {},
    };
    render(
      <div className="h-[400px] w-[600px] bg-muted">
        <CategoryTree categories={[category]} setSelectedCategoryId={() => {}} setDeleteButtonText={() => {}} />
      </div>,
    );
    const short: string[] = [];
    for (const theme of COLOUR_THEMES) {
      document.documentElement.className = theme;
      const node = document.querySelector<SVGGElement>('[role="treeitem"][aria-label="Monsters"]')!;
      node.focus();
      await vi.waitFor(() => expect(node.querySelectorAll("circle")).toHaveLength(2));
      const [disc, ring] = [...node.querySelectorAll("circle")];
      const area = behind(node.closest("svg")!);
      const discFill = over(srgb(getComputedStyle(disc!).fill), area, Number(getComputedStyle(disc!).fillOpacity));
      const inner = contrast(srgb(getComputedStyle(disc!).stroke), discFill);
      const outer = contrast(srgb(getComputedStyle(ring!).stroke), area);
      if (inner < 3 || outer < 3) short.push(`${theme}: inner ${inner.toFixed(2)} outer ${outer.toFixed(2)}`);
    }
    expect(short).toEqual([]);
  });
});
