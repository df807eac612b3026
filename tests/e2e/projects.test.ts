// From the start page into a project and back: creating one, finding it in
// the list and opening it again, in the real application.
import { By, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sleep, startApp, type AppSession } from "./support/app";

let app: AppSession;

async function waitForHash(hash: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if ((await app.run<string>("done(location.hash)")) === hash) return;
    await sleep(100);
  }
  throw new Error(`never reached ${hash}: at ${await app.run<string>("done(location.hash)")}`);
}

async function clickText(text: string): Promise<void> {
  const found = await app.run<boolean>(
    `const text = args[0];
     const target = [...document.querySelectorAll("a, button")].find((el) => el.textContent.trim() === text && !el.disabled);
     if (target) target.click();
     done(!!target);`,
    text,
  );
  if (!found) throw new Error(`nothing to click named ${text}`);
}

beforeAll(async () => {
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
});

describe("projects from the start page", () => {
  it("creates a project, lists it and opens it again", async () => {
    await waitForHash("#/mainpage");
    await sleep(500);
    await app.screenshot("start-page-buttons");
    expect(await app.run<boolean>(`done([...document.querySelectorAll("button")].some((b) => b.textContent === "Cloud Backups" && b.disabled))`)).toBe(true);

    await clickText("New Project");
    await waitForHash("#/Newproject");
    // The hash changes before the new page has rendered.
    const input = await app.driver.wait(until.elementLocated(By.css('input[placeholder="project_name"]')), 10_000);
    await input.sendKeys("Dragons");
    await app.screenshot("new-project-page");
    await clickText("Create");
    await waitForHash("#/CategoryViewer");
    // The page moves on while the new project is still being opened.
    const lastLoaded = () => app.run<string>(`done(JSON.parse(localStorage.getItem("last-loaded-project") ?? '""'))`);
    for (let i = 0; i < 50 && (await lastLoaded()) !== "Dragons"; i++) await sleep(100);
    expect(await lastLoaded()).toBe("Dragons");

    await app.run("location.hash = '#/mainpage'; done()");
    await waitForHash("#/mainpage");
    await clickText("Open Project");
    await waitForHash("#/OpenProject");
    for (let i = 0; i < 50 && !(await app.run<boolean>(`done(document.body.textContent.includes("Dragons"))`)); i++) await sleep(100);
    await app.screenshot("open-project-page");
    await clickText("Dragons");
    await waitForHash("#/CategoryViewer");
  });
});
