// Card text in the scripts and symbols people type, in the real window on the
// shipped bundle with the fonts it carries: a Japanese rule with emoji typed
// into a card's text editor wraps inside its box and keeps its emoji in
// colour, on the card and on the printed sheet.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  artifactsDir,
  makeHome,
  screenshotWindow,
  sleep,
  startApp,
  waitFor,
  type AppSession,
  type Home,
} from "./support/app";
import { fixtureCards, loadStoredProject, openFixtureProject, PROJECT, writeFixtureProject } from "./support/fixture";
import { tool, written } from "./support/output";
import { pageOf, type Page } from "./support/page";

let home: Home;
let app: AppSession;
let page: Page;

// As long as the rule that once ran off the card in one line, with emoji
// presentation sequences (the driver types no characters beyond the first
// plane, so no flags or faces here).
const RULE =
  "このカードが場に出たとき、相手の手札を1枚選んで捨てさせる。その後「山札」からカードを2枚引く❤️。そして⚔️を掲げる☀️。";
// The fixture's creature front: a 250 by 350 card, the rules box at (20, 220) 210 by 110, a 6-pixel frame.
const CARD = { width: 250, height: 350 };
const RULES = { x: 20, y: 220, width: 210, height: 110 };
const FRAME = { r: 0x5a, g: 0x3a, b: 0x10, thickness: 6 };

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home);
  app = await startApp({ home });
  page = pageOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  await app?.stop();
});

async function storedRules(): Promise<string | undefined> {
  const card = (await loadStoredProject(home)).cards.find((c) => c.name === fixtureCards[0]!.name);
  const value = card?.properties.find((p) => p.name === "Rules");
  return value?.type === "text" ? value.value : undefined;
}

interface Raster {
  width: number;
  height: number;
  data: Buffer;
}

// The sheet's pixels, as ImageMagick reads them, three bytes a pixel.
function raster(file: string): Raster {
  const [width, height] = tool("identify", "-format", "%w %h", file).split(" ").map(Number);
  const out = spawnSync("convert", [file, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 30 });
  if (out.status !== 0) throw new Error(`convert failed: ${out.stderr.toString()}`);
  return { width, height, data: out.stdout };
}

