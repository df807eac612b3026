// Images in the real window: a stored image that would taint the card's
// canvas (an SVG with embedded web content, stored before images were checked
// or brought by an archive) is drawn as missing while the rest of the card
// renders, and the pickers refuse such images, naming what they hold.
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createTables } from "../../ui/storage/schema";
import {
  findWindows,
  makeHome,
  screenshotWindow,
  sleep,
  startApp,
  waitFor,
  xprop,
  type AppSession,
  type Home,
  countOf,
  repoRoot,
} from "./support/app";

let app: AppSession;
let home: Home;

const svg = (inner: string, attributes = "") =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"${attributes}>${inner}</svg>`;
const webContent = svg(
  '<foreignObject width="10" height="10"><div xmlns="http://www.w3.org/1999/xhtml" style="background:red;width:10px;height:10px"></div></foreignObject>',
);
const bytesText = (text: string) => JSON.stringify([...Buffer.from(text, "utf8")]);
const quote = (text: string) => `'${text.replace(/'/g, "''")}'`;

// A project as an older version or another machine could have left it: a card
// whose layout shows the tainting image beside a blue block.
function writeProject(): void {
  const folder = join(home.appData, "user-projects", "Pics");
  mkdirSync(folder, { recursive: true });
  const statements = [
    ...createTables.map((sql) => sql + ";"),
    `INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor) VALUES ('front', 100, 200, 0, 0, '#ffffffff');`,
    `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, imageId, imageFileName)
       VALUES ('bad', 'front', 0, 'image', 0, 0, 0, 100, 100, 1, 'web', 'web.svg');`,
    `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, staticValue)
       VALUES ('blue', 'front', 1, 'color', 0, 100, 0, 100, 100, 1, '#0000ffff');`,
    `INSERT INTO Categories (id, layoutFrontsideId, name, choices) VALUES ('cat', 'front', 'Monsters', '{}');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'image', 'Art');`,
    `INSERT INTO Cards (id, categoryId, name) VALUES ('c1', 'cat', 'Goblin');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'text', 'Title');`,
    `INSERT INTO FieldValues (cardId, name, type, imageId, imageFilename) VALUES ('c1', 'Art', 'image', '', '');`,
    `INSERT INTO FieldValues (cardId, name, type, textValue) VALUES ('c1', 'Title', 'text', 'Goblin');`,
    `INSERT INTO Files (id, name, data) VALUES ('web', 'web.svg', ${quote(bytesText(webContent))});`,
  ];
  const out = spawnSync("sqlite3", [join(folder, "Pics.db")], { input: statements.join("\n"), encoding: "utf8" });
  if (out.status !== 0) throw new Error(`sqlite3 failed: ${out.stderr}`);
}

async function waitForHash(hash: string): Promise<void> {
  await waitFor(async () => ((await app.run<string>("done(location.hash)")) === hash ? true : undefined), 30_000);
}

