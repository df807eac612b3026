// The framed pages in the real window at a large and a small size: the frame
// is as tall as the window, the sidebar and the header stay where they are,
// and what is too long scrolls inside its own area, so the buttons a person
// needs stay on the screen. Then the colours and sizes the pages name, as the
// engine computes them.
import { join } from "node:path";
import { By, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type AppSession } from "./support/app";

let app: AppSession;

const PROJECT = "Fitting";
const FIELDS = 20;
const CARDS = 30;
const ELEMENTS = 25;

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

const hash = () => app.run<string>("done(location.hash)");

async function go(route: string, title: string): Promise<void> {
  await app.run("location.hash = args[0]; done()", "#" + route);
  await waitFor(async () => ((await app.run<string>(`done(document.querySelector('[data-slot="sidebar-inset"] header h1')?.textContent ?? "")`)) === title ? true : undefined), 30_000);
}

async function control(text: string): Promise<WebElement> {
  const literal = JSON.stringify(text);
  return app.driver.wait(
    until.elementLocated(By.xpath(`//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled)]`)),
    30_000,
    `nothing to click named ${text}`,
  );
}

// The box of the first element the selector finds, in viewport pixels.
const boxOf = (selector: string) =>
  app.run<Box | null>(
    `const e = document.querySelector(args[0]); if (!e) return done(null);
     const r = e.getBoundingClientRect(); done({ top: r.top, bottom: r.bottom, left: r.left, right: r.right });`,
    selector,
  );

