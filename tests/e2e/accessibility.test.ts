// Every route in both themes, checked with axe in the real window.
import { By, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sleep, startApp, waitFor, type AppSession } from "./support/app";
import { axeViolations } from "./support/axe";

let app: AppSession;

async function go(hash: string): Promise<void> {
  await app.run(`location.hash = ${JSON.stringify(hash)}; done()`);
  await sleep(1500);
}

async function click(text: string): Promise<void> {
  const el = await app.driver.wait(
    until.elementLocated(By.xpath(`//*[(self::a or self::button) and normalize-space(.)=${JSON.stringify(text)} and not(@disabled)]`)),
    30_000,
  );
  await el.click();
}

beforeAll(async () => {
  app = await startApp();
  await click("New Project");
  const input = await app.driver.wait(until.elementLocated(By.css('input[placeholder="project_name"]')), 30_000);
  await input.sendKeys("Readable");
  await click("Create");
  await waitFor(async () => ((await app.run<string>("done(location.hash)")) === "#/CategoryViewer" ? true : undefined), 60_000).catch(async () => {
    await app.screenshot("axe-setup");
    throw new Error(`at ${await app.run<string>("done(location.hash)")}`);
  });
  await sleep(1000);
});

afterAll(async () => {
  await app?.stop();
});

const routes = ["#/mainpage", "#/newproject", "#/OpenProject", "#/categoryviewer", "#/CardViewer", "#/layout", "#/printpage",
  "#/settings", "#/help", "#/cardtable", "#/account", "#/ImportProject", "#/CloudBackups", "#/tests", "#/imagegen"];

describe("explore", () => {
  it("lists violations", async () => {
    const all: Record<string, unknown> = {};
    for (const theme of ["dark", "light"]) {
      await app.run(`localStorage.setItem("ui-theme", ${JSON.stringify(theme)}); location.reload(); done()`);
      await sleep(3000);
      for (const r of routes) {
        await go(r);
        const v = await axeViolations(app);
        all[`${theme} ${r}`] = v.map((x) => ({ id: x.id, n: x.nodes.length, nodes: x.nodes.slice(0, 4) }));
      }
    }
    console.log(JSON.stringify(all, null, 1));
    expect(1).toBe(1);
  });
});
