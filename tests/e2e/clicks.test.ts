// A person's double clicks and typing in the real window: the pointer moved
// by the X server's own input (xdotool), two presses 120 ms apart, which the
// toolkit reports as one double click. A double click is one intent: it
// deletes one field, never confirms a two-click delete, and opens one native
// dialog. Then the inputs that judged each key on its own and the menus too
// long for the window.
import { spawnSync } from "node:child_process";
import { Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Card, ProjectData } from "../../ui/storage/types";
import { dialogWindows, makeHome, sleep, startApp, waitFor, type AppSession, type Home } from "./support/app";
import {
  editStoredProject,
  fixtureCards,
  loadStoredProject,
  openFixtureProject,
  PROJECT,
  writeFixtureProject,
} from "./support/fixture";
import { pageOf, type Page } from "./support/page";

let home: Home;
let app: AppSession;
let page: Page;

// The fixture's three cards and this many more: a card chooser taller than the window.
const CARDS = 36;
const LAST_CARD = `Card ${CARDS}`;
const KEY_GAP_MS = 50;

// The fixture's cards and copies of its first up to CARDS.
const withMoreCards = (data: ProjectData): ProjectData => {
  const [model] = fixtureCards;
  const more: Card[] = Array.from({ length: CARDS - data.cards.length }, (_, i) => ({
    ...model,
    id: String(1700000001000 + i),
    name: `Card ${data.cards.length + i + 1}`,
  }));
  return { ...data, cards: [...data.cards, ...more] };
};

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home);
  await editStoredProject(home, withMoreCards);
  app = await startApp({ home });
  page = pageOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  await app?.stop();
});

function xdotool(...args: string[]): string {
  const out = spawnSync("xdotool", args, { encoding: "utf8", timeout: 20_000 });
  if (out.status !== 0) throw new Error(`xdotool ${args.join(" ")} failed: ${out.stderr}`);
  return out.stdout.trim();
}

// The application's dialogs.
const dialogs = () => dialogWindows(app.pid, app.windowId());

// The centre of the `index`th element matching `css` (and whose text is
// `text`, when given), in the window's own coordinates, brought into view first.
async function centreOf(css: string, text?: string, index = 0): Promise<{ x: number; y: number }> {
  const at = await waitFor(() =>
    app
      .run<{ x: number; y: number } | null>(
        `const [css, text, index] = args;
       const all = [...document.querySelectorAll(css)].filter((e) => text === null || e.textContent.trim() === text);
       const e = all[index];
       if (!e) return done(null);
       e.scrollIntoView({ block: "nearest" });
       const r = e.getBoundingClientRect();
       done({ x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) });`,
        css,
        text ?? null,
        index,
      )
      .then((point) => point ?? undefined),
  );
  return at;
}

// A person's click or double click: the pointer goes there and rests, then
// the button is pressed (twice 120 ms apart for a double click, well inside
// the toolkit's double-click time).
async function pointerClick(
  css: string,
  { text, index = 0, times = 1 }: { text?: string; index?: number; times?: number } = {},
) {
  const { x, y } = await centreOf(css, text, index);
  xdotool("mousemove", "--window", app.windowId(), String(x), String(y));
  await sleep(200);
  xdotool("click", "--repeat", String(times), "--delay", "120", "1");
}

const doubleClick = (css: string, options: { text?: string; index?: number } = {}) =>
  pointerClick(css, { ...options, times: 2 });

const buttonText = (text: string) =>
  app.run<boolean>(
    `done([...document.querySelectorAll("button")].some((b) => b.textContent.trim() === args[0]))`,
    text,
  );

