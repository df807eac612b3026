// The card fonts in the real window: a card drawn in each of the layout
// editor's fonts comes out in that font (not the fallback, not one of the
// others), bold and italic included, its emoji in colour, and nothing the
// application asks for while it starts and renders leaves the machine.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactsDir, startApp, waitFor, type AppSession } from "./support/app";

let app: AppSession;

beforeAll(async () => {
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
});

const ORIGIN = "ombrelvistan://localhost/";
// The layout editor's font menu, in its order.
const MENU_FONTS = ["Roboto", "Roboto Serif", "Source Code Pro", "Pacifico", "Lobster"];
// No such family anywhere: the canvas draws it in its fallback font.
const FALLBACK = "No Such Font";
const STYLES = [
  ["regular", ""],
  ["bold", "{b}"],
  ["italic", "{i}"],
] as const;
const SAMPLE = "Hamburgefonstiv 0123";
const EMOJI_TEXT = "Roll 🎲 win 😀";
// Symbols the card fonts lack but text fonts have: drawn as text, in its colour.
const SUITS_TEXT = "♠ ♥ ♦ ♣ 10";

const ROW = { x: 10, width: 730, height: 48, pitch: 52, top: 10 };
interface Row {
  family: string;
  style: string;
  text: string;
  y: number;
}
const rows: Row[] = [FALLBACK, ...MENU_FONTS].flatMap((family, f) =>
  STYLES.map(([style, markup], s) => ({
    family,
    style,
    text: `${markup}${SAMPLE}`,
    y: ROW.top + ROW.pitch * (f * STYLES.length + s),
  })),
);
const emojiRow: Row = { family: "Roboto", style: "regular", text: EMOJI_TEXT, y: ROW.top + ROW.pitch * rows.length };
const suitsRow: Row = {
  family: "Lobster",
  style: "regular",
  text: SUITS_TEXT,
  y: ROW.top + ROW.pitch * (rows.length + 1),
};
const allRows = [...rows, emojiRow, suitsRow];

async function waitForHash(hash: string): Promise<void> {
  await waitFor(async () => ((await app.run<string>("done(location.hash)")) === hash ? true : undefined), 30_000).catch(
    async () => {
      throw new Error(`never reached ${hash}: at ${await app.run<string>("done(location.hash)")}`);
    },
  );
}

