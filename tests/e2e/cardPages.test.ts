// The card viewer, the print page and the card table of the real application
// on a project of many cards with stored images: only the tiles near the
// screen are there, they show their rendered cards, the search keeps its
// order, and the print preview and the table work on them.
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, sleep, startApp, waitFor, type AppSession } from "./support/app";
import { pageOf } from "./support/page";
import { generateProjects } from "./support/projects";

const NAME = "many cards";
const CARDS = 400;
let app: AppSession;

beforeAll(async () => {
  const home = makeHome();
  await generateProjects(home.appData, [
    { name: NAME, cards: CARDS, images: { count: 4, width: 1200, height: 900, bytes: [200_000, 600_000] } },
  ]);
  app = await startApp({ home });
}, 120_000);

afterAll(async () => {
  await app?.stop();
});

async function clickText(text: string): Promise<void> {
  const literal = JSON.stringify(text);
  const element = await app.driver.wait(
    until.elementLocated(
      By.xpath(
        `//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
      ),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
  // An overlay that is still fading out can stand in front of it for a moment.
  await waitFor(async () => {
    try {
      await element.click();
      return true;
    } catch (error) {
      const name = error instanceof Error ? error.name : "";
      if (name === "ElementNotInteractableError" || name === "ElementClickInterceptedError") return undefined;
      throw error;
    }
  }, 60_000);
}

// Tiles on the page and, of those, the ones whose shown face has its image.
const tiles = (selector: string) =>
  app.run<{ ids: string[]; inView: number; shown: number }>(
    `const all = [...document.querySelectorAll(args[0])];
     const inView = all.filter((t) => { const r = t.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight && r.height > 0; });
     const shown = inView.filter((t) => { const i = t.querySelector('[data-slot="card-display-image"]'); return i && i.complete && i.naturalWidth > 0; });
     done({ ids: all.map((t) => t.dataset.cardId ?? t.querySelector('[data-slot="card-display"]')?.id ?? ""), inView: inView.length, shown: shown.length });`,
    selector,
  );

async function allShown(selector: string): Promise<{ ids: string[]; inView: number; shown: number }> {
  return waitFor(async () => {
    const now = await tiles(selector);
    return now.inView > 0 && now.shown === now.inView ? now : undefined;
    // Each tile is a render of a card with pictures: minutes for a screenful on a machine whose cores are all busy.
  }, 180_000);
}

async function typeSlowly(element: WebElement, text: string): Promise<void> {
  for (const ch of text) {
    await element.sendKeys(ch);
    await sleep(120);
  }
}

describe("card pages on many cards", () => {
  it("opens the project", async () => {
    await app.run(`location.hash = "#/OpenProject"; done()`);
    await clickText(NAME);
    await app.driver.wait(async () => (await app.run<string>("done(location.hash)")) === "#/CategoryViewer", 30_000);
  });

  it("shows the card viewer's first cards rendered, and mounts only those near the screen", async () => {
    await clickText("Create Card");
    const first = await allShown('[data-slot="card-tile"]');
    expect(first.ids.length).toBeLessThan(CARDS / 4);
    expect(first.ids.slice(0, 5)).toEqual([
      "1700000000000",
      "1700000000001",
      "1700000000002",
      "1700000000003",
      "1700000000004",
    ]);
    await app.screenshot("card-viewer-many");
    // Far down the list: the last cards come in, the first ones go.
    await app.run(`window.scrollTo(0, document.documentElement.scrollHeight);
      document.querySelectorAll('[data-slot="scroll-area-viewport"]').forEach((v) => (v.scrollTop = v.scrollHeight)); done()`);
    const last = await allShown('[data-slot="card-tile"]');
    expect(last.ids).toContain(String(1_700_000_000_000 + CARDS - 1));
    expect(last.ids).not.toContain("1700000000000");
    await app.screenshot("card-viewer-many-end");
  });

  it("keeps the search's order while the grid is virtual", async () => {
    // Back to the top of the grid, as a person would before searching.
    await app.run(
      `window.scrollTo(0, 0); document.querySelectorAll("[data-radix-scroll-area-viewport]").forEach((v) => v.scrollTo(0, 0)); done()`,
    );
    const search = await app.driver.findElement(By.css('input[placeholder="Search"]'));
    await typeSlowly(search, "Art 1");
    await search.sendKeys(Key.TAB);
    // The grid shows the search's result once every tile mounted is a match; the
    // names come from the tiles' cards, since images below the screen may still be drawing.
    const names = await waitFor(async () => {
      const now = await allShown('[data-slot="card-tile"]');
      const mounted = now.ids.map((id) => `Art ${Number(id) - 1_700_000_000_000}`);
      return mounted.length > 0 && mounted.every((n) => n.includes("Art 1")) ? mounted : undefined;
    }, 60_000);
    const expected = Array.from({ length: CARDS }, (_, c) => `Art ${c}`).filter((n) =>
      n.includes("art 1".replace("art", "Art")),
    );
    expect(names.filter((n, i) => names.indexOf(n) === i)).toEqual(expected.slice(0, new Set(names).size));
    await app.screenshot("card-viewer-search");
  });

  it("shows the print page's tiles and previews ten copies", async () => {
    await clickText("Print");
    const shown = await allShown('[data-testid="print-card-tile"]');
    expect(shown.ids.length).toBeLessThan(CARDS / 4);
    const more = await app.driver.findElements(By.css('[aria-label^="Increase quantity of "]'));
    for (let i = 0; i < 10; i++) await more[1].click();
    await clickText("Print Preview");
    const sheet = await app.driver.wait(until.elementLocated(By.css('img[alt="Sheet 1"]')), 60_000);
    await app.driver.wait(
      async () => (await app.run<number>(`done(document.querySelector('img[alt="Sheet 1"]').naturalWidth)`)) > 0,
      60_000,
    );
    // The dialog fades in; the sheet may be ready before it is.
    await app.driver.wait(until.elementIsVisible(sheet), 60_000, "the first sheet is not shown");
    // The sheet holds the cards on white paper: its margin is white, a card is not.
    // A rebuild still under way can swap the sheet's image while it is read; read again until it holds.
    const pixels = await waitFor(async () => {
      const read = await app.run<number[][] | null>(
        `const image = document.querySelector('img[alt="Sheet 1"]');
         await image.decode().catch(() => {});
         if (!image.complete || image.naturalWidth === 0) return done(null);
         const canvas = document.createElement("canvas");
         canvas.width = image.naturalWidth;
         canvas.height = image.naturalHeight;
         const context = canvas.getContext("2d");
         context.drawImage(image, 0, 0);
         done([[5, 5], [100, 100]].map(([x, y]) => [...context.getImageData(x, y, 1, 1).data]));`,
      );
      return read && read[0]!.join() === "255,255,255,255" ? read : undefined;
    }, 30_000).catch(() => {
      throw new Error("the first sheet's margin never read as white paper");
    });
    expect(pixels[0]).toEqual([255, 255, 255, 255]);
    expect(pixels[1]).not.toEqual([255, 255, 255, 255]);
    // The dialog paints a sheet this large a moment after it has decoded.
    await pageOf(app).settle(300);
    await app.screenshot("print-preview-many");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.driver.wait(
      async () =>
        (await app.run<number>(`done(document.querySelectorAll('[data-slot="dialog-content"]').length)`)) === 0,
      30_000,
      "the preview stayed open",
    );
  });

  it("draws cards onto the table; a card under another is not rendered", async () => {
    await clickText("Card Table");
    const deck = await app.driver.wait(until.elementLocated(By.css('[data-testid="deck"]')), 30_000);
    // Each card is drawn and has landed before the next is.
    for (let i = 1; i <= 3; i++) {
      await deck.click();
      await waitFor(async () =>
        (await app.run<number>(`done(document.querySelectorAll('[data-testid="table-card"]').length)`)) === i
          ? true
          : undefined,
      );
      await pageOf(app).settle();
    }
    const faces = await waitFor(async () => {
      const now = await app.run<number[]>(
        `done([...document.querySelectorAll('[data-testid="table-card"]')].map((c) => c.querySelectorAll('[data-slot="card-display-image"]').length))`,
      );
      return now.length === 3 && now[2] > 0 ? now : undefined;
    }, 30_000);
    expect(faces.slice(0, 2)).toEqual([0, 0]);
    await app.screenshot("card-table-many");
  });
});