// Exactly one dialog opens for the double click and none after it is closed:
// a second one would stand beside it or follow it.
async function expectOneDialog(what: string): Promise<void> {
  const first = await waitFor(() => dialogs()[0], 90_000).catch(() => {
    throw new Error(`${what}: no dialog appeared`);
  });
  // Time for a second dialog the second click would have asked for.
  await sleep(1500);
  expect(dialogs(), `${what}: dialogs open`).toEqual([first]);
  await app.screenshot(`one-dialog-${what}`);
  // A chooser still reading its folder may miss a key; Escape goes again while it stays open.
  const closed = () => (dialogs().includes(first) ? undefined : true);
  const end = Date.now() + 30_000;
  while (!closed()) {
    if (Date.now() > end) throw new Error(`${what}: the dialog stayed open after Escape`);
    if (xdotool("getactivewindow") === first) xdotool("key", "--clearmodifiers", "Escape");
    else xdotool("windowactivate", "--sync", first);
    await waitFor(closed, 1_000).catch(() => undefined);
  }
  await sleep(1500);
  expect(dialogs(), `${what}: dialogs after the first was closed`).toEqual([]);
}

async function typeSlowly(element: WebElement, keys: string[]): Promise<void> {
  for (const key of keys) {
    await element.sendKeys(key);
    await sleep(KEY_GAP_MS);
  }
}

const SELECT_ALL = Key.chord(Key.CONTROL, "a");

describe("a drag by the pointer", () => {
  // The stored place of the creature front's art.
  const storedArt = async () =>
    (await loadStoredProject(home)).layouts
      .find((l) => l.id === "layout-creature-front")!
      .elements.find((e) => e.id === "el-art")!.pos;

  it("moves the art across the layout preview step by step, the drag's canvas showing it, and stores where it was dropped", async () => {
    // Closed and out of the way: the card chooser's menu from before, and the pointer.
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    xdotool("mousemove", "--window", app.windowId(), "300", "900");
    await page.open("/layout");
    await waitFor(() =>
      app.run<true | undefined>(
        `const img = document.querySelector('img[data-slot="layout-preview"]'); done(img && img.complete && img.naturalWidth > 0 ? true : undefined)`,
      ),
    );
    const before = await storedArt();
    // The layout's pixels per window pixel, and where the art's centre is in the window.
    const at = await waitFor(() =>
      app.run<{ x: number; y: number; scale: number } | undefined>(
        `const [x, y] = args;
       const img = document.querySelector('img[data-slot="layout-preview"]');
       if (!img || !img.complete || img.naturalWidth === 0) return done(undefined);
       const r = img.getBoundingClientRect();
       const scale = Math.min(r.width / 250, r.height / 350);
       done({ x: Math.round(r.x + (r.width - 250 * scale) / 2 + x * scale), y: Math.round(r.y + (r.height - 350 * scale) / 2 + y * scale), scale });`,
        before.x + before.width / 2,
        before.y + before.height / 2,
      ),
    );
    const framesShown = () =>
      app.run<boolean>(
        `const c = document.querySelector('[data-slot="layout-drag-preview"]'); done(!!c && !c.hidden && c.width > 0)`,
      );
    xdotool("mousemove", "--window", app.windowId(), String(at.x), String(at.y));
    await sleep(200);
    xdotool("mousedown", "1");
    const STEPS = 12;
    let shownMidway = false;
    for (let step = 1; step <= STEPS; step++) {
      xdotool("mousemove", "--window", app.windowId(), String(at.x + step * 4), String(at.y + step * 2));
      await sleep(40);
      if (step === STEPS / 2) shownMidway = await waitFor(() => framesShown().then((s) => s || undefined), 10_000);
    }
    await sleep(100);
    xdotool("mouseup", "1");
    expect(shownMidway).toBe(true);
    let moved = before;
    await waitFor(async () => {
      moved = await storedArt();
      return moved.x !== before.x ? moved : undefined;
    }, 60_000).catch(() => {
      throw new Error(`the art stayed at ${JSON.stringify(moved)}`);
    });
    expect(Math.abs(moved.x - (before.x + (STEPS * 4) / at.scale))).toBeLessThanOrEqual(2);
    expect(Math.abs(moved.y - (before.y + (STEPS * 2) / at.scale))).toBeLessThanOrEqual(2);
    expect([moved.width, moved.height]).toEqual([before.width, before.height]);
    // Once the preview of the dropped layout shows, the drag's canvas is gone from over it.
    await waitFor(() => framesShown().then((s) => (s ? undefined : true)), 30_000);
    await page.expectHealthy("layout editor after a drag");
  });

  it("takes the dropped art's X and Y as they are typed, a key at a time, and stores them", async () => {
    for (const [name, keys] of [
      ["X", ["3", "0"]],
      ["Y", ["4", "0"]],
    ] as const) {
      const field = await page.element(`[data-slot="element-editor"] input[aria-label="${name}"]`);
      await field.click();
      await typeSlowly(field, [SELECT_ALL, ...keys]);
      expect(await field.getAttribute("value"), name).toBe(keys.join(""));
      await typeSlowly(field, [Key.TAB]);
    }
    let stored = await storedArt();
    await waitFor(async () => {
      stored = await storedArt();
      return stored.x === 30 && stored.y === 40 ? true : undefined;
    }, 30_000).catch(() => undefined);
    expect([stored.x, stored.y]).toEqual([30, 40]);
    await page.expectHealthy("element editor");
  });
});

