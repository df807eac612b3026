// The self-test page in the real application: every suite runs against the
// real services, the image suite on the icon fetched from the page's own files.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type AppSession } from "./support/app";
import { pageOf } from "./support/page";

let app: AppSession;

beforeAll(async () => {
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
});

interface Shown {
  cards: number;
  passed: number;
  awaiting: number;
  failures: string[];
}

const shown = () =>
  app.run<Shown>(`
    const cards = [...document.querySelectorAll('[data-slot="card"]')];
    const text = (card) => card.textContent;
    done({
      cards: cards.length,
      passed: cards.filter((card) => text(card).includes("Test Passed")).length,
      awaiting: cards.filter((card) => text(card).includes("Awaiting Test Results")).length,
      failures: cards.filter((card) => text(card).includes("Test Failed")).map(text),
    });`);

describe("self-test page", () => {
  it("runs all fourteen suites and shows them passed", { timeout: 300_000 }, async () => {
    await app.run("location.hash = '#/tests'; done()");
    await waitFor(async () =>
      (await app.run<boolean>(`done(document.body.textContent.includes("Run Tests"))`)) ? true : undefined,
    );
    expect((await shown()).cards).toBe(0);
    await app.run(
      `[...document.querySelectorAll("button")].find((b) => b.textContent === "Run Tests").click(); done()`,
    );
    // Every suite has its result; on a busy machine that takes minutes.
    let state = await shown();
    await waitFor(async () => {
      state = await shown();
      return state.cards > 0 && state.awaiting === 0 ? true : undefined;
    }, 240_000).catch(() => undefined);
    // Let the last results reach the screen before the picture.
    await pageOf(app).settle();
    await app.screenshot("self-tests-passed");
    expect(state).toEqual({ cards: 14, passed: 14, awaiting: 0, failures: [] });
    const durations = await app.run<string[]>(
      `done([...document.querySelectorAll('[data-slot="card"] p')].map((p) => p.textContent).filter((t) => t.startsWith("Test took")))`,
    );
    expect(durations).toHaveLength(14);
    for (const line of durations) expect(line).toMatch(/^Test took \d+\.\d\d seconds?$/);
    // What the suites did raised nothing in the page itself.
    await pageOf(app).expectHealthy("self-test page");
  });
});
