// A person at the keyboard, and one who listens to a screen reader, in the
// real window with the Bestiary project: every colour is a Tab stop that
// takes a colour typed a key at a time; the print page's buttons say which
// card they count and the count is a value that is heard; a refused form is
// heard at each attempt and takes the focus to what it refused; the warning
// on a field that no layout shows is reached by Tab; the card being edited is
// the current one; and the focus ring, pictured in the dark and a light theme.
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ProjectData } from "../../ui/storage/types";
import { makeHome, screenshotWindow, startApp, waitFor, type AppSession, type Home } from "./support/app";
import {
  editStoredProject,
  fixtureCards,
  loadStoredProject,
  openFixtureProject,
  writeFixtureProject,
} from "./support/fixture";
import { alertsHeard, input, keyboardOf, listenForAlerts, named, type Focused } from "./support/keyboard";
import { pageOf, type Page } from "./support/page";

let home: Home;
let app: AppSession;
let page: Page;
let keyboard: ReturnType<typeof keyboardOf>;

const [salamander, otter] = fixtureCards;
const TINT = "#112233ff";

// A colour field on the creatures, which no layout shows, and the Salamander's colour in it.
const withTint = (data: ProjectData): ProjectData => ({
  ...data,
  categories: data.categories.map((c) =>
    c.id === "cat-creature"
      ? { ...c, fields: [...c.fields, { fieldName: "Tint", type: "color", description: "Its tint" }] }
      : c,
  ),
  cards: data.cards.map((card) =>
    card.id === salamander!.id
      ? { ...card, properties: [...card.properties, { name: "Tint", type: "color", rgbaHex: TINT }] }
      : card,
  ),
});

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home);
  await editStoredProject(home, withTint);
  app = await startApp({ home });
  page = pageOf(app);
  keyboard = keyboardOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  await app?.stop();
});

const focused = () => keyboard.focused();
const keys = (...sequence: string[]) => keyboard.keys(...sequence);
const type = (text: string) => keyboard.type(text);
const tabTo = (what: string, wanted: (f: Focused) => boolean) => keyboard.tabTo(what, wanted);
const choose = (what: string, wanted: (f: Focused) => boolean) => keyboard.choose(what, wanted);

const chooseTile = async (name: string) => {
  await choose(`the ${name} tile`, (f) => f.role === "button" && f.label === name);
  await waitFor(async () =>
    (await app.run<string>(`done(document.querySelector('[aria-label="Internal ID"]')?.value ?? "")`)) === name
      ? true
      : undefined,
  );
};

// The value of the colour picker beside the focused text.
const pickerBeside = () =>
  app.run<string>(
    `done(document.activeElement.closest('[data-slot="color-field"]').querySelector('input[type="color"]').value)`,
  );

async function storedSoon<T>(read: (data: ProjectData) => T, expected: T): Promise<T> {
  let stored = read(await loadStoredProject(home));
  await waitFor(async () => {
    stored = read(await loadStoredProject(home));
    return JSON.stringify(stored) === JSON.stringify(expected) ? true : undefined;
  }, 30_000).catch(() => undefined);
  return stored;
}

