// The framed pages in the real window at a large and a small size: the frame
// is as tall as the window, the sidebar and the header stay where they are,
// and what is too long scrolls inside its own area, so the buttons a person
// needs stay on the screen. Then the colours and sizes the pages name, as the
// engine computes them.
import { join } from "node:path";
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { control as controlOf, startApp, waitFor, type AppSession } from "./support/app";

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
  await waitFor(
    async () =>
      (await app.run<string>(
        `done(document.querySelector('[data-slot="sidebar-inset"] header h1')?.textContent ?? "")`,
      )) === title
        ? true
        : undefined,
    30_000,
  );
}

const control = (text: string): Promise<WebElement> => controlOf(app, text);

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

const viewport = () =>
  app.run<{ width: number; height: number; scrollHeight: number; scrollY: number }>(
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
    await app.driver
      .manage()
      .window()
      .setRect({ x: 0, y: 0, width: rect.width + width - now.width, height: rect.height + height - now.height });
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
  const [category] = (await sql("select", "SELECT id, layoutFrontsideId FROM Categories")) as {
    id: string;
    layoutFrontsideId: string;
  }[];
  for (let f = 1; f <= FIELDS; f++)
    await sql("execute", "INSERT INTO Fields (categoryId, type, name) VALUES (?, 'text', ?)", [
      category.id,
      `Field ${f}`,
    ]);
  for (let c = 1; c <= CARDS; c++) {
    const id = `card-${String(c).padStart(2, "0")}`;
    await sql("execute", "INSERT INTO Cards (id, categoryId, name, description) VALUES (?, ?, ?, '')", [
      id,
      category.id,
      `Card ${c}`,
    ]);
    await sql("execute", "INSERT INTO FieldValues (cardId, name, type, textValue) VALUES (?, 'name', 'text', ?)", [
      id,
      `Card ${c}`,
    ]);
    for (let f = 1; f <= FIELDS; f++) {
      await sql("execute", "INSERT INTO FieldValues (cardId, name, type, textValue) VALUES (?, ?, 'text', ?)", [
        id,
        `Field ${f}`,
        `value ${f}`,
      ]);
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
  await waitFor(
    async () =>
      (await app.run<number>(`done(document.querySelectorAll('[data-slot="card-tile"]').length)`)) === CARDS
        ? true
        : undefined,
    60_000,
  );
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
      await waitFor(
        () =>
          app.run<true | undefined>(`const images = [...document.querySelectorAll('[data-slot="card-grid"] img')];
          done(images.length >= 10 && images.every((i) => i.complete && i.naturalWidth > 0) ? true : undefined)`),
        60_000,
      );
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
        app.run<
          true | undefined
        >(`const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.includes("Main Cat"));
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

  it.each(pages.map((page, i) => [`${page.route}${page.prepare ? ` (${i})` : ""}`, page] as const))(
    "%s fits the window",
    async (name, page) => {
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
        expect(
          areas.some((a) => a.scrollHeight > a.clientHeight + 1),
          `a scroll area of ${page.scrolls} holds more than it shows`,
        ).toBe(true);
      }

      // Scrolled as far as everything goes, the frame has not moved.
      await scrollEverythingDown();
      expect(await boxOf('[data-slot="sidebar-container"]')).toEqual(sidebar);
      expect(await boxOf('[data-slot="sidebar-inset"] header')).toEqual(header);
      expect((await viewport()).scrollY).toBe(0);
      for (const text of page.pinned ?? [])
        expect(within(await buttonBox(text), await viewport()), `${text} still on the screen`).toBe(true);
      await app.screenshot(`fit-${width}x${height}-${name.replace(/[^\w]+/g, "-")}-scrolled`);
    },
  );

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
    const left =
      await app.run<number>(`const c = document.querySelector('[data-slot="element-list"]').closest('[data-slot="scroll-area"]');
      const s = getComputedStyle(c); done(c.getBoundingClientRect().height - parseFloat(s.paddingTop) - parseFloat(s.paddingBottom))`);
    expect(list!.bottom - list!.top).toBeCloseTo(left / 3, 0);
  });
});

// Colours as the engine resolves them, through a canvas, as [r, g, b, a] in 0..255.
const COLOUR_HELPERS = `
  const paint = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
  const rgba = (colour) => { paint.clearRect(0, 0, 1, 1); paint.fillStyle = "#000"; paint.fillStyle = colour; paint.fillRect(0, 0, 1, 1); return [...paint.getImageData(0, 0, 1, 1).data]; };
  const luminance = ([r, g, b]) => { const c = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }; return 0.2126 * c(r) + 0.7152 * c(g) + 0.0722 * c(b); };
  const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
`;

interface Look {
  color: number[];
  background: number[];
  border: number[];
  opacity: string;
  contrast: number;
}

// The text colour, own fill, border colour and opacity of the first element the
// selector finds, and the contrast of its text on its fill.
const lookOf = (selector: string) =>
  app.run<Look | null>(
    `${COLOUR_HELPERS}
     const e = document.querySelector(args[0]); if (!e) return done(null);
     const s = getComputedStyle(e);
     const color = rgba(s.color), background = rgba(s.backgroundColor);
     done({ color, background, border: rgba(s.borderBottomColor), opacity: s.opacity, contrast: contrast(color, background) });`,
    selector,
  );

const isWhite = (c: number[]) => c[0] === 255 && c[1] === 255 && c[2] === 255 && c[3] === 255;
const isBlue = ([r, g, b]: number[]) => b > 200 && r < 80 && g < 140;

describe("the colours and sizes the pages name, in the default theme", () => {
  beforeAll(async () => {
    await setViewport(1600, 1000);
  });

  it("starts in the default theme", async () => {
    expect(await app.run<boolean>(`done(document.documentElement.classList.contains("dark"))`)).toBe(true);
  });

  it("the category tree's labels keep their colour and stand out from an outline", async () => {
    await go("/categoryviewer", "Category Viewer");
    const labels = await waitFor(() =>
      app.run<{ fill: number; stroke: string; paintOrder: string; contrast: number }[] | undefined>(
        `${COLOUR_HELPERS}
         const texts = [...document.querySelectorAll('[data-testid="category-node"] text')];
         const foreground = rgba(getComputedStyle(document.body).color);
         done(texts.length < 2 ? undefined : texts.map((t) => { const s = getComputedStyle(t);
           return { fill: contrast(rgba(s.fill), foreground), stroke: s.strokeWidth, paintOrder: s.paintOrder, contrast: contrast(rgba(s.fill), rgba(s.stroke)) }; }));`,
      ),
    );
    for (const label of labels) {
      // The fill is the foreground colour itself.
      expect(label.fill).toBeCloseTo(1, 5);
      expect(label.contrast).toBeGreaterThanOrEqual(4.5);
      expect(parseFloat(label.stroke)).toBeGreaterThanOrEqual(3);
      expect(label.paintOrder.startsWith("stroke")).toBe(true);
    }
  });

  it("the create-field dialog shows the chosen type in blue with white text, and its message readably", async () => {
    await waitFor(() =>
      app.run<
        true | undefined
      >(`const node = [...document.querySelectorAll('[data-testid="category-node"]')].find((n) => n.textContent.includes("Main Cat"));
        if (node) node.dispatchEvent(new MouseEvent("click", { bubbles: true })); done(node ? true : undefined)`),
    );
    await clickButton("Create Field");
    await control("Add Field");
    // Buttons fade between their colours: wait for the chosen one to settle.
    const chosenLooksRight = async () => {
      const look = (await lookOf('[data-slot="dialog-content"] button[aria-pressed="true"]'))!;
      return isBlue(look.background) && isWhite(look.color) ? true : undefined;
    };
    await waitFor(chosenLooksRight, 60_000);
    const other = (await lookOf('[data-slot="dialog-content"] button[aria-pressed="false"]'))!;
    expect(isBlue(other.background)).toBe(false);
    await clickButton("Image Field");
    await waitFor(() =>
      app.run<true | undefined>(
        `done(document.querySelector('[data-slot="dialog-content"] button[aria-pressed="true"]')?.textContent === "Image Field" ? true : undefined)`,
      ),
    );
    // Under the pointer too.
    await waitFor(chosenLooksRight, 60_000);

    // Adding without a name is refused under the input.
    await clickButton("Add Field");
    const message = await app.driver.wait(
      until.elementLocated(By.css('[data-slot="dialog-content"] [data-slot="inline-message"]')),
      60_000,
    );
    expect(await message.getText()).toBe("Invalid field name, try again.");
    const look = (await lookOf('[data-slot="dialog-content"] [data-slot="inline-message"]'))!;
    expect(look.background[3]).toBe(255);
    expect(look.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot("colours-create-field");
    await app.driver.actions().sendKeys("\uE00C").perform();
  });

  it("the card viewer's suggestions are white on dark, and an existing card's category input is white at full opacity", async () => {
    await go("/CardViewer", "Card Viewer");
    const search = await app.driver.wait(
      until.elementLocated(By.css('[data-slot="card-grid"] input[aria-label="Search"]')),
      30_000,
    );
    await search.sendKeys("card 1");
    await app.driver.wait(until.elementLocated(By.css('[role="listbox"][aria-label="Suggestions"]')), 60_000);
    const list = (await lookOf('[role="listbox"][aria-label="Suggestions"]'))!;
    expect(isWhite(list.color)).toBe(true);
    expect(list.contrast).toBeGreaterThanOrEqual(7);
    await app.screenshot("colours-suggestions");

    await app.run(`document.querySelector('[data-slot="card-tile"] [data-slot="card-front"]').click(); done()`);
    await control("Export Card as PNG");
    const category = (await lookOf('[data-slot="card-edit-form"] input[aria-label="Category"]'))!;
    expect(
      await app.run<boolean>(
        `done(document.querySelector('[data-slot="card-edit-form"] input[aria-label="Category"]').disabled)`,
      ),
    ).toBe(true);
    expect(isWhite(category.color)).toBe(true);
    expect(category.opacity).toBe("1");
    expect(category.contrast).toBeGreaterThanOrEqual(4.5);
  });

  it("a font colour of the wrong length is marked with a red border on dark red", async () => {
    await go("/layout", "Layout Editor");
    await clickButton("Text - name");
    const input = await app.driver.wait(until.elementLocated(By.css('input[aria-label="Font Color"]')), 30_000);
    const before = (await lookOf('input[aria-label="Font Color"]'))!;
    expect(await input.getAttribute("value")).toBe("#000000ff");
    // One more character makes ten, a length the marking refuses.
    await input.sendKeys(Key.END, "x");
    await app.driver.wait(async () => (await input.getAttribute("data-marked")) === "true", 60_000);
    // Inputs fade their border and fill colours in over a quarter of a second.
    const marked = await waitFor(async () => {
      const look = (await lookOf('input[aria-label="Font Color"]'))!;
      return look.border[0] > 180 && look.background[3] === 255 ? look : undefined;
    }, 3_000).catch(() => lookOf('input[aria-label="Font Color"]').then((look) => look!));
    const [r, g, b] = marked.border;
    expect(r).toBeGreaterThan(180);
    expect(Math.max(g, b)).toBeLessThan(80);
    const [br, bg, bb, ba] = marked.background;
    expect(ba).toBe(255);
    expect(br).toBeGreaterThan(2 * Math.max(bg, bb));
    expect(br).toBeLessThan(110);
    expect(marked.contrast).toBeGreaterThanOrEqual(4.5);
    expect(marked.border).not.toEqual(before.border);
    await app.screenshot("colours-font-colour");
  });

  it('the "Syncing and Sharing" heading is styled like the other settings headings', async () => {
    await go("/settings", "Settings");
    const styles = await app.run<Record<string, string>[]>(`
      const keys = ["fontSize", "fontWeight", "paddingRight", "paddingBottom", "borderBottomWidth", "borderBottomStyle", "borderBottomColor", "width"];
      const headings = [...document.querySelectorAll("h2")].filter((h) => ["Syncing and Sharing", "Export", "Delete"].includes(h.textContent));
      done(headings.map((h) => { const s = getComputedStyle(h); return Object.fromEntries([["text", h.textContent], ...keys.map((k) => [k, s[k]])]); }));`);
    expect(styles.map((s) => s.text)).toEqual(["Syncing and Sharing", "Export", "Delete"]);
    const { text: _, ...shared } = styles[1];
    for (const heading of styles) expect({ ...heading, text: undefined }).toEqual({ ...shared, text: undefined });
    expect(shared).toMatchObject({
      fontSize: "48px",
      fontWeight: "700",
      paddingRight: "80px",
      paddingBottom: "8px",
      borderBottomWidth: "2px",
      borderBottomColor: "rgb(255, 255, 255)",
    });
  });
});
