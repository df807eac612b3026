// The card text editor's sheet with a symbol library of thirty pictures,
// opened and closed again and again in one application: each time every
// symbol is shown, some are inserted where the caret is, a few keys are typed
// at a person's pace, and the sheet is closed. The page's process must stay
// up and answering all along (the host says when it stops answering or
// dies), and the project must hold exactly what was typed.
// OV_EDITOR_SOAK_ROUNDS sets how many rounds.
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, startApp, waitFor, type AppSession, type Home } from "./support/app";
import { fixtureCards, loadStoredProject, openFixtureProject, writeFixtureProject } from "./support/fixture";
import { pageOf, type Page } from "./support/page";
import { largePng } from "./support/projects";

const ROUNDS = Number(process.env.OV_EDITOR_SOAK_ROUNDS ?? 4);
const KEY_GAP_MS = 50;
// Thirty in all with the fixture's own: pictures as people draw them, up to a few hundred kilobytes each.
const SYMBOLS = Array.from({ length: 29 }, (_, i) => ({
  name: `glyph-${String(i + 1).padStart(2, "0")}`,
  bytes: largePng(256 + (i % 5) * 128, 256 + (i % 5) * 128, 20_000 + (i % 5) * 60_000, i + 7),
}));

let home: Home;
let app: AppSession;
let page: Page;
const salamander = fixtureCards[0]!;
const rulesOf = (card: typeof salamander) => (card.properties[1] as { value: string }).value;

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home, SYMBOLS);
  app = await startApp({ home });
  page = pageOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  await app?.stop();
});

// What the host says when the page's process stops answering or dies.
const troubles = () =>
  app
    .output()
    .split("\n")
    .filter((line) => /the page has not answered|the page's process (crashed|ran out of memory)/.test(line));

const areaValue = () => app.run<string>(`done(document.querySelector('[aria-label="Card text"]')?.value ?? "")`);

async function openSheet(): Promise<void> {
  await page.clickOn('[aria-label="Edit Rules text"]');
  await waitFor(async () =>
    (await app.run<number>(`done(document.querySelectorAll('[data-slot="sheet-content"]').length)`)) > 0
      ? true
      : undefined,
  );
  // Every symbol of the library drawn (each is read from the project and
  // decoded; on a machine whose cores are all busy that takes minutes), and
  // the sheet slid in.
  const undrawn = () =>
    app.run<string[]>(
      `done([...document.querySelectorAll('[data-slot="symbol-viewer"]')].filter((i) => !(i.src && i.complete && i.naturalWidth > 0)).map((i) => i.alt))`,
    );
  const shown = () => app.run<number>(`done(document.querySelectorAll('[data-slot="symbol-viewer"]').length)`);
  await waitFor(
    async () => ((await shown()) === SYMBOLS.length + 1 && (await undrawn()).length === 0 ? true : undefined),
    180_000,
  ).catch(async () => {
    throw new Error(`the sheet shows ${await shown()} symbols; not drawn: ${(await undrawn()).join(", ")}`);
  });
  await page.settle();
}

async function closeSheet(): Promise<void> {
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () =>
    (await app.run<number>(`done(document.querySelectorAll('[data-slot="sheet-content"]').length)`)) === 0
      ? true
      : undefined,
  ).catch(() => {
    throw new Error("the sheet stayed open");
  });
}

// The caret at the very end of the text, as a person puts it there.
async function caretToEnd(): Promise<void> {
  await page.clickOn('[aria-label="Card text"]');
  await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.END).keyUp(Key.END).keyUp(Key.CONTROL).perform();
}

async function typeSlowly(text: string): Promise<void> {
  let actions = app.driver.actions({ async: true });
  for (const key of [...text]) actions = actions.keyDown(key).keyUp(key).pause(KEY_GAP_MS);
  await actions.perform();
}

describe("the card text editor's sheet with thirty symbols", () => {
  it(`opens, inserts symbols, types and closes ${ROUNDS} times`, { timeout: 120_000 + ROUNDS * 90_000 }, async () => {
    await page.open("/CardViewer");
    await page.clickOn(`[data-slot="card-tile"][data-card-id="${salamander.id}"] [data-slot="card-front"] img`);
    await page.element('[aria-label="Edit Rules text"]');
    let expected = rulesOf(salamander);
    for (let round = 1; round <= ROUNDS; round++) {
      await openSheet();
      await waitFor(async () => ((await areaValue()) === expected ? true : undefined)).catch(async () => {
        throw new Error(`round ${round}: the sheet shows ${JSON.stringify(await areaValue())}, not the stored text`);
      });
      for (const k of [round, round + 10, round + 20]) {
        const name = SYMBOLS[(k - 1) % SYMBOLS.length]!.name;
        await caretToEnd();
        await page.clickOn(`[data-slot="symbol-grid"] [role="button"][aria-label="${name}"]`);
        expected += `{$${name}}`;
        await waitFor(async () => ((await areaValue()) === expected ? true : undefined)).catch(async () => {
          throw new Error(`round ${round}: the text reads ${JSON.stringify(await areaValue())} after ${name}`);
        });
      }
      await caretToEnd();
      await typeSlowly(` r${round}`);
      expected += ` r${round}`;
      await waitFor(async () => ((await areaValue()) === expected ? true : undefined)).catch(async () => {
        throw new Error(`round ${round}: the text reads ${JSON.stringify(await areaValue())} after typing`);
      });
      await closeSheet();
      expect(troubles(), `round ${round}`).toEqual([]);
      await page.expectHealthy(`text editor round ${round}`);
    }
    let stored: string | undefined;
    await waitFor(async () => {
      const card = (await loadStoredProject(home)).cards.find((c) => c.id === salamander.id);
      const rules = card?.properties.find((p) => p.name === "Rules");
      stored = rules?.type === "text" ? rules.value : undefined;
      return stored === expected ? true : undefined;
    }).catch(() => {
      throw new Error(`the project stores ${JSON.stringify(stored)}, not ${JSON.stringify(expected)}`);
    });
  });
});