describe("every colour by the keyboard", () => {
  interface Row {
    what: string;
    route: string;
    // Puts the page in the state that shows the colour.
    before?: () => Promise<unknown>;
    label: string;
    typed: string;
    stored: (data: ProjectData) => unknown;
    expected: unknown;
  }
  const rows: Row[] = [
    {
      what: "a layout's background",
      route: "/layout",
      label: "Background Color text",
      typed: "#123456",
      stored: (data) => data.layouts.find((l) => l.id === "layout-creature-front")?.bgColor,
      expected: "#123456",
    },
    {
      what: "a colour element's colour for a choice",
      route: "/layout",
      before: () => choose("the colour band element", (f) => f.tag === "button" && f.text === "Color - Element"),
      label: "Fire text",
      typed: "#00ff00",
      stored: (data) => data.categories.find((c) => c.id === "cat-creature")?.choices?.Element?.Fire?.["el-band"],
      expected: "#00ff00",
    },
    {
      // Six digits keep the colour's alpha, as a pick does.
      what: "a card's colour",
      route: "/CardViewer",
      before: () => chooseTile(salamander!.name),
      label: "Tint text",
      typed: "#abcdef",
      stored: (data) => {
        const tint = data.cards.find((c) => c.id === salamander!.id)?.properties.find((p) => p.name === "Tint");
        return tint?.type === "color" ? tint.rgbaHex : undefined;
      },
      expected: "#abcdefff",
    },
  ];

  it.each(rows)("$what: reached by Tab, typed a key at a time, and stored", async (row) => {
    await page.open(row.route);
    await row.before?.();
    const reached = await tabTo(row.label, named(row.label));
    expect(reached.ring).toBe(true);
    await keyboard.selectAll();
    // Half-way the text is kept as typed, marked as no colour yet.
    await type(row.typed.slice(0, 4));
    expect(await focused()).toMatchObject({ value: row.typed.slice(0, 4), invalid: "true" });
    await type(row.typed.slice(4));
    expect(await focused()).toMatchObject({ value: row.typed, invalid: "" });
    expect(await pickerBeside()).toBe(row.typed.slice(0, 7));
    await keys(Key.TAB);
    expect(await storedSoon(row.stored, row.expected)).toEqual(row.expected);
    await page.expectHealthy(row.what);
  });

  it("the text editor's colour: reached by Tab, typed, and put in the text by its Color button", async () => {
    await page.open("/CardViewer");
    await chooseTile(otter!.name);
    await choose("the rules' text editor", named("Edit Rules text"));
    const area = await page.element('[aria-label="Card text"]');
    await waitFor(async () => ((await area.getAttribute("value")) === "{b}Swims{b} fast." ? true : undefined));
    await tabTo("the text colour", named("Text color text"));
    await keyboard.selectAll();
    await type("#ff8800");
    expect(await pickerBeside()).toBe("#ff8800");
    // The Color button stands before it.
    await keyboard.tabTo("the Color button", named("Color"), { back: true });
    await keys(Key.ENTER);
    await waitFor(async () => ((await area.getAttribute("value"))?.includes("{#ff8800}") ? true : undefined)).catch(
      async () => {
        throw new Error(`the text is ${JSON.stringify(await area.getAttribute("value"))}`);
      },
    );
    const rules = (data: ProjectData) => {
      const property = data.cards.find((c) => c.id === otter!.id)?.properties.find((p) => p.name === "Rules");
      return property?.type === "text" && property.value?.includes("{#ff8800}");
    };
    expect(await storedSoon(rules, true)).toBe(true);
    await keys(Key.ESCAPE);
    await page.expectHealthy("text editor");
  });
});

describe("the print page's quantities", () => {
  const quantityOf = (name: string) =>
    app.run<{ text: string; live: string | null } | null>(
      `const output = [...document.querySelectorAll("output")].find((o) => o.textContent.startsWith("Quantity of " + args[0] + ":"));
       done(output ? { text: output.textContent, live: output.getAttribute("aria-live") } : null)`,
      name,
    );

  it("names the card each button acts on, and the count is a live value the keys change", async () => {
    await page.open("/printpage");
    const name = otter!.name;
    expect(await quantityOf(name)).toEqual({ text: `Quantity of ${name}: 0`, live: "polite" });
    await tabTo(`the ${name} flip button`, named(`Flip card ${name}`));
    await choose(`more ${name}`, named(`Increase quantity of ${name}`));
    await keys(Key.ENTER);
    await waitFor(async () => ((await quantityOf(name))?.text === `Quantity of ${name}: 2` ? true : undefined));
    await choose(`fewer ${name}`, named(`Decrease quantity of ${name}`));
    await waitFor(async () => ((await quantityOf(name))?.text === `Quantity of ${name}: 1` ? true : undefined));
    // The other cards' counts stay.
    expect((await quantityOf(salamander!.name))?.text).toBe(`Quantity of ${salamander!.name}: 0`);
    await page.expectHealthy("print page");
  });
});

describe("a refused form is heard, at each attempt, and the focus goes to what it refused", () => {
  interface Row {
    form: string;
    route: string;
    before?: () => Promise<unknown>;
    field: (f: Focused) => boolean;
    // Typed into the field before the attempt, at a person's pace.
    typed: string;
    submit: string;
    message: string;
    after?: () => Promise<unknown>;
  }
  const dialogClosed = async () => {
    await keys(Key.ESCAPE);
    await waitFor(async () =>
      (await app.run<number>(`done(document.querySelectorAll('[data-slot="dialog-content"]').length)`)) === 0
        ? true
        : undefined,
    );
  };
  const rows: Row[] = [
    {
      form: "a new project's name",
      route: "/newproject",
      field: input("project_name"),
      typed: "abc",
      submit: "Create",
      message: "Project name must be longer then 3 characters",
    },
    {
      form: "a new card without a name",
      route: "/CardViewer",
      before: () => choose("Create Card", (f) => f.tag === "button" && f.text === "Create Card" && f.role === ""),
      field: input("Card Name"),
      typed: "",
      submit: "Submit New Card",
      message: "Name cannot be empty",
    },
    {
      form: "a new category without a name",
      route: "/categoryviewer",
      before: () => choose("Create Category", named("Create Category")),
      field: input("Category Name"),
      typed: "",
      submit: "Add Category",
      message: "Invalid category name or ID, please try again!",
      after: dialogClosed,
    },
    {
      form: "a share code",
      route: "/ImportProject",
      field: input("Share code"),
      typed: "not a code",
      submit: "Import",
      message: "Invalid Share Code",
    },
  ];

  it.each(rows)("$form", async (row) => {
    await page.open(row.route);
    await row.before?.();
    await tabTo("the field", row.field);
    await type(row.typed);
    await listenForAlerts(app);
    for (const attempt of [1, 2]) {
      await choose(row.submit, named(row.submit));
      await waitFor(async () =>
        (await alertsHeard(app)).filter((text) => text === row.message).length === attempt ? true : undefined,
      ).catch(async () => {
        throw new Error(`attempt ${attempt}: the alerts heard were ${JSON.stringify(await alertsHeard(app))}`);
      });
      await waitFor(async () => (row.field(await focused()) ? true : undefined)).catch(async () => {
        throw new Error(`attempt ${attempt}: the focus is on ${JSON.stringify(await focused())}`);
      });
      // Its description says why, beside what it says anyway.
      expect(await focused()).toMatchObject({ invalid: "true", description: expect.stringContaining(row.message) });
    }
    // Every alert was heard with its words: none was put up empty.
    expect(await alertsHeard(app)).toEqual([row.message, row.message]);
    await row.after?.();
    await page.expectHealthy(row.form);
  });
});

