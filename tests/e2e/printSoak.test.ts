// Printing again and again in one application: the sheets as PDF, the sheets
// as ZIP and the quick-print ZIP in turn, backs included, each answered
// through the test build's dialog queue and each file checked. Raw bytes of
// every size cross the bridge many times, so a fault in how the host hands
// requests and replies back to the engine shows here as a crash or a torn
// file. OV_SOAK_ROUNDS sets how many rounds of three (bench/print-soak-asan
// runs many more under AddressSanitizer).
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, startApp, type AppSession, type Home } from "./support/app";
import { fixtureCards, openFixtureProject, PROJECT, writeFixtureProject } from "./support/fixture";
import { tool, writeLimit, written } from "./support/output";
import { pageOf, type Page } from "./support/page";

const ROUNDS = Number(process.env.OV_SOAK_ROUNDS ?? 5);

let home: Home;
let app: AppSession;
let page: Page;

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home);
  app = await startApp({ home });
  page = pageOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  await app?.stop();
});

function alive(): boolean {
  try {
    process.kill(app.pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Waits for the file; when it never comes, says whether the page ever asked
// where to write it and what it logged as errors.
async function printed(path: string, items: number, what: string): Promise<void> {
  try {
    await written(path, writeLimit(items));
  } catch (error) {
    const waiting = await page.pendingAnswers().catch((e: unknown) => `unknown (${String(e)})`);
    const logged = await page.consoleErrors().catch(() => []);
    throw new Error(
      `${String(error)} (${what}): ${waiting === 1 ? "the page never asked where to write it" : `${waiting} dialog answer(s) still queued`}` +
        (logged.length > 0 ? `; the page logged:\n${logged.join("\n")}` : "; the page logged no error"),
      { cause: error },
    );
  }
}

// The PDF's pages are the ZIP's sheets, pixel for pixel: each sheet an RGB
// PNG whose deflated rows went into its page as they stand (the PNG
// predictor), not decoded and compressed again.
function sameSheets(pdf: string, zip: string, dir: string): void {
  mkdirSync(dir, { recursive: true });
  tool("unzip", "-o", "-q", zip, "-d", dir);
  tool("pdfimages", "-png", pdf, join(dir, "page"));
  const bytes = readFileSync(pdf).toString("latin1");
  expect(bytes.match(/\/Predictor 15/g)).toHaveLength(2);
  for (const n of [1, 2]) {
    // ImageMagick would read "[1]" in a name as the frame to take.
    const sheet = join(dir, `sheet-${n}.png`);
    copyFileSync(join(dir, `${PROJECT}[${n}].png`), sheet);
    // Colour type 2: RGB, 8 bits.
    expect([...readFileSync(sheet).subarray(24, 26)]).toEqual([8, 2]);
    const compared = spawnSync("compare", ["-metric", "AE", sheet, join(dir, `page-00${n - 1}.png`), "null:"], {
      encoding: "utf8",
    });
    expect(compared.stderr.trim()).toBe("0");
  }
}

describe("printing many times in one run", () => {
  it(
    `writes PDF, ZIP and quick-print ZIP ${ROUNDS} times each, with backs`,
    { timeout: 120_000 + ROUNDS * 60_000 },
    async () => {
      await page.open("/printpage");
      await page.renderedImages('[data-testid="print-card-tile"]', fixtureCards.length * 2);
      await page.click("Add All", "sidebar-inset");
      await (await page.element("#print-backside")).click();
      const quantities = () =>
        app.run<string[]>(`done([...document.querySelectorAll('[data-testid="quantity"]')].map((q) => q.textContent))`);
      await app.driver.wait(
        async () => (await quantities()).every((q) => q === "1"),
        60_000,
        "Add All did not add every card",
      );

      for (let round = 1; round <= ROUNDS; round++) {
        const pdf = join(home.tmp, `sheets-${round}.pdf`);
        await page.answerNextDialog(pdf);
        await page.click("Print", "sidebar-inset");
        await printed(pdf, 2, `round ${round}, the sheets as PDF`);
        // Three fronts on one sheet, their backs on another.
        expect(tool("pdfinfo", pdf)).toMatch(/^Pages:\s+2$/m);

        const zip = join(home.tmp, `sheets-${round}.zip`);
        await page.answerNextDialog(zip);
        await page.click("Print", "sidebar-inset");
        await printed(zip, 2, `round ${round}, the sheets as ZIP`);
        expect(tool("unzip", "-t", zip)).toMatch(/No errors detected/);
        expect(tool("unzip", "-Z1", zip).trim().split("\n")).toEqual([`${PROJECT}[1].png`, `${PROJECT}[2].png`]);
        if (round === 1) sameSheets(pdf, zip, join(home.tmp, "sheets-1"));

        const quick = join(home.tmp, `quick-${round}.zip`);
        await page.answerNextDialog(quick);
        await page.click("Quick Print as ZIP", "sidebar-inset");
        await printed(quick, fixtureCards.length * 2, `round ${round}, the quick print`);
        expect(tool("unzip", "-t", quick)).toMatch(/No errors detected/);
        expect(tool("unzip", "-Z1", quick).trim().split("\n")).toHaveLength(fixtureCards.length * 2);

        expect(alive(), `the application ended during round ${round}`).toBe(true);
        await page.expectHealthy(`print round ${round}`);
      }
    },
  );
});
