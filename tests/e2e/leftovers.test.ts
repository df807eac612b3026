// An export killed halfway: the application is killed (SIGKILL, nothing runs
// after it) while it writes a large project archive into a folder of the
// user's; the hidden temporary file it was writing stays there, and the next
// start removes it, and nothing else of that folder.
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, statSync, watch, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { makeHome, startApp, waitFor, type AppSession, type Home } from "./support/app";
import { openFixtureProject, PROJECT, writeFixtureProject } from "./support/fixture";
import { pageOf } from "./support/page";

// Large enough that writing it takes a while after its temporary file appears.
const COVER_BYTES = 96 * 2 ** 20;
const KILL_AT_BYTES = 8 * 2 ** 20;
const TEMP = new RegExp(`^\\.${PROJECT}\\.ombrelvistan\\.ov-[A-Za-z0-9]{6}$`);

let home: Home;
const sessions: AppSession[] = [];

afterAll(async () => {
  for (const session of sessions) await session.stop();
});

describe("an export killed halfway", () => {
  it("leaves its temporary file, which the next start removes and nothing else", { timeout: 300_000 }, async () => {
    home = makeHome();
    await writeFixtureProject(home);
    writeFileSync(join(home.appData, "user-projects", PROJECT, "cover.bin"), randomBytes(COVER_BYTES));
    const folder = join(home.root, "Documents");
    mkdirSync(folder);
    // The user's own files, one named like a temporary file that no list names.
    writeFileSync(join(folder, "notes.txt"), "mine");
    writeFileSync(join(folder, `.${PROJECT}.ombrelvistan.ov-Ab12Cd`), "not the application's");
    const target = join(folder, `${PROJECT}.ombrelvistan`);

    const app = await startApp({ home });
    sessions.push(app);
    const page = pageOf(app);
    await openFixtureProject(page);
    await page.open("/settings");

    // Killed once the archive's temporary file holds a good part of it.
    let killedOn: string | undefined;
    const watcher = watch(folder, (_event, name) => {
      if (killedOn !== undefined || !name || !TEMP.test(name) || name.endsWith("Ab12Cd")) return;
      // Gone meanwhile (renamed into place): never that large.
      const size = statSync(join(folder, name), { throwIfNoEntry: false })?.size ?? 0;
      if (size < KILL_AT_BYTES) return;
      killedOn = name;
      process.kill(app.pid, "SIGKILL");
    });
    try {
      await page.answerNextDialog(target);
      await page.click("Export Project");
      await waitFor(() => killedOn, 120_000).catch(() => {
        throw new Error(`the export never wrote ${KILL_AT_BYTES} bytes of its file`);
      });
    } finally {
      watcher.close();
    }
    await app.stop();
    const leftover = join(folder, killedOn!);
    expect(existsSync(leftover), "the killed write left no temporary file").toBe(true);
    expect(existsSync(target), "the write was done before the kill").toBe(false);
    const leftoverSize = statSync(leftover).size;
    const lists = join(home.appData, "unfinished-writes");
    const listed = () => (existsSync(lists) ? readdirSync(lists) : []);
    const deadLists = listed();

    const again = await startApp({ home });
    sessions.push(again);
    expect(leftoverSize).toBeGreaterThanOrEqual(KILL_AT_BYTES);
    expect(existsSync(leftover), `the ${leftoverSize}-byte leftover is still there`).toBe(false);
    expect(readdirSync(folder).sort()).toEqual([`.${PROJECT}.ombrelvistan.ov-Ab12Cd`, "notes.txt"]);
    // The killed process's list named it, and went with it.
    expect(deadLists).toHaveLength(1);
    expect(listed()).toEqual([]);
    await pageOf(again).expectHealthy("after the start that removed the leftover");
  });
});