describe("a double click is one intent", () => {
  it("on 'Export Card as PNG': one save dialog", async () => {
    await page.open("/CardViewer");
    await page.renderedImages('[data-slot="card-grid"]');
    await page.clickOn('[data-slot="card-tile"] [data-slot="card-front"]');
    await doubleClick("button", { text: "Export Card as PNG" });
    await expectOneDialog("export-card");
    await page.expectHealthy("card viewer");
  });

  it("on 'Delete Card': arms the delete and deletes nothing", async () => {
    await doubleClick("button", { text: "Delete Card" });
    await page.settle();
    expect(await buttonText("Click again to delete")).toBe(true);
    await sleep(1500);
    expect((await loadStoredProject(home)).cards).toHaveLength(CARDS);
  });

  it("on a field's trash button: deletes that field alone, not the one that moves up under the pointer", async () => {
    await page.open("/categoryviewer");
    await waitFor(() =>
      app.run<true | undefined>(
        `const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.trim() === "Creature");
         if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true })); done(node ? true : undefined)`,
      ),
    );
    await page.control("Delete Category");
    const names = () =>
      app.run<string[]>(`done([...document.querySelectorAll('input[aria-label="Field Name"]')].map((i) => i.value))`);
    expect(await names()).toEqual(["Title", "Rules", "Element", "Art"]);

    await doubleClick('[aria-label="Delete field Title"]');
    await page.settle();
    expect(await names()).toEqual(["Rules", "Element", "Art"]);
    const stored = await waitFor(async () => {
      const creature = (await loadStoredProject(home)).categories.find((c) => c.id === "cat-creature");
      return creature?.fields.length === 3 ? creature.fields.map((f) => f.fieldName) : undefined;
    }).catch(() => undefined);
    expect(stored).toEqual(["Rules", "Element", "Art"]);
  });

  it("on 'Delete Category': arms it without deleting; a later click of its own deletes", async () => {
    await waitFor(() =>
      app.run<true | undefined>(
        `const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.trim() === "Dragon");
         if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true })); done(node ? true : undefined)`,
      ),
    );
    await waitFor(() =>
      app.run<true | undefined>(
        `done(document.getElementById("category-name")?.value === "Dragon" ? true : undefined)`,
      ),
    );
    await doubleClick("button", { text: "Delete Category" });
    await page.settle();
    expect(await buttonText("Click again to delete")).toBe(true);
    await sleep(1500);
    expect((await loadStoredProject(home)).categories.map((c) => c.name)).toContain("Dragon");

    // Well past the double-click time: a second intent.
    await pointerClick("button", { text: "Click again to delete" });
    const left = await waitFor(async () => {
      const names = (await loadStoredProject(home)).categories.map((c) => c.name);
      return names.includes("Dragon") ? undefined : names;
    });
    expect(left).toEqual(["Creature"]);
    await page.expectHealthy("category editor");
  });

  // The in-page dialog opens under the pointer at the first press; the second
  // press lands on its backdrop, and must not be taken for a press outside it.
  it.each(["Create Category", "Create Field", "Add Child"])(
    "on '%s': opens one in-page dialog, which stays open",
    async (opener) => {
      await page.open("/categoryviewer");
      await waitFor(() =>
        app.run<true | undefined>(
          `const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.trim() === "Creature");
           if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true }));
           done(document.getElementById("category-name")?.value === "Creature" ? true : undefined)`,
        ),
      );
      await doubleClick("button", { text: opener });
      const open = () =>
        app.run<number>(`done(document.querySelectorAll('[data-slot="dialog-content"][data-state="open"]').length)`);
      await waitFor(async () => ((await open()) > 0 ? true : undefined));
      // Time for a dismissal, or a second dialog, to show.
      await sleep(1500);
      await page.settle();
      expect(await open(), `${opener}: dialogs open after the double click`).toBe(1);
      await app.screenshot(`one-in-page-dialog-${opener.replace(/\W+/g, "-")}`);
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => ((await open()) === 0 ? true : undefined));
      await page.expectHealthy(`category editor after a double click on ${opener}`);
    },
  );

  it("on the settings page: 'Export Project' and 'Delete Project' each open one dialog", async () => {
    await page.open("/settings");
    await doubleClick("button", { text: "Export Project" });
    await expectOneDialog("export-project");
    // Escape declines the confirmation: the project stays.
    await doubleClick("button", { text: "Delete Project" });
    await expectOneDialog("delete-project");
    expect(await page.hash()).toBe("#/settings");
    expect((await loadStoredProject(home)).projectName).toBe(PROJECT);
    await page.expectHealthy("settings");
  });
});

