// A person who uses the keyboard alone, or a screen reader, in the real
// window: a new project is built and every existing item chosen again without
// a single mouse event, each page and state is checked with axe in the dark and
// the light theme, and focus comes back to whatever opened a dialog.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactsDir, startApp, waitFor, type AppSession } from "./support/app";
import { axeViolations, type Violation } from "./support/axe";
import { input, keyboardOf, named, type Focused } from "./support/keyboard";
import { pageOf } from "./support/page";

let app: AppSession;

const keyboard = () => keyboardOf(app);
const focused = () => keyboard().focused();
const keys = (...sequence: string[]) => keyboard().keys(...sequence);
const type = (text: string) => keyboard().type(text);
const tabTo = (what: string, wanted: (f: Focused) => boolean) => keyboard().tabTo(what, wanted);

const nodeByArrows = (name: string) => keyboard().treeNode(name);

const choose = (what: string, wanted: (f: Focused) => boolean, key?: string) => keyboard().choose(what, wanted, key);

// Focus comes back once an overlay's focus trap has let go, a moment after it is gone.
async function focusReturnsTo(what: string, wanted: (f: Focused) => boolean): Promise<void> {
  await waitFor(async () => (wanted(await focused()) ? true : undefined), 60_000).catch(async () => {
    throw new Error(`focus is on ${JSON.stringify(await focused())}, not on ${what}`);
  });
}

const hash = () => app.run<string>("done(location.hash)");

async function waitForHash(expected: string): Promise<void> {
  await waitFor(async () => ((await hash()).toLowerCase() === expected.toLowerCase() ? true : undefined), 30_000).catch(
    async () => {
      throw new Error(`never reached ${expected}: at ${await hash()}`);
    },
  );
}

const shows = (text: string) =>
  waitFor(
    async () =>
      (await app.run<boolean>("done(document.body.textContent.includes(args[0]))", text)) ? true : undefined,
    30_000,
  ).catch(() => {
    throw new Error(`the page never showed ${JSON.stringify(text)}`);
  });

// The same state as the other theme shows it, without reloading the page and
// losing the state; the provider's own class is put back afterwards.
// The engine does not always recompute inherited colours after a change of the
// root's class alone, so the body is taken out of the layout and put back.
const switchTheme = (from: string, to: string) =>
  app.run(`document.documentElement.classList.replace(${JSON.stringify(from)}, ${JSON.stringify(to)});
    document.body.style.display = "none"; void document.body.offsetHeight; document.body.style.display = "";
    await new Promise((frame) => requestAnimationFrame(() => requestAnimationFrame(frame))); done();`);

async function inBothThemes(check: () => Promise<void>): Promise<void> {
  await check();
  await switchTheme("dark", "light");
  try {
    await check();
  } finally {
    await switchTheme("light", "dark");
  }
}

const findings: Record<string, Violation[]> = {};

// Records what axe finds in the state at hand in both themes; the test at the end fails on any.
async function audit(state: string): Promise<void> {
  // Overlays zoom and fade in; measure them as they stay, not half drawn. On a
  // busy machine an animation may not have started yet, so the state must hold
  // still over several frames.
  let still = 0;
  await waitFor(async () => {
    const settled = await app.run<boolean>(`await new Promise((frame) => requestAnimationFrame(frame));
      done(document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity) &&
        [...document.querySelectorAll("[data-slot$=-content][data-state=open], [data-slot$=-overlay][data-state=open]")]
          .every((el) => getComputedStyle(el).opacity === "1"));`);
    still = settled ? still + 1 : 0;
    return still >= 3 ? true : undefined;
  });
  let theme = "dark";
  await inBothThemes(async () => {
    const found = await axeViolations(app);
    if (found.length > 0) {
      findings[`${state} (${theme})`] = found;
      await app.screenshot(`axe-${state.replace(/\W+/g, "-")}-${theme}`);
    }
    theme = "light";
  });
}

const landmarks = () =>
  app.run<{ main: number; h1: number }>(`done({
    main: document.querySelectorAll("main, [role=main]").length,
    h1: [...document.querySelectorAll("h1, [role=heading][aria-level='1']")].filter((h) => h.closest("[aria-hidden=true]") === null).length,
  })`);

beforeAll(async () => {
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
});

