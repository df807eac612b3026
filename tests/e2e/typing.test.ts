// Typing at a person's pace into every text input of the editors, in the real
// window: real key events 50 ms apart, spaces, and a caret moved into the text
// with Home and the arrow keys. What the project database holds afterwards,
// read with sqlite3 from the project file, must be exactly what was typed.
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type AppSession, countOf } from "./support/app";
import { pageOf } from "./support/page";

let app: AppSession;
const PROJECT = "Typing";
const KEY_GAP_MS = 50;

const databaseFile = () => join(app.home.appData, "user-projects", PROJECT, `${PROJECT}.db`);

// One value from the project file; undefined while there is no such row.
function stored(sql: string): string | undefined {
  const out = spawnSync("sqlite3", ["-json", databaseFile(), sql], { encoding: "utf8" });
  if (out.status !== 0) throw new Error(`sqlite3 failed: ${out.stderr}`);
  if (out.stdout.trim() === "") return undefined;
  const rows = JSON.parse(out.stdout) as Record<string, unknown>[];
  const value = rows[0] === undefined ? undefined : Object.values(rows[0])[0];
  return value === undefined || value === null ? undefined : String(value);
}

const quoted = (text: string) => `'${text.replaceAll("'", "''")}'`;

async function waitForHash(hash: string): Promise<void> {
  await waitFor(async () => ((await app.run<string>("done(location.hash)")) === hash ? true : undefined), 30_000);
}