// The box of the button whose whole text is `text`.
const buttonBox = (text: string) =>
  app.run<Box | null>(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === args[0]);
     if (!b) return done(null);
     const r = b.getBoundingClientRect(); done({ top: r.top, bottom: r.bottom, left: r.left, right: r.right });`,
    text,
  );

const viewport = () => app.run<{ width: number; height: number; scrollHeight: number; scrollY: number }>(
  "done({ width: innerWidth, height: innerHeight, scrollHeight: document.scrollingElement.scrollHeight, scrollY: scrollY })",
);

// The scrolling boxes under `selector`: how much they hold and show.
const scrollAreas = (selector: string) =>
  app.run<{ scrollHeight: number; clientHeight: number }[]>(
    `done([...document.querySelectorAll(args[0] + " *")]
       .filter((e) => ["auto", "scroll"].includes(getComputedStyle(e).overflowY))
       .map((v) => ({ scrollHeight: v.scrollHeight, clientHeight: v.clientHeight })))`,
    selector,
  );

// Scrolls every scroll area and the page itself as far down as they go.
const scrollEverythingDown = () =>
  app.run(`for (const v of document.querySelectorAll("*")) if (v.scrollHeight > v.clientHeight) v.scrollTop = v.scrollHeight;
    window.scrollTo(0, document.scrollingElement.scrollHeight);
    requestAnimationFrame(() => requestAnimationFrame(() => done()));`);

async function setViewport(width: number, height: number): Promise<void> {
  const reached = () =>
    waitFor(async () => {
      const now = await viewport();
      return now.width === width && now.height === height ? true : undefined;
    }, 3_000).catch(() => false);
  await app.driver.manage().window().setRect({ x: 0, y: 0, width, height });
  // The window manager's frame may take from the window: ask again with the difference.
  for (let i = 0; i < 3 && !(await reached()); i++) {
    const now = await viewport();
    const rect = await app.driver.manage().window().getRect();
    await app.driver.manage().window().setRect({ x: 0, y: 0, width: rect.width + width - now.width, height: rect.height + height - now.height });
  }
}

const within = (box: Box | null, view: { width: number; height: number }) =>
  box !== null && box.top >= 0 && box.left >= 0 && box.bottom <= view.height + 0.5 && box.right <= view.width + 0.5;

// Cards, fields and layout elements enough to overflow every page, written
// straight into the project's database, then the page reloaded to read them.
async function fillProject(): Promise<void> {
  const db = "sqlite:" + join(app.home.appData, "user-projects", PROJECT, PROJECT + ".db");
  const sql = async (command: "execute" | "select", query: string, values: unknown[] = []) => {
    const out = await app.invoke(`plugin:sql|${command}`, { db, query, values });
    if (!out.ok) throw new Error(`${query}: ${String(out.error)}`);
    return out.value;
  };
  const [category] = (await sql("select", "SELECT id, layoutFrontsideId FROM Categories")) as { id: string; layoutFrontsideId: string }[];
  for (let f = 1; f <= FIELDS; f++) await sql("execute", "INSERT INTO Fields (categoryId, type, name) VALUES (?, 'text', ?)", [category.id, `Field ${f}`]);
  for (let c = 1; c <= CARDS; c++) {
    const id = `card-${String(c).padStart(2, "0")}`;
    await sql("execute", "INSERT INTO Cards (id, categoryId, name, description) VALUES (?, ?, ?, '')", [id, category.id, `Card ${c}`]);
    await sql("execute", "INSERT INTO FieldValues (cardId, name, type, textValue) VALUES (?, 'name', 'text', ?)", [id, `Card ${c}`]);
    for (let f = 1; f <= FIELDS; f++) {
      await sql("execute", "INSERT INTO FieldValues (cardId, name, type, textValue) VALUES (?, ?, 'text', ?)", [id, `Field ${f}`, `value ${f}`]);
    }
  }
  for (let e = 1; e <= ELEMENTS; e++) {
    await sql(
      "execute",
      `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, staticValue, font, fontColor, fontSize, justification)
       VALUES (?, ?, ?, 'text', 0, 50, ?, 300, 30, 1, ?, 'Roboto', '#000000ff', '16', 'center')`,
      [`element-${e}`, category.layoutFrontsideId, e, 100 + e * 30, `Label ${e}`],
    );
  }
  await app.driver.navigate().refresh();
}

beforeAll(async () => {
  app = await startApp();
  await waitFor(async () => ((await hash()) === "#/mainpage" ? true : undefined), 30_000);
  await (await control("New Project")).click();
  const input = await app.driver.wait(until.elementLocated(By.css('input[placeholder="project_name"]')), 30_000);
  await input.sendKeys(PROJECT);
  await (await control("Create")).click();
  await waitFor(async () => ((await hash()) === "#/CategoryViewer" ? true : undefined), 30_000);
  await fillProject();
  await go("/CardViewer", "Card Viewer");
  await waitFor(async () => ((await app.run<number>(`done(document.querySelectorAll('[data-slot="card-tile"]').length)`)) === CARDS ? true : undefined), 60_000);
});

afterAll(async () => {
  await app?.stop();
});

interface Page {
  route: string;
  title: string;
  // Brings the page into the state with the most content.
  prepare?: () => Promise<void>;
  // Buttons on the screen once the page is shown.
  buttons: string[];
  // Buttons that stay on the screen however far the page's areas are scrolled.
  pinned?: string[];
  // Scroll areas (under this selector) of which at least one must hold more than it shows.
  scrolls?: string;
}

const clickButton = async (text: string) => (await control(text)).click();

const pages: Page[] = [
  {
    route: "/CardViewer",
    title: "Card Viewer",
    prepare: async () => {
      // The grid is as tall as its images once they are in.
      await waitFor(() =>
        app.run<true | undefined>(`const images = [...document.querySelectorAll('[data-slot="card-grid"] img')];
          done(images.length >= 10 && images.every((i) => i.complete && i.naturalWidth > 0) ? true : undefined)`),
      60_000);
    },
    buttons: ["Create Card", "Submit New Card"],
    pinned: ["Create Card", "Submit New Card"],
    scrolls: '[data-slot="card-grid"]',
  },
  {
    route: "/CardViewer",
    title: "Card Viewer",
    prepare: async () => {
      await app.run(`document.querySelector('[data-slot="card-tile"] [data-slot="card-front"]').click(); done()`);
      await control("Export Card as PNG");
    },
    buttons: ["Create Card", "Export Card as PNG", "Delete Card"],
    pinned: ["Create Card", "Export Card as PNG", "Delete Card"],
    scrolls: '[data-slot="card-edit-form"]',
  },
  {
    route: "/categoryviewer",
    title: "Category Viewer",
    prepare: async () => {
      await waitFor(() =>
        app.run<true | undefined>(`const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.includes("Main Cat"));
          if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true })); done(node ? true : undefined)`),
      );
      await control("Delete Category");
    },
    buttons: ["Create Category", "Create Field", "Add Child", "Delete Category"],
    pinned: ["Create Category", "Create Field", "Add Child", "Delete Category"],
    scrolls: '[data-slot="sidebar-inset"]',
  },
  {
    route: "/layout",
    title: "Layout Editor",
    prepare: async () => {
      await app.driver.wait(until.elementLocated(By.css('[data-slot="layout-view"] img')), 60_000);
    },
    buttons: ["Create"],
    scrolls: '[data-slot="layout-view"]',
  },
  {
    route: "/printpage",
    title: "Print",
    prepare: async () => {
      await clickButton("Add All");
    },
    // "Add All" at the foot of the settings column scrolls it into view.
    buttons: ["Add All", "Print Preview", "Print"],
    pinned: ["Print Preview", "Print"],
    scrolls: '[data-slot="sidebar-inset"]',
  },
  { route: "/settings", title: "Settings", buttons: [], scrolls: '[data-slot="sidebar-inset"]' },
  { route: "/help", title: "Help Center", buttons: ["Overview"], pinned: ["Overview"] },
  { route: "/cardtable", title: "Card Table", buttons: [] },
];

describe.each([
  [1600, 1000],
  [1024, 700],
])("at %d by %d", (width, height) => {
  beforeAll(async () => {
    await setViewport(width, height);
  });

  it("the window shows that much page", async () => {
    const view = await viewport();
    expect([view.width, view.height]).toEqual([width, height]);
  });

  it.each(pages.map((page, i) => [`${page.route}${page.prepare ? ` (${i})` : ""}`, page] as const))("%s fits the window", async (name, page) => {
    await go(page.route, page.title);
    await page.prepare?.();
    await app.screenshot(`fit-${width}x${height}-${name.replace(/[^\w]+/g, "-")}`);
    const view = await viewport();
    const sidebar = await boxOf('[data-slot="sidebar-container"]');
    const header = await boxOf('[data-slot="sidebar-inset"] header');
    const inset = await boxOf('[data-slot="sidebar-inset"]');
    expect(sidebar).toMatchObject({ top: 0, left: 0, bottom: height });
    expect(header!.top).toBeGreaterThanOrEqual(0);
    expect(header!.bottom).toBeLessThanOrEqual(80);
    expect(inset!.bottom).toBeLessThanOrEqual(height);
    // Nothing makes the page itself taller than the window.
    expect(view.scrollHeight).toBeLessThanOrEqual(height);
    for (const text of page.buttons) expect(within(await buttonBox(text), view), `${text} on the screen`).toBe(true);
    if (page.scrolls) {
      const areas = await scrollAreas(page.scrolls);
      expect(areas.some((a) => a.scrollHeight > a.clientHeight + 1), `a scroll area of ${page.scrolls} holds more than it shows`).toBe(true);
    }

    // Scrolled as far as everything goes, the frame has not moved.
    await scrollEverythingDown();
    expect(await boxOf('[data-slot="sidebar-container"]')).toEqual(sidebar);
    expect(await boxOf('[data-slot="sidebar-inset"] header')).toEqual(header);
    expect((await viewport()).scrollY).toBe(0);
    for (const text of page.pinned ?? []) expect(within(await buttonBox(text), await viewport()), `${text} still on the screen`).toBe(true);
    await app.screenshot(`fit-${width}x${height}-${name.replace(/[^\w]+/g, "-")}-scrolled`);
  });

  it("the layout editor's preview ends inside its column", async () => {
    await go("/layout", "Layout Editor");
    const image = await app.driver.wait(until.elementLocated(By.css('[data-slot="layout-view"] img')), 60_000);
    await app.driver.wait(until.elementIsVisible(image), 30_000);
    const column = await boxOf('[data-slot="layout-view"]');
    const shown = await boxOf('[data-slot="layout-view"] img');
    expect(shown!.bottom).toBeLessThanOrEqual(column!.bottom);
    expect(column!.bottom).toBeLessThanOrEqual(height);
    // The element list is a third of its column's height.
    const list = await boxOf('[data-slot="element-list"]');
    const left = await app.run<number>(`const c = document.querySelector('[data-slot="element-list"]').closest('[data-slot="scroll-area"]');
      const s = getComputedStyle(c); done(c.getBoundingClientRect().height - parseFloat(s.paddingTop) - parseFloat(s.paddingBottom))`);
    expect(list!.bottom - list!.top).toBeCloseTo(left / 3, 0);
  });
});