describe("the category editor", () => {
  const NOT_IN_LAYOUT = "Warning: This field is not in the layout.";

  it("the warning on a field no layout shows is a Tab stop that shows its tip, and it describes the field", async () => {
    await page.open("/categoryviewer");
    await keyboard.treeNode("Creature");
    await keys(Key.ENTER);
    await waitFor(async () =>
      (await app.run<string>(`done(document.getElementById("category-name")?.value ?? "")`)) === "Creature"
        ? true
        : undefined,
    );
    const field = await tabTo("the Tint field's name", (f) => f.label === "Field Name" && f.value === "Tint");
    expect(field.description).toBe(NOT_IN_LAYOUT);
    // Only that field's name: the others are in the layout.
    const warned = await app.run<string[]>(
      `done([...document.querySelectorAll('input[aria-label="Field Name"][aria-describedby]')].map((i) => i.value))`,
    );
    expect(warned).toEqual(["Tint"]);
    await keys(Key.TAB);
    const warning = await focused();
    expect(warning).toMatchObject({ tag: "button", label: NOT_IN_LAYOUT, ring: true });
    const tip = await waitFor(() =>
      app
        .run<string | null>(`done(document.querySelector('[role="tooltip"]')?.textContent ?? null)`)
        .then((text) => text ?? undefined),
    );
    expect(tip).toBe(NOT_IN_LAYOUT);
    await app.screenshot("not-in-layout-warning-by-keyboard");
    await page.expectHealthy("category editor");
  });
});

describe("the card being edited", () => {
  const current = () =>
    app.run<string[]>(
      `done([...document.querySelectorAll('[aria-current="true"]')].map((e) => e.getAttribute("aria-label") ?? e.textContent.trim()))`,
    );

  it("is the current one of the tiles, and only it", async () => {
    await page.open("/CardViewer");
    await chooseTile(otter!.name);
    await waitFor(async () => ((await current()).length === 1 ? true : undefined));
    expect(await current()).toEqual([otter!.name]);
    await chooseTile(salamander!.name);
    await waitFor(async () => ((await current())[0] === salamander!.name ? true : undefined));
    expect(await current()).toEqual([salamander!.name]);
  });
});

describe("the focus ring in the real window", () => {
  // As a person chooses a theme: the settings page's list, by its keys.
  async function chooseTheme(label: string, theme: string): Promise<void> {
    await page.open("/settings");
    await choose("the theme list", (f) => f.id === "theme-select");
    await page.settle();
    await type(label);
    await keys(Key.ENTER);
    await waitFor(async () =>
      (await app.run<boolean>(`done(document.documentElement.classList.contains(args[0]))`, theme)) ? true : undefined,
    );
    await page.settle();
  }

  const ring = () =>
    app.run<{ outline: string; shadow: string }>(
      `const style = getComputedStyle(document.activeElement);
       done({ outline: style.outlineStyle + " " + style.outlineWidth, shadow: style.boxShadow });`,
    );

  it.each([
    ["Dark", "dark"],
    ["Light", "light"],
  ])("on the start page and the help centre's breadcrumb, in the %s theme", async (label, theme) => {
    await chooseTheme(label, theme);
    await page.open("/mainpage");
    await tabTo("New Project", named("New Project"));
    expect(await ring()).toMatchObject({ outline: "solid 2px", shadow: expect.stringContaining("2px") });
    screenshotWindow(`focus-ring-start-page-${theme}`, app.windowId());

    await page.open("/help");
    await tabTo("the breadcrumb", (f) => f.tag === "button" && f.text === "Help Center");
    expect(await ring()).toMatchObject({ outline: "solid 2px", shadow: expect.stringContaining("2px") });
    screenshotWindow(`focus-ring-help-breadcrumb-${theme}`, app.windowId());
    await page.expectHealthy(`focus ring, ${theme}`);
  });
});
