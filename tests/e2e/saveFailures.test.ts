// A project that cannot be written, in the real window: the data folder on a
// small disk that fills up, and a project file the system holds read-only.
// The page must say so at once, keep every key typed, store it all once the
// disk has room again, and ask before a close would lose it.
import { spawnSync } from "node:child_process";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";
import {
  closeWindow,
  findWindows,
  makeHome,
  screenshotWindow,
  sleep,
  startApp,
  waitFor,
  xprop,
  type AppSession,
  type Home,
} from "./support/app";
import { fixtureCards, openFixtureProject, PROJECT, writeFixtureProject } from "./support/fixture";
import { pageOf, type Page } from "./support/page";

const PLACE = "/tmp/i25save";
const KEY_GAP_MS = 80;
const NOTICE = '[data-slot="save-notice"]';
const salamander = fixtureCards[0]!;

// Mounts made here, undone after each case once the application is gone.
const mounts: string[] = [];
let sessions: AppSession[] = [];

function must(command: string, ...args: string[]): string {
  const out = spawnSync(command, args, { encoding: "utf8", timeout: 30_000 });
  if (out.status !== 0) throw new Error(`${command} ${args.join(" ")} failed: ${out.stderr}`);
  return out.stdout;
}

function mount(...args: string[]): void {
  must("mount", ...args);
  mounts.push(args.at(-1)!);
}

afterEach(async () => {
  for (const app of sessions) await app.stop();
  sessions = [];
  for (const target of mounts.splice(0).reverse()) {
    const out = spawnSync("umount", [target], { encoding: "utf8" });
    // Something of the stopped session may still hold a file there for a moment.
    if (out.status !== 0) spawnSync("umount", ["-l", target]);
  }
});

const projectFolder = (home: Home) => join(home.appData, "user-projects");
const databaseFile = (home: Home) => join(projectFolder(home), PROJECT, `${PROJECT}.db`);

// The card's title as the project file holds it.
function storedTitle(home: Home): string {
  return must(
    "sqlite3",
    databaseFile(home),
    `SELECT textValue FROM FieldValues WHERE cardId = '${salamander.id}' AND name = 'Title'`,
  ).trim();
}

async function openTitle(app: AppSession, page: Page): Promise<WebElement> {
  await openFixtureProject(page);
  await page.click("Create Card");
  await page.waitForHash("#/CardViewer");
  await (
    await page.element(`[data-slot="card-tile"][data-card-id="${salamander.id}"] [data-slot="card-front"] img`)
  ).click();
  const name = await page.element('[aria-label="Internal ID"]');
  await app.driver.wait(async () => (await name.getAttribute("value")) === salamander.name, 60_000);
  const title = await page.element('[aria-label="Title"]');
  await title.sendKeys(Key.END);
  return title;
}

// When the first key of the next typing reaches the page, and when the notice first shows, by the page's clock.
const watchNotice = (app: AppSession) =>
  app.run(
    `
    window.__ovSeen = {};
    document.addEventListener("keydown", () => (window.__ovSeen.key ??= performance.now()), { capture: true });
    new MutationObserver(() => {
      if (document.querySelector(args[0])) window.__ovSeen.notice ??= performance.now();
    }).observe(document.body, { childList: true, subtree: true });
    done();`,
    NOTICE,
  );

async function typeSlowly(element: WebElement, text: string): Promise<void> {
  for (const ch of text) {
    await element.sendKeys(ch);
    await sleep(KEY_GAP_MS);
  }
}

const noticeText = (app: AppSession) =>
  app.run<string | null>("done(document.querySelector(args[0])?.textContent ?? null)", NOTICE);

// The notice came within 3 s of the first key, by the page's clock, in the user's words and the engine's.
async function expectNotice(app: AppSession, words: string, engine: string): Promise<void> {
  const seen = await app.run<{ key?: number; notice?: number }>("done(window.__ovSeen)");
  expect(seen.notice, "the notice never showed").toBeDefined();
  expect(seen.notice! - seen.key!).toBeLessThan(3000);
  const said = await noticeText(app);
  expect(said).toContain(words);
  expect(said).toContain(engine);
}