describe("a Japanese rule with emoji", () => {
  it("typed into the text editor, wraps inside its box on the printed sheet, its emoji in colour", async () => {
    await page.open("/CardViewer");
    await page.renderedImages('[data-slot="card-grid"]', fixtureCards.length * 2);
    await page.settle();
    const salamander = fixtureCards[0]!;
    await (
      await page.element(`[data-slot="card-tile"][data-card-id="${salamander.id}"] [data-slot="card-front"] img`)
    ).click();
    await (await page.element('[aria-label="Edit Rules text"]')).click();
    const area = await page.element('[aria-label="Card text"]');
    await page.renderedImages('[role="dialog"]', 1);
    // The sheet slides in; until it has come to rest its text area takes no click.
    await page.settle();
    await area.click();
    await area.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    // At a person's pace, a few characters at a time.
    const characters = [...new Intl.Segmenter().segment(RULE)].map((s) => s.segment);
    for (let i = 0; i < characters.length; i += 4) {
      await area.sendKeys(characters.slice(i, i + 4).join(""));
      await sleep(60);
    }
    await app.driver
      .wait(async () => (await area.getAttribute("value")) === RULE, 10_000)
      .catch(async () => {
        throw new Error(`the text editor reads ${JSON.stringify(await area.getAttribute("value"))}`);
      });
    await waitFor(async () => ((await storedRules()) === RULE ? true : undefined), 15_000).catch(async () => {
      throw new Error(`the rules are stored as ${JSON.stringify(await storedRules())}`);
    });
    await page.settle(500);
    screenshotWindow("card-scripts-editor", app.windowId());
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();

    // One copy of that card only, printed to PNG sheets.
    await page.open("/printpage");
    await page.renderedImages('[data-testid="print-card-tile"]', fixtureCards.length * 2);
    await page.settle();
    const ups = await app.driver.findElements({ css: '[aria-label^="Increase quantity of "]' });
    await ups[0]!.click();
    const zip = join(home.tmp, "scripts.zip");
    await page.answerNextDialog(zip);
    await page.click("Print", "sidebar-inset");
    await written(zip);
    const dir = join(home.tmp, "sheets");
    mkdirSync(dir, { recursive: true });
    tool("unzip", "-o", "-d", dir, zip);
    // Under a plain name: ImageMagick reads "[1]" as a frame number.
    const file = join(artifactsDir, "card-scripts-sheet.png");
    mkdirSync(artifactsDir, { recursive: true });
    copyFileSync(join(dir, `${PROJECT}[1].png`), file);
    const sheet = raster(file);

    // The card on the sheet is where its frame is.
    const at = (x: number, y: number) => {
      const i = (y * sheet.width + x) * 3;
      return [sheet.data[i], sheet.data[i + 1], sheet.data[i + 2]] as const;
    };
    let left = Infinity;
    let top = Infinity;
    let right = -1;
    let bottom = -1;
    for (let y = 0; y < sheet.height; y++) {
      for (let x = 0; x < sheet.width; x++) {
        const [r, g, b] = at(x, y);
        if (Math.abs(r - FRAME.r) + Math.abs(g - FRAME.g) + Math.abs(b - FRAME.b) > 24) continue;
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
    const scale = (right - left + 1) / CARD.width;
    expect(scale).toBeGreaterThan(0.5);
    expect((bottom - top + 1) / CARD.height).toBeCloseTo(scale, 1);
    const sx = (x: number) => Math.round(left + x * scale);
    const sy = (y: number) => Math.round(top + y * scale);

    // Text ink (the text is #202020 on a light card) right of the rules box,
    // between it and the frame, and in the rules box itself, row by row.
    const dark = (x: number, y: number) => {
      const [r, g, b] = at(x, y);
      return r + g + b < 3 * 90 && Math.abs(r - g) < 20 && Math.abs(g - b) < 20;
    };
    let beyond = 0;
    for (let y = sy(RULES.y); y < sy(RULES.y + RULES.height); y++) {
      for (let x = sx(RULES.x + RULES.width) + 1; x < sx(CARD.width - FRAME.thickness) - 1; x++)
        if (dark(x, y)) beyond++;
    }
    const rows: boolean[] = [];
    let red = 0;
    for (let y = sy(RULES.y); y < sy(RULES.y + RULES.height); y++) {
      let inked = false;
      for (let x = sx(RULES.x); x < sx(RULES.x + RULES.width); x++) {
        if (dark(x, y)) inked = true;
        const [r, g, b] = at(x, y);
        if (r - g > 100 && r - b > 100) red++;
      }
      rows.push(inked);
    }
    const lines = rows.filter((inked, i) => inked && !rows[i - 1]).length;
    console.log(`the rule on the sheet: ${lines} lines, ${beyond} inked pixels right of its box, ${red} red pixels`);
    expect(beyond).toBe(0);
    expect(lines).toBeGreaterThan(2);
    // The heart.
    expect(red).toBeGreaterThan(20);
    await page.expectHealthy("print page");
  });
});

describe("stacked combining marks", () => {
  // Marks that neither the card fonts nor the fallback font have, with common
  // ones among them; the machine's FreeFont (installed by scripts/bootstrap) has them all.
  const STACKS = ["o\u0350\u0363\u036f", "e\u0301\u0323\u0363", "Z\u0324\u0308\u0301\u035d\u0350", "a\u1dca\u0300"];
  const FAMILIES = [
    'Roboto, sans-serif, "Noto Color Emoji"',
    '"Roboto Serif", sans-serif, "Noto Color Emoji"',
    'Lobster, sans-serif, "Noto Color Emoji"',
    'sans-serif, "Noto Color Emoji"',
  ];

  it("are drawn from a font of the machine that has them, not as boxes, in every card font", async () => {
    for (const mark of [0x350, 0x363, 0x36f, 0x1dca]) {
      const owners = tool("fc-list", `:charset=${mark.toString(16)}`, "family");
      expect(owners, `U+${mark.toString(16)}`).not.toMatch(/DejaVu|Roboto/);
      expect(owners, `U+${mark.toString(16)}`).toMatch(/FreeSerif/);
    }
    // A box takes room of its own; marks take none, so a letter with its marks
    // is no wider than the letter alone in one of the fonts that may draw it.
    const widths = await app.run<{ family: string; text: string; width: number; letters: number[] }[]>(
      `const [stacks, families] = args;
       const ctx = document.createElement("canvas").getContext("2d");
       const out = [];
       for (const family of families) {
         for (const text of stacks) {
           await document.fonts.load("40px " + family, text);
           ctx.font = "40px " + family;
           const width = ctx.measureText(text).width;
           const letters = [family, "FreeSerif", "FreeSans", "DejaVu Sans"].map((f) => {
             ctx.font = "40px " + f;
             return ctx.measureText(text[0]).width;
           });
           out.push({ family, text, width, letters });
         }
       }
       done(out);`,
      STACKS,
      FAMILIES,
    );
    for (const { family, text, width, letters } of widths) {
      expect(width, `${JSON.stringify(text)} in ${family}`).toBeLessThanOrEqual(Math.max(...letters) + 0.5);
    }
  });
});
