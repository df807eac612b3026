// Long menus in a real Chromium with the real style sheet: a menu of every
// card of a project must stay inside the window and scroll to its last entry,
// by the wheel and by the arrow keys.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { afterEach, describe, expect, it } from "vitest";

import { Button } from "./Button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "./DropdownMenu";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./Select";

const NAMES = Array.from({ length: 36 }, (_, i) => `Card ${i + 1}`);
const LAST = NAMES[NAMES.length - 1];

afterEach(cleanup);

function DropdownFixture({ top }: { top: number }) {
  return (
    <div style={{ position: "absolute", top, left: 200 }}>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline">Card:</Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent>
          {NAMES.map((name) => (
            <DropdownMenuItem key={name}>{name}</DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}

function SelectFixture({ top }: { top: number }) {
  return (
    <div style={{ position: "absolute", top, left: 200, width: 240 }}>
      <Select defaultValue={NAMES[0]}>
        <SelectTrigger aria-label="Category">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {NAMES.map((name) => (
            <SelectItem key={name} value={name}>
              {name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

// The element that scrolls the entries: the menu itself, or the select's viewport.
function scroller(kind: "menu" | "select"): HTMLElement {
  const menu = document.querySelector<HTMLElement>(kind === "menu" ? '[role="menu"]' : '[role="listbox"]');
  expect(menu, "the menu is open").not.toBeNull();
  if (kind === "menu") return menu!;
  return menu!.querySelector<HTMLElement>("[data-radix-select-viewport]") ?? menu!;
}

function entry(name: string): HTMLElement {
  const found = [...document.querySelectorAll<HTMLElement>('[role="menuitem"], [role="option"]')].find(
    (e) => e.textContent === name,
  );
  expect(found, `the entry ${name}`).toBeDefined();
  return found!;
}

// Whether the element is drawn inside the window and inside the box that clips it.
function seen(element: HTMLElement, box: HTMLElement): boolean {
  const r = element.getBoundingClientRect();
  const b = box.getBoundingClientRect();
  return r.top >= b.top - 1 && r.bottom <= b.bottom + 1 && r.top >= 0 && r.bottom <= window.innerHeight;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 300));

describe.each([
  // A menu button near the top of a 1600x981 window, as the layout editor's card chooser is.
  ["menu", 1600, 981, 60, (top: number) => <DropdownFixture top={top} />],
  // A select halfway down a short window: neither below nor above is there room for 24rem.
  ["select", 1000, 600, 280, (top: number) => <SelectFixture top={top} />],
] as const)("a %s of 36 entries", (kind, width, height, top, draw) => {
  const open = async () => {
    await page.viewport(width, height);
    render(draw(top));
    await userEvent.click(document.querySelector<HTMLElement>("button")!);
    await settle();
    const box = (kind === "menu" ? scroller("menu") : scroller("select").closest<HTMLElement>('[role="listbox"]'))!;
    return { box, scrolled: scroller(kind) };
  };

  it("fits inside the window, and the wheel brings its last entry into view", async () => {
    const { box, scrolled } = await open();
    const r = box.getBoundingClientRect();
    expect(r.top).toBeGreaterThanOrEqual(0);
    expect(r.bottom).toBeLessThanOrEqual(window.innerHeight);
    expect(scrolled.scrollHeight).toBeGreaterThan(scrolled.clientHeight);
    expect(seen(entry(LAST), scrolled)).toBe(false);

    await userEvent.wheel(scrolled, { delta: { y: 400 }, times: 10 });
    await settle();
    expect(scrolled.scrollTop).toBeGreaterThan(0);
    expect(seen(entry(LAST), scrolled)).toBe(true);
  });

  it("brings each entry into view as the arrow keys reach it", async () => {
    const { scrolled } = await open();
    // Where the keys start: the select starts on its chosen entry, the menu on none.
    if (kind === "menu") await userEvent.keyboard("{ArrowDown}");
    for (let i = 1; i < NAMES.length; i++) await userEvent.keyboard("{ArrowDown}");
    await settle();
    expect(document.activeElement?.textContent).toBe(LAST);
    expect(seen(entry(LAST), scrolled)).toBe(true);
  });
});