// The application's windows beside the main one: its dialogs.
const dialogsOf = (app: AppSession, main: string) => findWindows(app.pid).filter((id) => id !== main);

async function closeAndWaitForQuestion(app: AppSession, name: string): Promise<{ main: string; box: string }> {
  const main = app.windowId();
  closeWindow(main);
  const [box] = await waitFor(() => {
    const boxes = dialogsOf(app, main);
    return boxes.length === 1 ? boxes : undefined;
  }, 30_000);
  expect(xprop(box!, "WM_NAME")).toContain('"ombrelvistan"');
  expect(xprop(box!, "WM_TRANSIENT_FOR")).toContain(`window id # 0x${Number(main).toString(16)}`);
  screenshotWindow(name, box!);
  return { main, box: box! };
}

function exited(pid: number): true | undefined {
  try {
    process.kill(pid, 0);
    return undefined;
  } catch {
    return true;
  }
}

// The fixture project opened on its card's title while its file is mounted read-only: a user with
// every right writes a file whatever its mode says, so the mount is what holds it.
async function openOnReadOnlyFile() {
  const home = makeHome(PLACE);
  await writeFixtureProject(home);
  // The project already has its id, so opening it writes nothing.
  must("sqlite3", databaseFile(home), "INSERT OR REPLACE INTO Settings (name, value) VALUES ('project-id', 'fixed')");
  const file = databaseFile(home);
  mount("--bind", file, file);
  must("mount", "-o", "remount,ro,bind", file);
  const app = await startApp({ home });
  sessions.push(app);
  const page = pageOf(app);
  return { home, file, app, page, title: await openTitle(app, page) };
}

