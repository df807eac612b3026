import { join } from "node:path";
import { spawnSync } from "node:child_process";
import { it, expect } from "vitest";
import { findWindows, makeHome, sleep, startApp, waitFor } from "./support/app";
import { fixtureCards, openFixtureProject, writeFixtureProject } from "./support/fixture";
import { tool, written } from "./support/output";
import { pageOf } from "./support/page";
const x = (...a: string[]) => spawnSync("xdotool", a, { encoding: "utf8" }).stdout.trim();
it("probe real chooser prints", async () => {
  const home = makeHome();
  await writeFixtureProject(home);
  const app = await startApp({ home });
  const page = pageOf(app);
  await openFixtureProject(page);
  await page.open("/printpage");
  await page.renderedImages('[data-testid="print-card-tile"]', fixtureCards.length * 2);
  await page.click("Add All", "sidebar-inset");
  await (await page.element("#print-backside")).click();
  const main = app.windowId();
  for (let round = 1; round <= Number(process.env.R ?? 3); round++) {
    const zip = join(home.tmp, `sheets-${round}.zip`);
    await page.click(round % 2 ? "Print" : "Quick Print as ZIP", "sidebar-inset");
    const chooser = await waitFor(() => x("search", "--onlyvisible", "--pid", String(app.pid), "--name", ".").split("\n").find((w) => w && w !== main), 30_000);
    x("windowactivate", "--sync", chooser);
    x("key", "--clearmodifiers", "ctrl+a");
    x("type", "--delay", "20", zip);
    await sleep(Number(process.env.IDLE ?? 12000));
    for (let i = 0; i < 20 && x("search", "--onlyvisible", "--pid", String(app.pid), "--name", ".").split("\n").includes(chooser); i++) {
      if (x("getactivewindow") === chooser) x("key", "--clearmodifiers", "Return"); else x("windowactivate", "--sync", chooser);
      await sleep(500);
    }
    await written(zip);
    expect(tool("unzip", "-t", zip)).toMatch(/No errors detected/);
    console.log("round", round, "ok");
  }
  await app.stop();
}, 400_000);