describe("by keyboard alone", () => {
  it("builds a project and chooses every existing item again", async () => {
    await waitForHash("#/mainpage");
    await audit("start page");
    await choose("New Project", named("New Project"));
    await waitForHash("#/Newproject");
    await tabTo("the project name", input("project_name"));
    await type("Keyboard Deck");
    await choose("Create", named("Create"));
    await waitForHash("#/CategoryViewer");
    await shows("Main Category");

    // A category: created from its dialog, then chosen in the tree.
    await choose("Create Category", named("Create Category"));
    await shows("Create a new category");
    await audit("create category dialog");
    await tabTo("the new category's name", (f) => f.tag === "input");
    await type("Monsters");
    await choose("Add Category", named("Add Category"));
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll("[data-slot=dialog-content]").length)`)) === 0
        ? true
        : undefined,
    );
    await focusReturnsTo("Create Category", named("Create Category"));

    // The new category is the selected one, the tree's one Tab stop.
    const node = await choose("the Monsters node", (f) => f.role === "treeitem" && f.label === "Monsters");
    expect(node.ring).toBe(true);
    await waitFor(async () =>
      (await app.run<string>(`done(document.getElementById("category-name")?.value ?? "")`)) === "Monsters"
        ? true
        : undefined,
    );
    await audit("category selected");

    // A field of the chosen category.
    await choose("Create Field", named("Create Field"));
    await tabTo("the field's name", input("Field Name"));
    await type("Power");
    await keys(Key.ENTER);
    await waitFor(async () =>
      (
        await app.run<string[]>(
          `done([...document.querySelectorAll('input[aria-label="Field Name"]')].map((i) => i.value))`,
        )
      ).includes("Power")
        ? true
        : undefined,
    );
    await keys(Key.ESCAPE);

    // Back to the first category through its node, reached in the tree by its arrow keys.
    await nodeByArrows("Main Category");
    await keys(" ");
    await waitFor(async () =>
      (await app.run<string>(`done(document.getElementById("category-name")?.value ?? "")`)) === "MainCategory" ||
      (await app.run<string>(`done(document.getElementById("category-name")?.value ?? "")`)) === "Main Category"
        ? true
        : undefined,
    );

    // A layout element.
    await choose("the Layout Editor entry", named("Layout Editor"));
    await waitForHash("#/layout");
    await choose("Create", named("Create"));
    await shows("Create new element");
    await audit("create element dialog");
    await choose("a text element", (f) => f.tag === "button" && f.text === "Text Element");
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll("[data-slot=dialog-content]").length)`)) === 0
        ? true
        : undefined,
    );
    await focusReturnsTo("Create", named("Create"));
    const elements = () =>
      app.run<string[]>(
        `done([...document.querySelectorAll("[data-slot=element-list] button")].map((b) => b.textContent.trim()))`,
      );
    await waitFor(async () => ((await elements()).length === 2 ? true : undefined));
    const second = (await elements())[1]!;
    const element = await choose("an existing element", (f) => f.tag === "button" && f.text === second);
    expect(element.ring).toBe(true);
    await shows("Delete This Element");
    await audit("element selected");

    // A card, then the card again from its tile.
    await choose("the Create Card entry", named("Create Card"));
    await waitForHash("#/CardViewer");
    await choose("Create Card", (f) => f.tag === "button" && f.text === "Create Card" && f.role === "");
    await tabTo("the card's name", input("Card Name"));
    await type("Goblin King");
    await choose("Submit New Card", named("Submit New Card"));
    const tile = await choose("the Goblin King tile", (f) => f.role === "button" && f.label === "Goblin King");
    expect(tile.ring).toBe(true);
    await audit("card selected");
    // Its flip button is seen as soon as it can be focused.
    await keys(Key.TAB);
    const flip = await focused();
    expect(flip.label).toBe("Flip card Goblin King");
    expect(await app.run<string>(`done(getComputedStyle(document.activeElement).opacity)`)).toBe("1");

    // The text editor opens from the form and gives the focus back when it closes.
    await choose("the name's text editor", (f) => f.label === "Edit name text");
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll("[data-slot=sheet-content]").length)`)) > 0
        ? true
        : undefined,
    );
    await audit("text editor open");
    await keys(Key.ESCAPE);
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll("[data-slot=sheet-content]").length)`)) === 0
        ? true
        : undefined,
    );
    await focusReturnsTo("the editor's button", (f) => f.label === "Edit name text");

    // A card on the table: drawn from the deck and turned over.
    await choose("the Card Table entry", named("Card Table"));
    await waitForHash("#/cardtable");
    await choose("the deck", (f) => f.label === "Deck");
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll("[data-testid=table-card]").length)`)) === 1
        ? true
        : undefined,
    );
    // The drawn card flies from the deck to its place before it takes a key.
    await pageOf(app).settle();
    const face = () => app.run<string>(`done(document.querySelector("[data-testid=table-card]").dataset.face)`);
    const before = await face();
    const card = await choose("the drawn card", (f) => f.role === "button" && f.label === "Goblin King");
    expect(card.ring).toBe(true);
    await waitFor(async () => ((await face()) !== before ? true : undefined)).catch(() => {
      throw new Error(`Enter left the drawn card on its ${before}`);
    });
    await audit("card table");
    await app.screenshot("keyboard-journey-table");
  });
});

describe("dialogs give the focus back", () => {
  const overlays = () =>
    app.run<number>(
      `done(document.querySelectorAll("[data-slot=dialog-content], [data-slot=sheet-content], [data-slot=alert-dialog-content]").length)`,
    );

  interface Row {
    dialog: string;
    route: string;
    // Puts the page in the state in which the opener is shown.
    before?: () => Promise<unknown>;
    opener: (f: Focused) => boolean;
    // The button inside the dialog that closes it, besides Escape.
    button: string;
  }
  const chooseTile = () => choose("the Goblin King tile", (f) => f.role === "button" && f.label === "Goblin King");
  const chooseCategory = async () => {
    await nodeByArrows("Monsters");
    await keys(Key.ENTER);
  };
  const rows: Row[] = [
    { dialog: "rename project", route: "#/categoryviewer", opener: (f) => f.text === "Keyboard Deck", button: "Close" },
    { dialog: "create category", route: "#/categoryviewer", opener: named("Create Category"), button: "Close" },
    {
      dialog: "add child",
      route: "#/categoryviewer",
      before: chooseCategory,
      opener: named("Add Child"),
      button: "Close",
    },
    {
      dialog: "create field",
      route: "#/categoryviewer",
      before: chooseCategory,
      opener: named("Create Field"),
      button: "Close",
    },
    { dialog: "create element", route: "#/layout", opener: named("Create"), button: "Close" },
    {
      dialog: "text editor",
      route: "#/CardViewer",
      before: chooseTile,
      opener: (f) => f.label === "Edit name text",
      button: "Close",
    },
    { dialog: "table background", route: "#/cardtable", opener: named("Change table background"), button: "Close" },
    { dialog: "print preview", route: "#/printpage", opener: named("Print Preview"), button: "Close" },
  ];

  describe.each(rows)("$dialog", ({ route, before, opener, button }) => {
    it.each(["Escape", button])("closed by %s", async (closer) => {
      await app.run(`location.hash = ${JSON.stringify(route)}; done()`);
      await waitForHash(route);
      await pageOf(app).settle();
      await before?.();
      await choose("the opener", opener);
      await waitFor(async () => ((await overlays()) > 0 ? true : undefined));
      if (closer === "Escape") await keys(Key.ESCAPE);
      else await choose(`the dialog's ${closer} button`, named(closer));
      await waitFor(async () => ((await overlays()) === 0 ? true : undefined));
      await focusReturnsTo("the control that opened it", opener);
      expect((await focused()).ring || (await focused()).tag === "button").toBe(true);
    });
  });
});

describe("every page, in both themes", () => {
  const routes = [
    "#/mainpage",
    "#/newproject",
    "#/OpenProject",
    "#/categoryviewer",
    "#/CardViewer",
    "#/layout",
    "#/printpage",
    "#/settings",
    "#/help",
    "#/cardtable",
    "#/account",
    "#/ImportProject",
    "#/tests",
    "#/imagegen",
  ];

  it.each(routes)("%s has one main landmark, one top heading and nothing axe calls serious", async (route) => {
    await app.run(`location.hash = ${JSON.stringify(route)}; done()`);
    await waitForHash(route);
    await waitFor(async () =>
      (await app.run<number>(`done(document.getElementById("root").childElementCount)`)) > 0 ? true : undefined,
    );
    // Its views faded in and its renders drawn: axe measures colours as they are shown.
    await pageOf(app).settle(300);
    expect(await landmarks()).toEqual({ main: 1, h1: 1 });
    await audit(route);
  });

  it("leaves no serious or critical violation in any state", () => {
    mkdirSync(artifactsDir, { recursive: true });
    writeFileSync(join(artifactsDir, "axe-findings.json"), JSON.stringify(findings, null, 1));
    expect(findings).toEqual({});
  });
});