describe("a project that cannot be written", () => {
  it("on a full disk: tells at once, keeps every key, and stores them all once there is room", async () => {
    const home = makeHome(PLACE);
    mkdirSync(projectFolder(home), { recursive: true });
    mount("-t", "tmpfs", "-o", "size=8m,mode=0755", "tmpfs", projectFolder(home));
    await writeFixtureProject(home);
    const app = await startApp({ home });
    sessions.push(app);
    const page = pageOf(app);
    const title = await openTitle(app, page);

    // Fill the disk to its last block.
    const filler = join(projectFolder(home), "filler");
    spawnSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=64k"], { encoding: "utf8" });
    expect(must("df", "--output=avail", projectFolder(home)).split("\n")[1]!.trim()).toBe("0");

    await watchNotice(app);
    const typed = " kept through a full disk";
    await typeSlowly(title, typed);
    const expected = `${salamander.name}${typed}`;
    expect(await title.getAttribute("value")).toBe(expected);

    await expectNotice(app, "Your changes could not be saved: the disk is full.", "database or disk is full");
    await app.screenshot("save-failure-disk-full");

    // Closing now asks first; keeping the window open keeps the page as it was.
    const { main, box } = await closeAndWaitForQuestion(app, "save-failure-close-question");
    spawnSync("xdotool", ["windowactivate", "--sync", box, "key", "Escape"]);
    await waitFor(() => (dialogsOf(app, main).length === 0 ? true : undefined), 30_000);
    expect(exited(app.pid)).toBeUndefined();
    expect(await title.getAttribute("value")).toBe(expected);

    // Room again: the page's next try stores everything typed.
    rmSync(filler);
    await app.driver.wait(async () => (await noticeText(app)) === null, 30_000, "the notice stayed");
    expect(storedTitle(home)).toBe(expected);
    expect(await app.driver.findElements(By.css(NOTICE))).toHaveLength(0);

    // With everything stored, closing asks nothing.
    closeWindow(main);
    await waitFor(() => exited(app.pid), 30_000);
    expect(storedTitle(home)).toBe(expected);
  });

  it("on a read-only file: tells so, and a close the user confirms loses only what could not be stored", async () => {
    const { home, app, page, title } = await openOnReadOnlyFile();

    await watchNotice(app);
    await typeSlowly(title, " unwritten");
    await expectNotice(
      app,
      "Your changes could not be saved: the project file cannot be written.",
      "attempt to write a readonly database",
    );
    // "Try again" tries, and the file is still read-only: the notice stays.
    await page.click("Try again", "save-notice");
    await sleep(1000);
    expect(await noticeText(app)).toContain("the project file cannot be written.");
    await app.screenshot("save-failure-read-only");

    const { box } = await closeAndWaitForQuestion(app, "save-failure-read-only-question");
    spawnSync("xdotool", ["windowactivate", "--sync", box, "key", "--clearmodifiers", "alt+c"]);
    await waitFor(() => exited(app.pid), 30_000);
    expect(storedTitle(home)).toBe(salamander.name);
  });

  it("on a read-only file that is mended: Try again stores everything typed, which the project holds when opened again", async () => {
    const { home, file, app, page, title } = await openOnReadOnlyFile();

    await watchNotice(app);
    const typed = " kept once mended";
    await typeSlowly(title, typed);
    const expected = `${salamander.name}${typed}`;
    await expectNotice(
      app,
      "Your changes could not be saved: the project file cannot be written.",
      "attempt to write a readonly database",
    );

    // Mended: the file can be written again, and the user presses "Try again". (The page also
    // tries every few seconds, which may come first and take the button away.)
    const tryAgain = await page.control("Try again", "save-notice");
    must("mount", "-o", "remount,rw,bind", file);
    await tryAgain.click().catch(() => undefined);
    await app.driver.wait(async () => (await noticeText(app)) === null, 30_000, "the notice stayed");
    expect(storedTitle(home)).toBe(expected);

    // With everything stored, closing asks nothing; opened again, the card holds what was typed.
    closeWindow(app.windowId());
    await waitFor(() => exited(app.pid), 30_000);
    const again = await startApp({ home });
    sessions.push(again);
    const reopened = await openTitle(again, pageOf(again));
    expect(await reopened.getAttribute("value")).toBe(expected);
  });

  it("over the text editor's sheet: the notice is seen and its 'Try again' taken by the pointer, the sheet left open", async () => {
    const { app, page } = await openOnReadOnlyFile();
    await page.clickOn('[aria-label="Edit Rules text"]');
    const sheetOpen = () =>
      app.run<number>(`done(document.querySelectorAll('[data-slot="sheet-content"][data-state="open"]').length)`);
    await waitFor(async () => ((await sheetOpen()) === 1 ? true : undefined));
    await page.settle();
    const area = await page.element('[aria-label="Card text"]');
    await area.click();
    await area.sendKeys(Key.END);

    await watchNotice(app);
    await typeSlowly(area, " unwritten");
    await expectNotice(app, "the project file cannot be written.", "attempt to write a readonly database");
    await page.settle();

    // What the pointer would hit at the notice's "Try again" is the button itself, not the sheet or its backdrop.
    const tryAgain = () =>
      app.run<{ x: number; y: number; hit: boolean }>(
        `const button = [...document.querySelectorAll(args[0] + " button")].find((b) => b.textContent.trim() === "Try again");
         const r = button.getBoundingClientRect();
         const x = Math.round(r.x + r.width / 2), y = Math.round(r.y + r.height / 2);
         done({ x, y, hit: button.contains(document.elementFromPoint(x, y)) });`,
        NOTICE,
      );
    const at = await tryAgain();
    expect(at.hit, "the notice's button is under the pointer").toBe(true);
    await app.screenshot("save-notice-over-text-editor");

    // The pointer's click reaches the notice's button and leaves the sheet open.
    await app.run(
      `window.__ovClicked = null;
       document.addEventListener("click", (e) => (window.__ovClicked ??= e.target.closest(args[0] + " button")?.textContent.trim() ?? "elsewhere"), { capture: true });
       done();`,
      NOTICE,
    );
    spawnSync("xdotool", ["mousemove", "--window", app.windowId(), String(at.x), String(at.y)]);
    await sleep(200);
    spawnSync("xdotool", ["click", "1"]);
    await waitFor(() => app.run<string | null>("done(window.__ovClicked)").then((c) => c ?? undefined));
    expect(await app.run<string>("done(window.__ovClicked)")).toBe("Try again");
    await sleep(1000);
    expect(await sheetOpen(), "the text editor's sheet after the click on the notice").toBe(1);
    // The file is still read-only: the notice still says so, over the sheet.
    expect(await noticeText(app)).toContain("the project file cannot be written.");
    await page.expectHealthy("text editor after the save notice");
  });
});
