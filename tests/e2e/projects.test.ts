// A person's whole way through their projects, in the real application: from
// the start page into a new project and its frame, back out, into it again
// from the list, renamed from the sidebar, archived and imported twice, once
// with the open dialog answered by the test and once through the desktop's own
// file chooser driven from the keyboard.
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { unzipSync, zipSync, type Zippable } from "fflate";
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { countOf, dialogWindows, screenshotWindow, startApp, waitFor, type AppSession } from "./support/app";
import { pressUntilClosed, xdotool } from "./support/keys";
import { pageOf, type Page } from "./support/page";

let app: AppSession;
const cover = randomBytes(17 << 20);
const projectsDir = () => join(app.home.appData, "user-projects");

let page: Page;
const waitForHash = (hash: string) => page.waitForHash(hash);
const control = (text: string) => page.control(text);
const click = (text: string) => page.click(text);
const waitForText = (text: string) => page.waitForText(text);

// The project list's buttons, in the order shown.
async function listedProjects(): Promise<string[]> {
  return app.run<string[]>(
    `done([...document.querySelectorAll("[data-slot=card] button")].map((b) => b.textContent.trim()).filter((t) => t !== "Back"))`,
  );
}

async function waitForListed(names: string[]): Promise<void> {
  await waitFor(async () => {
    const shown = await listedProjects();
    return names.every((n) => shown.includes(n)) ? true : undefined;
  }, 30_000).catch(async () => {
    throw new Error(`the list shows ${JSON.stringify(await listedProjects())}, not all of ${JSON.stringify(names)}`);
  });
}

// The project's name at the top of the sidebar, once the frame is drawn.
async function sidebarProjectName(expected: string): Promise<WebElement> {
  const header = await app.driver.wait(
    until.elementLocated(By.css('[data-sidebar="header"] button')),
    30_000,
    "no sidebar",
  );
  // WebDriver's visible text of the cut-off name comes back empty in this engine.
  let shown = "";
  await app.driver
    .wait(async () => (shown = (await header.getAttribute("textContent")) ?? "") === expected, 30_000)
    .catch(() => {
      throw new Error(`the sidebar names ${JSON.stringify(shown)}, not ${JSON.stringify(expected)}`);
    });
  return header;
}

const lastLoaded = () => app.run<string>(`done(JSON.parse(localStorage.getItem("last-loaded-project") ?? '""'))`);

// The archive the application writes: a ZIP of the project folder, entries
// under the folder's name, stored without compression.
function archiveOf(folder: string, name: string): Uint8Array {
  const entries: Zippable = {};
  const add = (dir: string, prefix: string) => {
    for (const item of readdirSync(dir)) {
      const path = join(dir, item);
      if (statSync(path).isDirectory()) add(path, `${prefix}/${item}`);
      else entries[`${prefix}/${item}`] = new Uint8Array(readFileSync(path));
    }
  };
  add(folder, name);
  return zipSync(entries, { level: 0 });
}

// The application's dialogs.
const dialogs = (main: string) => dialogWindows(app.pid, main);

const pressEnterUntilClosed = (chooser: string, main: string) =>
  pressUntilClosed(chooser, () => dialogs(main).includes(chooser));

beforeAll(async () => {
  app = await startApp();
  page = pageOf(app);
});

afterAll(async () => {
  await app?.stop();
});