describe("after an export", () => {
  // An export reads the project's files while the application has them open.
  // Had it opened and closed them beside the engine, the engine's locks would
  // be gone: the next program to open the project would take itself for the
  // only one, fold the log into the file and remove it on leaving, and what is
  // typed after that would go to a log nobody reads.
  it("keeps what is typed though another program opened the project meanwhile", async () => {
    expect((await loadStoredProject(home)).projectName).toBe(PROJECT);
    await page.open("/categoryviewer");
    await waitFor(() =>
      app.run<true | undefined>(
        `const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.trim() === "Creature");
         if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true })); done(node ? true : undefined)`,
      ),
    );
    const name = await page.element("#category-name");
    await name.click();
    await typeSlowly(name, [Key.END, "L", "o", "r", "d"]);
    let names: string[] = [];
    await waitFor(async () => {
      names = (await loadStoredProject(home)).categories.map((c) => c.name);
      return names.includes("CreatureLord") ? true : undefined;
    }, 30_000).catch(() => undefined);
    expect(names).toContain("CreatureLord");
    await page.expectHealthy("category editor");
  });
});

describe("typing as a person types", () => {
  it("takes '-40' and '1e3' in the layout defaults as typed, and the leading integer once left", async () => {
    await page.open("/settings");
    const height = await page.element("#height");
    await height.click();
    await typeSlowly(height, [SELECT_ALL, "-", "4", "0"]);
    expect(await height.getAttribute("value")).toBe("-40");
    const width = await page.element("#width");
    await width.click();
    await typeSlowly(width, [SELECT_ALL, "1", "e", "3"]);
    expect(await width.getAttribute("value")).toBe("1e3");
    await typeSlowly(width, [Key.TAB]);
    expect(await width.getAttribute("value")).toBe("1");
    expect(await height.getAttribute("value")).toBe("-40");
    await page.click("Save Default Settings");
    const saved = await app.run<{ height: unknown; width: unknown }>(
      `done(JSON.parse(localStorage.getItem("layout-defaults")))`,
    );
    expect([saved.height, saved.width]).toEqual([-40, 1]);
  });

  it("replaces a selection in the print settings with what is typed, and refuses letters whole", async () => {
    await page.open("/printpage");
    const pageWidth = await page.element("#print-pageX");
    await pageWidth.click();
    await typeSlowly(pageWidth, [SELECT_ALL, ".", "5"]);
    expect(await pageWidth.getAttribute("value")).toBe(".5");
    await typeSlowly(pageWidth, [Key.TAB]);
    expect(await pageWidth.getAttribute("value")).toBe("0.5");

    const pageHeight = await page.element("#print-pageY");
    await pageHeight.click();
    await typeSlowly(pageHeight, [SELECT_ALL, "a", "b", "c"]);
    expect(await pageHeight.getAttribute("value")).toBe("11");
    // The refused keys left the selection: the next digit replaces it.
    await typeSlowly(pageHeight, ["9", Key.TAB]);
    expect(await pageHeight.getAttribute("value")).toBe("9");
    await page.expectHealthy("print page");
  });
});

