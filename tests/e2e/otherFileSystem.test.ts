// The projects folder on a file system of its own (a second disk or a share
// mounted there), in the real window: a rename goes through an export and an
// import, whose unpacked folder is moved in from beside the data folder.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, sleep, startApp, type AppSession, type Home } from "./support/app";
import { openFixtureProject, PROJECT, writeFixtureProject } from "./support/fixture";
import { pageOf, type Page } from "./support/page";

let home: Home;
let app: AppSession | undefined;
let page: Page;
let mounted: string | undefined;
let why = "";

const projectsFolder = () => join(home.appData, "user-projects");

beforeAll(async () => {
  home = makeHome();
  mkdirSync(projectsFolder(), { recursive: true });
  const out = spawnSync("mount", ["-t", "tmpfs", "-o", "size=64m", "ov-projects", projectsFolder()], {
    encoding: "utf8",
  });
  if (out.status !== 0) {
    why = `a file system cannot be mounted here: ${out.stderr}`;
    return;
  }
  mounted = projectsFolder();
  await writeFixtureProject(home);
  app = await startApp({ home });
  page = pageOf(app);
});

afterAll(async () => {
  await app?.stop();
  if (mounted) spawnSync("umount", ["-l", mounted]);
});

describe("a projects folder on a file system of its own", () => {
  it("renames the project from the sidebar, and the project opens under its new name", async (ctx) => {
    if (!app) ctx.skip(why);
    await openFixtureProject(page);
    await page.click(PROJECT, "sidebar-header");
    const input = await app!.driver.wait(
      until.elementLocated(By.css('[data-slot="dialog-content"] input#name')),
      30_000,
    );
    await app!.driver.wait(until.elementIsVisible(input), 30_000);
    await input.sendKeys(Key.END, ...Array<string>(PROJECT.length).fill(Key.BACK_SPACE));
    // At a person's speed.
    for (const key of "Menagerie") {
      await input.sendKeys(key);
      await sleep(90);
    }
    await page.click("Save changes");
    await app!.driver.wait(
      async () => (await app!.driver.findElements(By.css('[data-slot="dialog-content"]'))).length === 0,
      60_000,
      "the rename dialog stayed open",
    );
    await page.control("Menagerie", "sidebar-header");
    await page.waitForText("Creature");
    expect(readdirSync(projectsFolder())).toEqual(["Menagerie"]);
    const staging = join(home.appData, "import-staging");
    expect(existsSync(staging) ? readdirSync(staging) : []).toEqual([]);
    await page.expectHealthy("after the rename");
  });
});