describe("a journey through projects", () => {
  let archive = "";

  it("creates a project from the start page and lands in its frame", async () => {
    await waitForHash("#/mainpage");
    await control("Import File");
    await app.screenshot("start-page");
    expect(
      await app.run<boolean>(
        `done([...document.querySelectorAll("button")].some((b) => b.textContent === "Cloud Backups" && b.disabled))`,
      ),
    ).toBe(true);

    await click("New Project");
    await waitForHash("#/Newproject");
    // The hash changes before the new page has rendered.
    const input = await app.driver.wait(until.elementLocated(By.css('input[placeholder="project_name"]')), 30_000);
    await input.sendKeys("Dragons");
    await app.screenshot("new-project-page");
    await click("Create");
    await waitForHash("#/CategoryViewer");

    await sidebarProjectName("Dragons");
    const title = await app.driver.wait(until.elementLocated(By.css('[data-slot="sidebar-inset"] header h1')), 30_000);
    expect(await title.getText()).toBe("Category Viewer");
    const entries = await app.run<string[]>(
      `done([...document.querySelectorAll('[data-sidebar="content"] a')].map((a) => a.textContent.trim()))`,
    );
    expect(entries).toEqual([
      "Create Card",
      "Categories",
      "Layout Editor",
      "Print",
      "Settings",
      "Help",
      "Card Table",
      "Main Menu",
    ]);
    await waitForText("Main Category");
    await app.screenshot("project-frame");
    expect(await lastLoaded()).toBe("Dragons");
    expect(readdirSync(projectsDir())).toEqual(["Dragons"]);
  });

  it("goes back to the start page and opens the project from the list", async () => {
    await click("Main Menu");
    await waitForHash("#/mainpage");
    await click("Open Project");
    await waitForHash("#/OpenProject");
    await waitForListed(["Dragons"]);
    await app.screenshot("open-project-page");
    await click("Dragons");
    await waitForHash("#/CategoryViewer");
    await sidebarProjectName("Dragons");
  });

  it("renames the project from the sidebar", async () => {
    await (await sidebarProjectName("Dragons")).click();
    const input = await app.driver.wait(
      until.elementLocated(By.css('[data-slot="dialog-content"] input#name')),
      30_000,
    );
    await app.driver.wait(until.elementIsVisible(input), 30_000);
    expect(await input.getAttribute("value")).toBe("Dragons");
    await input.sendKeys(Key.END, ...Array<string>("Dragons".length).fill(Key.BACK_SPACE), "Wyverns");
    await app.driver.wait(
      async () => (await input.getAttribute("value")) === "Wyverns",
      30_000,
      "the new name was not typed",
    );
    await app.screenshot("rename-dialog");
    await click("Save changes");

    await sidebarProjectName("Wyverns");
    await app.driver.wait(
      async () => (await countOf(app, '[data-slot="dialog-content"]')) === 0,
      30_000,
      "the rename dialog stayed open",
    );
    expect(await lastLoaded()).toBe("Wyverns");
    expect(readdirSync(projectsDir())).toEqual(["Wyverns"]);
    await waitForText("Main Category");
  });

  it("imports the project's archive under a free name, the open dialog answered by the test", async () => {
    const dir = join(app.home.root, "archives");
    mkdirSync(dir);
    archive = join(dir, "Wyverns.ombrelvistan");
    // A file of a real picture's size: past the sizes the bridge carries in
    // one piece, so the file moves through the page's file channel.
    writeFileSync(join(projectsDir(), "Wyverns", "cover.bin"), cover);
    writeFileSync(archive, archiveOf(join(projectsDir(), "Wyverns"), "Wyverns"));

    await click("Main Menu");
    await waitForHash("#/mainpage");
    const queued = await app.invoke("plugin:e2e|dialog", { answers: [archive] });
    expect(queued).toEqual({ ok: true, value: 1 });
    await click("Import File");
    await waitForHash("#/OpenProject");
    await waitForListed(["Wyverns", "Wyverns (1)"]);
    expect(await listedProjects()).toEqual(["Wyverns", "Wyverns (1)"]);
    // The import took the answer: none is left over for the next dialog.
    expect(await app.invoke("plugin:e2e|dialog", { answers: [] })).toEqual({ ok: true, value: 0 });

    // The copy holds what the project held.
    await click("Wyverns (1)");
    await waitForHash("#/CategoryViewer");
    await sidebarProjectName("Wyverns (1)");
    await waitForText("Main Category");
  });

  it("exports the copy from its settings page, every byte of its files, where the save dialog says", async () => {
    const exported = join(app.home.root, "archives", "Copy.ombrelvistan");
    await click("Settings");
    await waitForHash("#/settings");
    expect(await app.invoke("plugin:e2e|dialog", { answers: [exported] })).toEqual({ ok: true, value: 1 });
    await click("Export Project");
    // The file appears under its name only once it is whole.
    await waitFor(() => (existsSync(exported) ? true : undefined), 60_000);
    const entries = unzipSync(new Uint8Array(readFileSync(exported)));
    // The open project's engine files travel too.
    expect(
      Object.keys(entries)
        .filter((name) => !/\.db-(wal|shm)$/.test(name))
        .sort(),
    ).toEqual(["Wyverns (1)/Wyverns (1).db", "Wyverns (1)/cover.bin"]);
    expect(Buffer.from(entries["Wyverns (1)/cover.bin"]!).equals(cover)).toBe(true);
    expect(Buffer.from(entries["Wyverns (1)/Wyverns (1).db"]!.subarray(0, 15)).toString()).toBe("SQLite format 3");
  });

  it("imports it again through the desktop's own file chooser", async () => {
    const main = app.windowId();
    await click("Main Menu");
    await waitForHash("#/mainpage");
    // Nothing queued: the click shows the real chooser.
    await click("Import File");
    const chooser = await waitFor(() => dialogs(main)[0], 30_000).catch(() => {
      throw new Error("no file chooser appeared");
    });
    xdotool("windowactivate", "--sync", chooser);
    xdotool("key", "--clearmodifiers", "ctrl+l");
    xdotool("type", "--delay", "20", archive);
    screenshotWindow("gtk-file-chooser", chooser);
    await pressEnterUntilClosed(chooser, main);
    await waitForHash("#/OpenProject");
    await waitForListed(["Wyverns", "Wyverns (1)", "Wyverns (2)"]);
    expect(await listedProjects()).toEqual(["Wyverns", "Wyverns (1)", "Wyverns (2)"]);
    expect(readdirSync(projectsDir()).sort()).toEqual(["Wyverns", "Wyverns (1)", "Wyverns (2)"]);
    expect(dialogs(main)).toEqual([]);
  });
});
