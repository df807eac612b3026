// Renders that fail in the real window: a card whose stored picture does not
// decode (stored before pictures were checked, or brought by an archive)
// cannot be exported, quick-printed or printed, and each attempt says so in
// the desktop's own message box instead of ending without a word; nothing
// asks where to write. The boxes' texts are the harness layer's.
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createTables } from "../../ui/storage/schema";
import { findWindows, makeHome, screenshotWindow, startApp, waitFor, xprop, type AppSession } from "./support/app";
import { pageOf, type Page } from "./support/page";

let app: AppSession;
let page: Page;
let out: string;

const bytesText = (text: string) => JSON.stringify([...Buffer.from(text, "utf8")]);

function writeProject(appData: string): void {
  const folder = join(appData, "user-projects", "Broken");
  mkdirSync(folder, { recursive: true });
  const statements = [
    ...createTables.map((sql) => sql + ";"),
    `INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor) VALUES ('front', 100, 200, 0, 0, '#ffffffff');`,
    `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, imageId, imageFileName)
       VALUES ('art', 'front', 0, 'image', 0, 0, 0, 100, 100, 1, 'garbled', 'art.png');`,
    `INSERT INTO Categories (id, layoutFrontsideId, name, choices) VALUES ('cat', 'front', 'Monsters', '{}');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'text', 'Title');`,
    `INSERT INTO Cards (id, categoryId, name) VALUES ('c1', 'cat', 'Goblin');`,
    `INSERT INTO FieldValues (cardId, name, type, textValue) VALUES ('c1', 'Title', 'text', 'Goblin');`,
    `INSERT INTO Files (id, name, data) VALUES ('garbled', 'art.png', '${bytesText("not a picture at all")}');`,
  ];
  const result = spawnSync("sqlite3", [join(folder, "Broken.db")], { input: statements.join("\n"), encoding: "utf8" });
  if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
}

// Does what `act` starts, and waits for the one message box it shows; closes it.
async function messageBoxAfter(act: () => Promise<void>, name: string): Promise<void> {
  const before = findWindows(app.pid);
  await act();
  const [box] = await waitFor(() => {
    const now = findWindows(app.pid).filter((id) => !before.includes(id));
    return now.length === 1 ? now : undefined;
  }, 60_000).catch(() => {
    throw new Error(`no message box after ${name}`);
  });
  expect(xprop(box!, "WM_NAME")).toContain('"ombrelvistan"');
  screenshotWindow(`render-failed-${name}`, box!);
  spawnSync("xdotool", ["windowactivate", "--sync", box!, "key", "Return"]);
  await waitFor(() => (findWindows(app.pid).length === before.length ? true : undefined), 30_000);
}

beforeAll(async () => {
  const home = makeHome();
  writeProject(home.appData);
  out = join(home.root, "out");
  mkdirSync(out);
  app = await startApp({ home });
  page = pageOf(app);
  await page.waitForHash("#/mainpage");
  await page.click("Open Project");
  await page.click("Broken");
  await page.waitForHash("#/CategoryViewer");
  // A path ready for a save dialog that must never open.
  await page.answerNextDialog(join(out, "never.png"));
});

afterAll(async () => {
  await app?.stop();
});

describe("a card that cannot be rendered", () => {
  it("is not exported as PNG, and the message box says so", async () => {
    await page.open("/CardViewer");
    await (await app.driver.wait(until.elementLocated(By.css('[data-slot="card-front"]')), 60_000)).click();
    await messageBoxAfter(() => page.click("Export Card as PNG"), "export");
  });

  it("is not quick-printed, and the message box says so", async () => {
    await page.open("/printpage");
    await page.click("Add All", "sidebar-inset");
    await messageBoxAfter(() => page.click("Quick Print as ZIP", "sidebar-inset"), "quick-print");
  });

  it("is not printed, and the message box says so", async () => {
    await messageBoxAfter(() => page.click("Print", "sidebar-inset"), "print");
    // No dialog asked where to write, and nothing was written.
    expect(await page.pendingAnswers()).toBe(1);
    expect(readdirSync(out)).toEqual([]);
  });
});