async function click(text: string): Promise<void> {
  const literal = JSON.stringify(text);
  const target = await app.driver.wait(
    until.elementLocated(
      By.xpath(
        `//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
      ),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
  await target.click();
}

async function waitForText(text: string): Promise<void> {
  await waitFor(
    async () =>
      (await app.run<boolean>("done(document.body.textContent.includes(args[0]))", text)) ? true : undefined,
    30_000,
  ).catch(() => {
    throw new Error(`the page never showed ${JSON.stringify(text)}`);
  });
}

const svgRefusal = (hazard: string) => `The chosen SVG image holds ${hazard}, which a card cannot show.`;
// What the pickers refuse: the file's contents and name ending, and the message the card form and the symbol picker show.
const refused: Array<[string, string | Buffer, string, string]> = [
  ["an SVG holding embedded web content", webContent, "svg", svgRefusal("embedded web content (foreignObject)")],
  ["an SVG holding a script", svg("<script>alert(1)</script>"), "svg", svgRefusal("a script")],
  [
    "an SVG holding an event handler",
    svg('<rect width="10" height="10"/>', ' onload="alert(1)"'),
    "svg",
    svgRefusal("an event handler (onload)"),
  ],
  [
    "an SVG holding a reference to another file",
    svg('<image width="10" height="10" href="file:///etc/hostname"/>'),
    "svg",
    svgRefusal("a reference to another file (file:///etc/hostname)"),
  ],
  // This web view decodes such a file to no pixels at all; a card would show an empty box.
  [
    "a JPEG cut short",
    readFileSync(join(repoRoot, "ui/render/testing/cut-short.jpg")),
    "jpg",
    "The chosen file is not an image.",
  ],
];

// Whether an element stays where it is over a moment (a sheet's slide has ended).
async function atRest(element: WebElement): Promise<boolean> {
  try {
    const before = await element.getRect();
    await sleep(150);
    const after = await element.getRect();
    return before.x === after.x && before.y === after.y && after.width > 0;
  } catch {
    return false;
  }
}

let picked = 0;
function pickable(content: string | Buffer, ending: string): string {
  const file = join(home.root, `picked-${++picked}.${ending}`);
  writeFileSync(file, content);
  return file;
}

beforeAll(async () => {
  home = makeHome();
  writeProject();
  app = await startApp({ home });
});

afterAll(async () => {
  await app?.stop();
});

describe("images in the real window", () => {
  it("draws a stored tainting image as missing and the rest of the card as usual", async () => {
    await waitForHash("#/mainpage");
    await click("Open Project");
    await click("Pics");
    await waitForHash("#/CategoryViewer");
    await click("Create Card");
    await waitForHash("#/CardViewer");
    const shown = await waitFor(async () => {
      const src = await app.run<string | null>(
        `done(document.querySelector('[data-slot="card-display-image"]')?.getAttribute("src") ?? null)`,
      );
      // Tiles show their renders as data URLs from the cache or as Blobs fresh from the renderer.
      return src?.startsWith("data:image/png") || src?.startsWith("blob:") ? src : undefined;
    }, 30_000).catch(() => {
      throw new Error("the card was never rendered");
    });
    const pixels = await app.run<number[][]>(
      `const image = new Image();
       image.src = args[0];
       await image.decode();
       const canvas = document.createElement("canvas");
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const ctx = canvas.getContext("2d");
       ctx.drawImage(image, 0, 0);
       done([[50, 50], [150, 50]].map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data)));`,
      shown,
    );
    expect(pixels).toEqual([
      [255, 255, 255, 255],
      [0, 0, 255, 255],
    ]);
    // This web view does refuse to read a canvas back once that image is drawn on it.
    const drawnOnItsOwn = await app.run<string>(
      `const image = new Image();
       image.src = URL.createObjectURL(new Blob([args[0]], { type: "image/svg+xml" }));
       await image.decode();
       const canvas = document.createElement("canvas");
       canvas.getContext("2d").drawImage(image, 0, 0);
       try { canvas.toDataURL(); done("readable"); } catch (error) { done(error.name); }`,
      webContent,
    );
    expect(drawnOnItsOwn).toBe("SecurityError");
  });

  it.each(refused)("the card form refuses %s", async (_what, content, ending, message) => {
    const file = pickable(content, ending);
    // The stored card, not the draft of a new one.
    if ((await countOf(app, 'button[aria-label="Edit Title text"]')) === 0) {
      await (await app.driver.wait(until.elementLocated(By.css('[data-slot="card-front"]')), 30_000)).click();
      await app.driver.wait(until.elementLocated(By.css('button[aria-label="Edit Title text"]')), 30_000);
    }
    expect(await app.invoke("plugin:e2e|dialog", { answers: [file] })).toEqual({ ok: true, value: 1 });
    await click("Select File");
    await waitForText(message);
    // Nothing was stored: the property still names no file.
    expect(await app.driver.findElements(By.xpath(`//button[normalize-space(.)="Select File"]`))).toHaveLength(1);
  });

  it.each(refused)("the symbol picker refuses %s", async (_what, content, ending, message) => {
    // The text editor's side sheet holds the symbols. Every element is found
    // anew on each round: the form redraws under the sheet and replaces its
    // buttons, and a click on the replaced one, or on a button still sliding
    // in with the sheet, is lost. A person clicks Add Symbol once it is at rest.
    const name = await app.driver.wait<WebElement>(async () => {
      const names = await app.driver.findElements(By.css('input[placeholder="Symbol Name"]'));
      if (names.length > 0 && (await names[0].isDisplayed().catch(() => false))) return names[0];
      const [add] = await app.driver.findElements(By.css('button[aria-label="Add Symbol"]'));
      if (add === undefined) {
        for (const pencil of await app.driver.findElements(By.css('button[aria-label="Edit Title text"]')))
          await pencil.click().catch(() => undefined);
      } else if (await atRest(add)) {
        await add.click().catch(() => undefined);
      }
      await sleep(300);
      return false;
    }, 60_000);
    await name.sendKeys("skull");
    await (
      await app.driver.findElement(By.css('input[type="file"][aria-label="Symbol image"]'))
    ).sendKeys(pickable(content, ending));
    await click("Add Symbol");
    // In the symbol dialog itself: the card form beneath may still show a message of its own.
    await waitFor(
      async () =>
        (await app.run<boolean>(
          `done([...document.querySelectorAll('[role="dialog"]')].some((d) =>
             d.querySelector('input[placeholder="Symbol Name"]') && d.textContent.includes(args[0])))`,
          message,
        ))
          ? true
          : undefined,
      30_000,
    ).catch(() => {
      throw new Error(`the symbol dialog never showed ${JSON.stringify(message)}`);
    });
    // The dialog stays open with its message; nothing was stored.
    await name.sendKeys(Key.ESCAPE);
    await app.driver.wait(async () => (await countOf(app, 'input[placeholder="Symbol Name"]')) === 0, 30_000);
    const files = spawnSync(
      "sqlite3",
      [join(home.appData, "user-projects", "Pics", "Pics.db"), "SELECT count(*) FROM Files"],
      { encoding: "utf8" },
    );
    expect(files.stdout.trim()).toBe("1");
  });

  it.each(refused)("the layout element picker refuses %s with a message box", async (_what, content, ending) => {
    if (!(await app.run<boolean>(`done(location.hash === "#/layout")`))) {
      // Out of the text editor's side sheet first.
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await app.driver.wait(async () => (await countOf(app, 'button[aria-label="Add Symbol"]')) === 0, 30_000);
      await click("Layout Editor");
      await waitForHash("#/layout");
      await (await app.driver.wait(until.elementLocated(By.css('[data-slot="element-list"] button')), 30_000)).click();
    }
    const before = findWindows(app.pid);
    expect(await app.invoke("plugin:e2e|dialog", { answers: [pickable(content, ending)] })).toEqual({
      ok: true,
      value: 1,
    });
    await click("web.svg");
    // The desktop's own box, titled with the product name; its text is the check's (unit layer).
    const [box] = await waitFor(() => {
      const now = findWindows(app.pid).filter((id) => !before.includes(id));
      return now.length === 1 ? now : undefined;
    }, 30_000);
    expect(xprop(box!, "WM_NAME")).toContain('"ombrelvistan"');
    screenshotWindow(`refused-svg-${picked}`, box!);
    spawnSync("xdotool", ["windowactivate", "--sync", box!, "key", "Return"]);
    await waitFor(() => (findWindows(app.pid).length === before.length ? true : undefined), 30_000);
    // The element keeps its image, and nothing new was stored.
    expect(await app.driver.findElements(By.xpath(`//button[normalize-space(.)="web.svg"]`))).toHaveLength(1);
    const files = spawnSync(
      "sqlite3",
      [join(home.appData, "user-projects", "Pics", "Pics.db"), "SELECT count(*) FROM Files"],
      { encoding: "utf8" },
    );
    expect(files.stdout.trim()).toBe("1");
  });
});