describe("a long menu", () => {
  const menuBox = () =>
    app.run<{ top: number; bottom: number; height: number; scrollTop: number; lastSeen: boolean } | null>(
      `const menu = document.querySelector('[role="menu"]');
       if (!menu) return done(null);
       const r = menu.getBoundingClientRect();
       const last = [...menu.querySelectorAll('[role="menuitem"]')].at(-1).getBoundingClientRect();
       done({ top: r.top, bottom: r.bottom, height: innerHeight, scrollTop: menu.scrollTop,
              lastSeen: last.top >= r.top - 1 && last.bottom <= r.bottom + 1 && last.bottom <= innerHeight });`,
    );
  const chosen = () =>
    app.run<string | null>(`done(document.querySelector('button[aria-label^="Card: "]')?.textContent ?? null)`);

  it("the layout editor's card chooser fits the window and scrolls to its last card by the wheel", async () => {
    await page.open("/layout");
    await pointerClick('button[aria-label^="Card: "]');
    const opened = await waitFor(() => menuBox().then((box) => box ?? undefined));
    await page.settle();
    expect(opened.top).toBeGreaterThanOrEqual(0);
    expect(opened.bottom).toBeLessThanOrEqual(opened.height);
    expect(opened.lastSeen).toBe(false);

    // The wheel, turned over the menu a notch at a time.
    const { x, y } = await centreOf('[role="menu"]');
    xdotool("mousemove", "--window", app.windowId(), String(x), String(y));
    await sleep(200);
    for (let notch = 0; notch < 40; notch++) {
      xdotool("click", "5");
      await sleep(40);
    }
    await page.settle();
    const scrolled = (await menuBox())!;
    expect(scrolled.scrollTop).toBeGreaterThan(0);
    expect(scrolled.lastSeen).toBe(true);
    await pointerClick('[role="menuitem"]', { text: LAST_CARD });
    await waitFor(async () => ((await chosen()) === LAST_CARD ? true : undefined));
  });

  it("and by the keyboard, entry by entry", async () => {
    // The pointer out of the way, where the menu will not be: an entry under it takes the focus.
    xdotool("mousemove", "--window", app.windowId(), "300", "900");
    await sleep(300);
    await page.open("/layout");
    await page.element('button[aria-label^="Card: "]');
    await app.run(`document.querySelector('button[aria-label^="Card: "]').focus(); done()`);
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await waitFor(() => menuBox().then((box) => box ?? undefined));
    await page.settle();
    // From the first entry down to the last, one key at a time.
    const keys = [Key.HOME, ...Array<string>(CARDS - 1).fill(Key.ARROW_DOWN)];
    for (const key of keys) {
      await app.driver.actions().sendKeys(key).perform();
      await sleep(KEY_GAP_MS);
    }
    const box = (await menuBox())!;
    expect(await app.run<string>(`done(document.activeElement.textContent)`)).toBe(LAST_CARD);
    expect(box.lastSeen).toBe(true);
    // One up, and take it: the one before the last is now the chosen card.
    await app.driver.actions().sendKeys(Key.ARROW_UP).perform();
    await sleep(KEY_GAP_MS);
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await waitFor(async () => ((await chosen()) === `Card ${CARDS - 1}` ? true : undefined));
    await page.expectHealthy("layout editor");
  });
});