async function control(text: string): Promise<WebElement> {
  const literal = JSON.stringify(text);
  return app.driver.wait(
    until.elementLocated(
      By.xpath(
        `//*[(self::a or self::button or @role="menuitem") and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
      ),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
}

async function click(text: string): Promise<void> {
  const element = await control(text);
  await app.driver.wait(until.elementIsVisible(element), 30_000);
  await element.click();
}

async function visible(css: string): Promise<WebElement> {
  const element = await app.driver.wait(until.elementLocated(By.css(css)), 30_000, `no ${css}`);
  await app.driver.wait(until.elementIsVisible(element), 30_000, `${css} stays hidden`);
  return element;
}

// Dialogs fade out; until they are gone their overlay takes the clicks.
async function noDialog(): Promise<void> {
  await app.driver.wait(
    async () => (await countOf(app, '[data-slot="dialog-content"]')) === 0,
    30_000,
    "a dialog stays open",
  );
}

// A menu closing still covers the page.
async function noMenu(): Promise<void> {
  await app.driver.wait(async () => (await countOf(app, '[role="menu"]')) === 0, 30_000, "a menu stays open");
}

const HOME = Key.HOME;
const END = Key.END;
const LEFT = Key.ARROW_LEFT;
const RIGHT = Key.ARROW_RIGHT;
const ENTER = Key.ENTER;
const SELECT_ALL = "select-all";
type Stroke = string;

// Each key is pressed and released on its own, KEY_GAP_MS after the last.
async function typeInto(element: WebElement, strokes: Stroke[]): Promise<void> {
  await element.click();
  let actions = app.driver.actions({ async: true });
  for (const stroke of strokes) {
    if (stroke === SELECT_ALL) {
      actions = actions.keyDown(Key.CONTROL).keyDown("a").keyUp("a").keyUp(Key.CONTROL).pause(KEY_GAP_MS);
      continue;
    }
    for (const key of [...stroke]) {
      actions = actions.keyDown(key).keyUp(key).pause(KEY_GAP_MS);
    }
  }
  await actions.perform();
}

const shown = (element: WebElement) => element.getAttribute("value");

interface Row {
  input: string;
  /** Brings the input onto the screen and gives it. */
  open: () => Promise<WebElement>;
  keys: Stroke[];
  /** What the input shows once typed. */
  shows: string;
  /** The query of the stored value (none: nothing is stored yet), and what it must be when not what is shown. */
  query: string | (() => string);
  stores?: string;
}

// The element of the layout editor made by "Create", and its text.
let textElementId = "";

const rows: Row[] = [
  {
    input: "category name (a space at the end is refused)",
    open: async () => {
      await selectCategory("Main Category");
      return visible("input#category-name");
    },
    keys: [END, "s Wild One", HOME, RIGHT, RIGHT, RIGHT, RIGHT, "ly"],
    shows: "Mainly CategorysWildOne",
    query: "SELECT name FROM Categories WHERE id = 'main-category'",
  },
  {
    input: "field name",
    open: () => visible('input[aria-label="Field Name"]'),
    keys: [END, " of the card", HOME, "the "],
    shows: "the name of the card",
    query: "SELECT name FROM Fields WHERE categoryId = 'main-category' ORDER BY id LIMIT 1",
  },
  {
    input: "new field's name",
    open: async () => {
      await click("Create Field");
      await click("Choice Field");
      return visible('[data-slot="dialog-content"] input[placeholder="Field Name"]');
    },
    keys: ["Kind", HOME, "Card ", END, ENTER],
    // Enter closes the dialog, and the input with it: only what is stored is there to see.
    shows: "",
    query: "SELECT name FROM Fields WHERE categoryId = 'main-category' AND type = 'choice'",
    stores: "Card Kind",
  },
  {
    input: "choice option",
    open: async () => {
      await noDialog();
      await (await visible('button[aria-label="Add choice option"]')).click();
      return visible('input[placeholder="Enter option name"]');
    },
    keys: ["Ball", LEFT, LEFT, LEFT, LEFT, "Fire ", END, ENTER],
    shows: "",
    query:
      "SELECT json_extract(choices, '$.\"Card Kind\".\"Fire Ball\"') IS NOT NULL FROM Categories WHERE id = 'main-category'",
    stores: "1",
  },
  {
    input: "new category's name",
    open: async () => {
      await click("Exit");
      await noDialog();
      await click("Create Category");
      return visible('[data-slot="dialog-content"] input[placeholder="Category Name"]');
    },
    keys: ["Sea Monster", HOME, "Deep ", ENTER],
    shows: "",
    query: "SELECT name FROM Categories WHERE name LIKE '%Monster%'",
    stores: "Deep Sea Monster",
  },
  {
    input: "layout description",
    open: async () => {
      await noDialog();
      await click("Layout Editor");
      await waitForHash("#/layout");
      return visible("textarea#layout-description");
    },
    keys: ["Front of a card", HOME, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, " side", END, " here"],
    shows: "Front side of a card here",
    query: "SELECT description FROM Layouts WHERE id = 'main-layout'",
  },
  {
    input: "layout width",
    open: () => visible("input#layout-width"),
    keys: [SELECT_ALL, "75", HOME, "6", END, "0"],
    shows: "6750",
    query: "SELECT width FROM Layouts WHERE id = 'main-layout'",
  },
  {
    input: "element's static value",
    open: async () => {
      await click("Create");
      await click("Text Element");
      await noDialog();
      const input = await visible('[data-slot="element-editor"] input[aria-label="Static Value"]');
      textElementId =
        stored(
          "SELECT elementId FROM Elements WHERE layoutId = 'main-layout' AND static = 1 AND staticValue = 'NewTextElement'",
        ) ?? "";
      expect(textElementId).not.toBe("");
      return input;
    },
    keys: [END, " with spaces", HOME, "A ", RIGHT, RIGHT, RIGHT, " "],
    shows: "A New TextElement with spaces",
    query: "SELECT staticValue FROM Elements WHERE layoutId = 'main-layout' AND static = 1",
  },
  {
    input: "font colour",
    open: () => visible('input[aria-label="Font Color"]'),
    keys: [SELECT_ALL, "#1234", HOME, RIGHT, "ab"],
    shows: "#ab1234",
    query: "SELECT fontColor FROM Elements WHERE layoutId = 'main-layout' AND static = 1",
  },
  {
    input: "font size",
    open: () => visible('input[aria-label="Font Size"]'),
    keys: [SELECT_ALL, "24", HOME, "1"],
    shows: "124",
    query: "SELECT fontSize FROM Elements WHERE layoutId = 'main-layout' AND static = 1",
  },
  {
    input: "element position",
    open: () => visible('[data-slot="element-editor"] input[aria-label="X"]'),
    keys: [SELECT_ALL, "30", HOME, "1"],
    shows: "130",
    query: "SELECT x FROM Elements WHERE layoutId = 'main-layout' AND static = 1",
  },
  {
    input: "element's value for a choice option",
    open: async () => {
      await click("Static");
      await click("Field Based");
      await noMenu();
      // Switched to field based, the element names no field yet.
      await click("Choose Field");
      await click("Card Kind");
      await noMenu();
      return visible('[data-slot="element-editor"] input[aria-label="Fire Ball"]');
    },
    keys: ["Hot Stuff", HOME, RIGHT, RIGHT, RIGHT, " and hotter"],
    shows: "Hot and hotter Stuff",
    query: () =>
      `SELECT json_extract(choices, '$."Card Kind"."Fire Ball".' || ${quoted(JSON.stringify(textElementId))}) FROM Categories WHERE id = 'main-category'`,
  },
  {
    input: "new card's name",
    open: async () => {
      await click("Create Card");
      await waitForHash("#/CardViewer");
      return visible('[data-slot="card-edit-form"] input[aria-label="Internal ID"]');
    },
    keys: ["Dragon", HOME, "Red ", END, " One"],
    shows: "Red Dragon One",
    query: "",
  },
  {
    input: "new card's description",
    open: () => visible('[data-slot="card-edit-form"] input[aria-label="Description"]'),
    keys: ["flies high", HOME, "It "],
    shows: "It flies high",
    query: "",
  },
  {
    input: "card's name",
    open: async () => {
      await click("Submit New Card");
      await waitFor(
        () => stored("SELECT id FROM Cards WHERE name = 'Red Dragon One' AND description = 'It flies high'"),
        30_000,
      );
      const face = await visible('[data-slot="card-tile"] [data-slot="card-front"] img');
      await face.click();
      await app.driver.wait(
        until.elementLocated(By.xpath('//*[@data-slot="card-edit-form"]/h2[normalize-space(.)="Red Dragon One"]')),
        30_000,
      );
      return visible('[data-slot="card-edit-form"] input[aria-label="Internal ID"]');
    },
    keys: [END, LEFT, LEFT, LEFT, LEFT, " Big", END, " Two"],
    shows: "Red Dragon Big One Two",
    query: "SELECT name FROM Cards",
  },
  {
    input: "card's description",
    open: () => visible('[data-slot="card-edit-form"] input[aria-label="Description"]'),
    keys: [HOME, "Now ", END, " and low"],
    shows: "Now It flies high and low",
    query: "SELECT description FROM Cards",
  },
  {
    input: "card's text value",
    open: () => visible('[data-slot="card-edit-form"] input[aria-label="the name of the card"]'),
    keys: ["Ember Wing", HOME, "The ", END, " Rises"],
    shows: "The Ember Wing Rises",
    query: "SELECT textValue FROM FieldValues WHERE name = 'the name of the card'",
  },
  {
    input: "card text in the text editor",
    open: async () => {
      await (await visible('button[aria-label="Edit the name of the card text"]')).click();
      const area = await visible('textarea[aria-label="Card text"]');
      // The sheet slides in; until it has come to rest its text area takes no click.
      await pageOf(app).settle();
      return area;
    },
    keys: [END, " at dawn", HOME, RIGHT, RIGHT, RIGHT, " Red"],
    shows: "The Red Ember Wing Rises at dawn",
    query: "SELECT textValue FROM FieldValues WHERE name = 'the name of the card'",
  },
];

async function selectCategory(name: string): Promise<void> {
  const node = await app.driver.wait(
    until.elementLocated(
      By.xpath(`//*[@data-testid="category-node"][.//*[normalize-space(text())=${JSON.stringify(name)}]]`),
    ),
    30_000,
  );
  await app.run("args[0].dispatchEvent(new MouseEvent('click', { bubbles: true })); done()", node);
}

beforeAll(async () => {
  app = await startApp();
  await waitForHash("#/mainpage");
  await click("New Project");
  const input = await visible('input[placeholder="project_name"]');
  await input.sendKeys(PROJECT);
  await click("Create");
  await waitForHash("#/CategoryViewer");
  await waitFor(() => stored("SELECT name FROM Categories WHERE id = 'main-category'"), 30_000);
});

afterAll(async () => {
  await app?.stop();
});

describe("typing at a person's pace", () => {
  it.each(rows.map((row) => [row.input, row] as const))("%s keeps every key where it was typed", async (_name, row) => {
    const input = await row.open();
    await typeInto(input, row.keys);
    if (row.shows !== "") {
      await app.driver
        .wait(async () => (await shown(input)) === row.shows, 60_000)
        .catch(async () => {
          throw new Error(`the input shows ${JSON.stringify(await shown(input))}, not ${JSON.stringify(row.shows)}`);
        });
    }
    const query = typeof row.query === "function" ? row.query() : row.query;
    if (query === "") return;
    const expected = row.stores ?? row.shows;
    let last: string | undefined;
    await waitFor(() => ((last = stored(query)) === expected ? true : undefined), 60_000).catch(() => {
      throw new Error(`the project stores ${JSON.stringify(last)}, not ${JSON.stringify(expected)}`);
    });
  });
});