async function click(text: string): Promise<void> {
  const literal = JSON.stringify(text);
  const control: WebElement = await app.driver.wait(
    until.elementLocated(
      By.xpath(
        `//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
      ),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
  await control.click();
}

async function sql(db: string, query: string, values: unknown[] = []): Promise<void> {
  const outcome = await app.invoke("plugin:sql|execute", { db, query, values });
  if (!outcome.ok) throw new Error(`${query}: ${String(outcome.error)}`);
}

// What the test build's web view has asked for since the process started.
async function requests(): Promise<string[]> {
  const outcome = await app.invoke("plugin:e2e|requests");
  if (!outcome.ok) throw new Error(String(outcome.error));
  return outcome.value as string[];
}

interface Ink {
  masks: string[]; // one per row: "1" where the pixel is inked
  inked: number[];
  coloured: number[]; // pixels whose channels differ like a colour's, not a grey's
}

// The whole card, as the text editor shows it.
const FULL_CARD = '[role="dialog"] [data-slot="card-display-image"]';

// The card image, read back row box by row box in the page. Its own bytes
// are decoded into a bitmap: an image element drawn onto a canvas on a busy
// machine can give nothing yet, which would read as a card all in ink.
async function readCard(boxes: Row[]): Promise<Ink> {
  const result = await app.run<Ink | { __thrown: string }>(
    `const [boxes, row] = args;
     const img = document.querySelector(${JSON.stringify(FULL_CARD)});
     const bitmap = await createImageBitmap(await (await fetch(img.src)).blob());
     const canvas = document.createElement("canvas");
     canvas.width = bitmap.width;
     canvas.height = bitmap.height;
     const ctx = canvas.getContext("2d");
     ctx.drawImage(bitmap, 0, 0);
     bitmap.close();
     const out = { masks: [], inked: [], coloured: [] };
     for (const box of boxes) {
       const { data } = ctx.getImageData(row.x, box.y, row.width, row.height);
       let mask = "", inked = 0, coloured = 0;
       for (let i = 0; i < data.length; i += 4) {
         const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
         const dark = 255 * 3 - (r + g + b) > 3 * 96;
         mask += dark ? "1" : "0";
         if (dark) inked++;
         if (Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured++;
       }
       out.masks.push(mask);
       out.inked.push(inked);
       out.coloured.push(coloured);
     }
     done(out);`,
    boxes,
    ROW,
  );
  if ("__thrown" in result) throw new Error(result.__thrown);
  return result;
}

// The share of inked pixels that only one of two renders has.
function difference(a: string, b: string): number {
  let either = 0;
  let one = 0;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] === "1";
    const y = b[i] === "1";
    if (x || y) either++;
    if (x !== y) one++;
  }
  return either === 0 ? 0 : one / either;
}

describe("card fonts", () => {
  it("draws each menu font, bold and italic included, unlike the fallback and unlike each other, and emoji in colour", async () => {
    await waitForHash("#/mainpage");
    await click("New Project");
    const input = await app.driver.wait(until.elementLocated(By.css('input[placeholder="project_name"]')), 30_000);
    await input.sendKeys("Fonts");
    await click("Create");
    await waitForHash("#/CategoryViewer");

    // The starter layout gets one static text element per font and style, and one card.
    const db = `sqlite:${join(app.home.appData, "user-projects", "Fonts", "Fonts.db")}`;
    expect(await app.invoke("plugin:sql|load", { db })).toMatchObject({ ok: true });
    await sql(db, "DELETE FROM Elements WHERE layoutId = $1", ["main-layout"]);
    for (const [layer, row] of allRows.entries()) {
      await sql(
        db,
        "INSERT INTO Elements (elementId, layoutId, layer, type, inherited, overwritten, locked, angle, x, y, width, height, static, staticValue, font, fontColor, fontSize, justification) VALUES ($1, 'main-layout', $2, 'text', 0, 0, 0, 0, $3, $4, $5, $6, 1, $7, $8, '#000000ff', '36', 'top-left')",
        [`text-${layer}`, layer, ROW.x, row.y, ROW.width, ROW.height, row.text, row.family],
      );
    }
    await sql(db, "INSERT INTO Cards (id, categoryId, name) VALUES ('card-1', 'main-category', 'Specimen')");
    await sql(
      db,
      "INSERT INTO FieldValues (cardId, name, type, textValue) VALUES ('card-1', 'name', 'text', 'Specimen')",
    );

    // Into the project again from the list, so the page reads what was written.
    await click("Main Menu");
    await waitForHash("#/mainpage");
    await click("Open Project");
    await click("Fonts");
    await waitForHash("#/CategoryViewer");
    await click("Create Card");
    await app.driver.wait(until.elementLocated(By.css('[data-slot="card-display-image"]')), 60_000, "no card image");
    // The grid shows the card at its tile's size; the text editor shows it whole.
    await app.run(`document.querySelector('[data-slot="card-tile"] [data-slot="card-front"]').click(); done()`);
    await (
      await app.driver.wait(
        until.elementLocated(By.css('button[aria-label="Edit name text"]')),
        30_000,
        "no text editor button",
      )
    ).click();
    await waitFor(
      async () =>
        (await app.run<number>(`done(document.querySelector(args[0])?.naturalWidth ?? 0)`, FULL_CARD)) > 0
          ? true
          : undefined,
      60_000,
    );

    const ink = await readCard(allRows);
    await app.run("requestAnimationFrame(() => requestAnimationFrame(() => done()))");
    await app.screenshot("card-fonts");
    const image = await app.run<string>(
      `const blob = await (await fetch(document.querySelector(args[0]).src)).blob();
       done(await new Promise((read) => {
         const reader = new FileReader();
         reader.onload = () => read(reader.result);
         reader.readAsDataURL(blob);
       }));`,
      FULL_CARD,
    );
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll('[role="dialog"]').length)`)) === 0 ? true : undefined,
    );
    mkdirSync(artifactsDir, { recursive: true });
    writeFileSync(
      join(artifactsDir, "card-fonts-card.png"),
      Buffer.from(image.slice(image.indexOf(",") + 1), "base64"),
    );
    const at = (family: string, style: string) => rows.findIndex((r) => r.family === family && r.style === style);
    const table = [FALLBACK, ...MENU_FONTS].map((family) => {
      const cells = STYLES.map(([style]) => {
        const i = at(family, style);
        const others = [FALLBACK, ...MENU_FONTS]
          .filter((f) => f !== family)
          .map((f) => difference(ink.masks[i], ink.masks[at(f, style)]));
        const regular = style === "regular" ? 1 : difference(ink.masks[i], ink.masks[at(family, "regular")]);
        return { inked: ink.inked[i], nearest: Math.min(...others), fromRegular: regular };
      });
      return { family, cells };
    });
    const pct = (v: number) => `${(100 * v).toFixed(0)}%`.padStart(5);
    console.log(
      [
        "card font pixels: inked pixels / least difference from any other family in that style / difference from its own regular",
        `${"family".padEnd(16)}${STYLES.map(([s]) => s.padEnd(24)).join("")}`,
        ...table.map(
          ({ family, cells }) =>
            `${family.padEnd(16)}${cells.map((c) => `${String(c.inked).padStart(6)} ${pct(c.nearest)} ${style(c.fromRegular)}`.padEnd(24)).join("")}`,
        ),
        `emoji "${EMOJI_TEXT}" in Roboto: ${ink.coloured[rows.length]} coloured pixels (text rows: ${Math.max(...ink.coloured.slice(0, rows.length))} at most)`,
        `"${SUITS_TEXT}" in Lobster: ${ink.inked[rows.length + 1]} inked, ${ink.coloured[rows.length + 1]} coloured pixels`,
      ].join("\n"),
    );
    function style(v: number): string {
      return v === 1 ? "    -" : pct(v);
    }

    for (const { family, cells } of table) {
      for (const [s, cell] of cells.entries()) {
        const name = `${family} ${STYLES[s][0]}`;
        expect(cell.inked, name).toBeGreaterThan(1000);
        // A fifth of the ink at least lies elsewhere than in any other family's
        // drawing of the same text; the fallback and its substitutes overlap far more.
        expect(cell.nearest, name).toBeGreaterThan(0.2);
        if (STYLES[s][0] !== "regular") expect(cell.fromRegular, name).toBeGreaterThan(0.1);
      }
    }
    expect(ink.coloured[rows.length]).toBeGreaterThan(300);
    expect(Math.max(...ink.coloured.slice(0, rows.length))).toBeLessThan(50);
    expect(ink.inked[rows.length + 1]).toBeGreaterThan(500);
    expect(ink.coloured[rows.length + 1]).toBeLessThan(50);

    // Every family came from the program's own files.
    const fonts = (await requests()).filter((uri) => /\.(woff2|ttf)$/.test(uri));
    for (const file of [
      "/roboto-latin-wght-",
      "/roboto-serif-latin-opsz-",
      "/source-code-pro-latin-wght-",
      "/pacifico-latin-400-",
      "/lobster-latin-400-",
      "/NotoColorEmoji-",
    ]) {
      expect(
        fonts.filter((uri) => uri.startsWith(`${ORIGIN}assets/`) && uri.includes(file)),
        file,
      ).not.toHaveLength(0);
    }
  });

  it("offers those families in the layout editor's font menu, whose preview draws them too", async () => {
    await click("Layout Editor");
    await waitForHash("#/layout");
    const first = await app.driver.wait(
      until.elementLocated(By.css('[data-slot="element-list"] button')),
      30_000,
      "no element list",
    );
    await first.click();
    await (
      await app.driver.wait(until.elementLocated(By.css('button[aria-label^="Font:"]')), 30_000, "no font menu")
    ).click();
    await app.driver.wait(until.elementLocated(By.css('[role="menuitem"]')), 30_000, "the font menu did not open");
    const offered = await app.run<string[]>(
      `done([...document.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent.trim()))`,
    );
    expect(offered).toEqual(MENU_FONTS);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.driver.wait(until.elementLocated(By.css('[data-slot="layout-view"] img')), 60_000, "no preview");
    await app.run("requestAnimationFrame(() => requestAnimationFrame(() => done()))");
    await app.screenshot("card-fonts-layout-editor");
  });

  // After the start page, the card grid and the layout editor's preview above.
  it("asks nothing of any address outside the program's own while it starts and renders", async () => {
    const log = await requests();
    // Data and blob addresses are read from the page's own memory.
    const own = (uri: string) => uri.startsWith(ORIGIN) || uri.startsWith("data:") || uri.startsWith(`blob:${ORIGIN}`);
    const paths = new Map<string, number>();
    for (const uri of log) {
      const kind = uri.startsWith("data:")
        ? "data: URLs"
        : uri.replace(/[?#].*$/, "").replace(/-[\w-]{8}\.(woff2|js|css|png)$/, "-*.$1");
      paths.set(kind, (paths.get(kind) ?? 0) + 1);
    }
    console.log(
      [
        `requests of the web view since start: ${log.length}`,
        ...[...paths].map(([path, n]) => `${String(n).padStart(5)}  ${path}`),
      ].join("\n"),
    );
    // The log sees the page's own loads, so an empty one proves nothing.
    expect(log[0]).toBe(`${ORIGIN}index.html`);
    expect(log.filter((uri) => !own(uri))).toEqual([]);
    expect(
      await app.run<number>(`done(document.querySelectorAll('link[rel="preconnect"], link[href*="://"]').length)`),
    ).toBe(0);
  });
});
