// Every page of the application, in the real window on the shipped bundle,
// with a project that has something of every kind: a person's way through
// cards, their text, printing, the table, layouts, categories, settings and
// help. Each step fails on any uncaught error or unhandled rejection since the
// page started, and on an empty #root. Pictures are taken of the X window:
// the engine's own snapshot leaves out composited layers such as the turning
// card faces.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, Origin, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, screenshotWindow, startApp, waitFor, type AppSession, type Home, countOf } from "./support/app";
import {
  fixtureCards,
  loadStoredProject,
  openFixtureProject,
  PROJECT,
  SYMBOL_NAME,
  writeFixtureProject,
} from "./support/fixture";
import { tool, written } from "./support/output";
import { pageOf, type Page } from "./support/page";

let home: Home;
let app: AppSession;
let page: Page;

const shot = (name: string) => screenshotWindow(`journey-${name}`, app.windowId());

// The route table's paths, each opened with the project open, and where each
// lands: "/" and "/example" lead to the start page, and so does the cloud
// backup list while nobody is signed in.
const LANDS_ELSEWHERE: [string, string][] = [
  ["/", "/mainpage"],
  ["/example", "/mainpage"],
  ["/CloudBackups", "/mainpage"],
];
const SHOWN_IN_PLACE = [
  "/mainpage",
  "/newproject",
  "/categoryviewer",
  "/imagegen",
  "/layout",
  "/CardViewer",
  "/tests",
  "/printpage",
  "/OpenProject",
  "/account",
  "/settings",
  "/ImportProject",
  "/cardtable",
  "/help",
];
const ROUTES: [string, string][] = [
  ...LANDS_ELSEWHERE,
  ...SHOWN_IN_PLACE.map((path): [string, string] => [path, path]),
];

async function closeDialog(): Promise<void> {
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(
    async () =>
      (await app.run<number>(`done(document.querySelectorAll('[role="dialog"]').length)`)) === 0 ? true : undefined,
    60_000,
  ).catch(() => {
    throw new Error("the dialog stayed open");
  });
}

const byLabel = (label: string) => page.element(`[aria-label=${JSON.stringify(label)}]`);

async function hover(element: WebElement): Promise<void> {
  await app.driver.actions().move({ origin: element }).perform();
}

// The rendered image's src inside `css`, to see it change.
const imageSource = (css: string) => app.run<string>("done(document.querySelector(args[0])?.src ?? '')", css);

// A card's stored text property.
async function storedText(cardName: string, property: string): Promise<string | undefined> {
  const data = await loadStoredProject(home);
  const card = data.cards.find((c) => c.name === cardName);
  const value = card?.properties.find((p) => p.name === property);
  return value?.type === "text" ? value.value : undefined;
}

async function waitForStoredText(cardName: string, property: string, expected: string): Promise<void> {
  let seen: string | undefined;
  await waitFor(
    async () => ((seen = await storedText(cardName, property)) === expected ? true : undefined),
    60_000,
  ).catch(() => {
    throw new Error(`${cardName}'s ${property} is stored as ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`);
  });
}

beforeAll(async () => {
  home = makeHome();
  await writeFixtureProject(home);
  app = await startApp({ home });
  page = pageOf(app);
  await openFixtureProject(page);
});

afterAll(async () => {
  // Failures the page only logs (card renders, image picks) are shown for whoever reads the run.
  const logged = page ? await page.consoleErrors().catch(() => []) : [];
  if (logged.length > 0) console.warn(`the page logged ${logged.length} error(s):\n${logged.join("\n")}`);
  await app?.stop();
});

describe("the page's error record", () => {
  it("catches an uncaught error, an unhandled rejection and what the page logs as an error", async () => {
    await app.run(
      `setTimeout(() => { throw new Error("thrown on purpose"); }); Promise.reject(new Error("rejected on purpose")); done()`,
    );
    await page.settle();
    const seen = await page.errors();
    expect(seen?.map((e) => `${e.kind}: ${e.message}`).sort()).toEqual([
      "error: thrown on purpose",
      "unhandledrejection: rejected on purpose",
    ]);
    await app.run(`console.error("logged on purpose", new Error("with its cause")); done()`);
    expect((await page.consoleErrors()).at(-1)).toBe("logged on purpose Error: with its cause");
    // Forget them, so the journey's own checks start clean.
    await app.run("window.__ovPageErrors.length = 0; window.__ovConsoleErrors.length = 0; done()");
  });

  // A resize observer that changes what it observes leaves that change for
  // the next frame, and the engine says so with an error event of no error:
  // a notice the standard asks for, not a failure of the page.
  it("leaves out the engine's notice of a resize observer's loop, and keeps an error thrown beside it", async () => {
    const heard = await app.run<string[]>(`
      const heard = [];
      const listen = (event) => heard.push(String(event.message));
      window.addEventListener("error", listen);
      const box = document.createElement("div");
      document.body.append(box);
      let grown = 0;
      const observer = new ResizeObserver(() => {
        if (grown++ < 5) box.style.height = grown * 10 + "px";
      });
      observer.observe(box);
      for (let frame = 0; frame < 10; frame++) await new Promise((drawn) => requestAnimationFrame(drawn));
      setTimeout(() => { throw new Error("thrown beside it"); });
      await new Promise((later) => setTimeout(later, 50));
      observer.disconnect();
      box.remove();
      window.removeEventListener("error", listen);
      done(heard);`);
    // The engine did give its notice.
    expect(heard.some((message) => message.startsWith("ResizeObserver loop"))).toBe(true);
    expect((await page.errors())?.map((e) => `${e.kind}: ${e.message}`)).toEqual(["error: thrown beside it"]);
    await app.run("window.__ovPageErrors.length = 0; done()");
  });
});

describe("every route of the route table", () => {
  it.each(ROUTES)("%s shows a page without errors", async (path, shown) => {
    await page.open(path, shown);
    await page.settle(300);
    await page.expectHealthy(path);
  });
});

describe("the card viewer", () => {
  const tile = (id: string) => `[data-slot="card-tile"][data-card-id="${id}"]`;
  const salamander = fixtureCards[0]!;

  it("draws the front and back of every card", async () => {
    await page.open("/CardViewer");
    await page.renderedImages('[data-slot="card-grid"]', fixtureCards.length * 2);
    await page.settle();
    await shot("card-viewer");
    await page.expectHealthy("card viewer");
  });

  it("selects a tile, flips it and edits a value of the card", async () => {
    await (await page.element(`${tile(salamander.id)} [data-slot="card-front"] img`)).click();
    const name = await byLabel("Internal ID");
    await app.driver.wait(
      async () => (await name.getAttribute("value")) === salamander.name,
      60_000,
      "the card was not selected",
    );

    const flipper = `${tile(salamander.id)} .react-card-back`;
    const backTurn = () => app.run<string>("done(document.querySelector(args[0]).style.transform)", flipper);
    const before = await backTurn();
    await hover(await page.element(tile(salamander.id)));
    await (await page.element(`${tile(salamander.id)} button[aria-label="Flip card ${salamander.name}"]`)).click();
    await app.driver.wait(async () => (await backTurn()) !== before, 60_000, "the tile did not turn");
    // The flip does not change the selection.
    expect(await name.getAttribute("value")).toBe(salamander.name);
    await page.settle(); // the turning animation
    await shot("card-viewer-flipped");

    const front = `${tile(salamander.id)} [data-slot="card-front"] img`;
    const drawn = await imageSource(front);
    const title = await byLabel("Title");
    await title.sendKeys(Key.END, " Rex");
    await app.driver.wait(async () => (await title.getAttribute("value")) === "Salamander Rex", 60_000);
    await waitForStoredText(salamander.name, "Title", "Salamander Rex");
    await app.driver.wait(async () => (await imageSource(front)) !== drawn, 60_000, "the tile was not drawn again");
    await page.expectHealthy("card viewer after an edit");
  });

  it("edits the card's text with Ctrl+B and a symbol in the text editor", async () => {
    await (await byLabel("Edit Rules text")).click();
    const area = await byLabel("Card text");
    const rules = (salamander.properties[1] as { value: string }).value;
    await app.driver.wait(
      async () => (await area.getAttribute("value")) === rules,
      60_000,
      "the text editor does not show the rules",
    );
    await page.renderedImages('[role="dialog"]', 1);
    // The sheet slides in from the right.
    await waitFor(
      async () =>
        (await app.run<number>(`done(document.querySelector('[role="dialog"]').getBoundingClientRect().x)`)) === 0
          ? true
          : undefined,
      60_000,
    );

    // "Deals" in bold, then the symbol at the very end.
    await app.run(
      "const a = document.querySelector('[aria-label=\"Card text\"]'); a.focus(); a.setSelectionRange(0, 5); done()",
    );
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("b").keyUp(Key.CONTROL).perform();
    const bold = `{b}Deals{b}${rules.slice(5)}`;
    await app.driver.wait(
      async () => (await area.getAttribute("value")) === bold,
      60_000,
      "Ctrl+B did not wrap the selection",
    );
    // The sidebar's own Ctrl+B did not take the key.
    expect(
      await app.run<string | null>(
        `done(document.querySelector('[data-slot="sidebar"]')?.getAttribute("data-state") ?? null)`,
      ),
    ).toBe("expanded");

    // The caret goes to the end as a person puts it there, then the symbol is picked.
    await page.settle();
    await area.click();
    await area.sendKeys(Key.chord(Key.CONTROL, Key.END));
    await page.clickOn(`[data-slot="symbol-grid"] [role="button"][aria-label="${SYMBOL_NAME}"]`);
    const withSymbol = `${bold}{$${SYMBOL_NAME}}`;
    await app.driver
      .wait(async () => (await area.getAttribute("value")) === withSymbol, 60_000)
      .catch(async () => {
        await shot("debug-symbol");
        throw new Error(
          `the text reads ${JSON.stringify(await area.getAttribute("value"))}, not ${JSON.stringify(withSymbol)}`,
        );
      });
    await waitForStoredText(salamander.name, "Rules", withSymbol);

    await (await page.control("Flip Card")).click();
    await page.settle(); // the turning animation
    await shot("text-editor");
    await page.expectHealthy("text editor");
    await closeDialog();
  });

  it("exports the selected card as a PNG image", async () => {
    const target = join(home.tmp, "salamander.png");
    await page.answerNextDialog(target);
    await page.click("Export Card as PNG");
    await written(target);
    const bytes = readFileSync(target);
    expect([...bytes.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    expect(tool("identify", "-format", "%w %h", target)).toBe("250 350");
    await page.expectHealthy("card export");
  });
});

describe("the print page", () => {
  it("raises quantities, previews and writes the sheets as PDF and ZIP", async () => {
    await page.open("/printpage");
    await page.renderedImages('[data-testid="print-card-tile"]', fixtureCards.length * 2);
    const ups = await app.driver.findElements(By.css('[aria-label^="Increase quantity of "]'));
    await ups[0]!.click();
    await ups[0]!.click();
    await ups[2]!.click();
    const quantities = () =>
      app.run<string[]>(`done([...document.querySelectorAll('[data-testid="quantity"]')].map((q) => q.textContent))`);
    await app.driver.wait(async () => (await quantities()).join() === "2,0,1", 60_000, "the quantities did not go up");
    await (await page.element("#print-backside")).click();

    await page.click("Print Preview");
    await page.renderedImages('[role="dialog"]', 1);
    await page.settle(500);
    await shot("print-preview");
    await closeDialog();

    const pdf = join(home.tmp, "bestiary.pdf");
    await page.answerNextDialog(pdf);
    await page.click("Print", "sidebar-inset");
    await written(pdf);
    const info = tool("pdfinfo", pdf);
    // Three copies and their backs fit on one sheet each way.
    expect(info).toMatch(/^Pages:\s+2$/m);

    const zip = join(home.tmp, "bestiary.zip");
    await page.answerNextDialog(zip);
    await page.click("Print", "sidebar-inset");
    await written(zip);
    expect(tool("unzip", "-t", zip)).toMatch(/No errors detected/);
    expect(tool("unzip", "-Z1", zip).trim().split("\n")).toEqual([`${PROJECT}[1].png`, `${PROJECT}[2].png`]);

    const quick = join(home.tmp, "quick.zip");
    await page.answerNextDialog(quick);
    await page.click("Quick Print as ZIP");
    await written(quick);
    expect(tool("unzip", "-t", quick)).toMatch(/No errors detected/);
    expect(tool("unzip", "-Z1", quick).trim().split("\n")).toHaveLength(6);
    await shot("print-page");
    await page.expectHealthy("print page");
  });
});

describe("the card table", () => {
  it("draws a card, turns it and drags it", async () => {
    await page.open("/cardtable");
    const deck = await page.element('[data-testid="deck"]');
    await page.renderedImages('[data-testid="deck"]', 1);
    await deck.click();
    const card = await page.element('[data-testid="table-card"]');
    await app.driver.wait(async () => (await card.getAttribute("data-face")) === "back", 60_000);
    await page.renderedImages('[data-testid="table-card"]', 2);
    // Let the card land before it is touched.
    await app.driver.wait(async () => (await countOf(app, '[data-testid="flying-card"]')) === 0, 60_000);
    await card.click();
    await app.driver.wait(
      async () => (await card.getAttribute("data-face")) === "front",
      60_000,
      "the card did not turn",
    );
    // It is taken once it has finished turning.
    await page.settle();

    const at = () =>
      app.run<{ x: number; y: number }>(
        "const r = document.querySelector('[data-testid=\"table-card\"]').getBoundingClientRect(); done({ x: r.x, y: r.y })",
      );
    const start = await at();
    const movedBy = (dx: number, dy: number) =>
      waitFor(async () => {
        const now = await at();
        return Math.abs(now.x - start.x - dx) < 3 && Math.abs(now.y - start.y - dy) < 3 ? now : undefined;
      }, 60_000).catch(async () => {
        throw new Error(
          `the card moved from ${JSON.stringify(start)} to ${JSON.stringify(await at())}, not by (${dx}, ${dy})`,
        );
      });
    // As a person drags: the card follows the pointer, and the button is let
    // go once it is seen where it should be, however busy the page is.
    await app.driver
      .actions()
      .move({ origin: card })
      .press()
      .move({ origin: Origin.POINTER, x: 60, y: 30, duration: 100 })
      .move({ origin: Origin.POINTER, x: 90, y: 50, duration: 200 })
      .perform();
    await movedBy(150, 80);
    await app.driver.actions().release().perform();
    const end = await movedBy(150, 80);
    expect(end).toBeDefined();
    // A drag is no click: the card still shows its front once all is still.
    await page.settle(300);
    expect(await card.getAttribute("data-face")).toBe("front");
    await page.settle(600);
    await shot("card-table");
    await page.expectHealthy("card table");
  });
});

describe("the layout editor", () => {
  // Where a point of the layout is on the screen, in the preview that keeps the layout's proportions.
  const onScreen = (x: number, y: number) =>
    app.run<{ x: number; y: number }>(
      `const img = document.querySelector('[data-slot="layout-preview"]');
       const r = img.getBoundingClientRect();
       const [w, h] = args[2];
       const scale = Math.min(r.width / w, r.height / h);
       done({ x: Math.round(r.x + (r.width - w * scale) / 2 + args[0] * scale), y: Math.round(r.y + (r.height - h * scale) / 2 + args[1] * scale) });`,
      x,
      y,
      [250, 350],
    );

  const storedArt = async () => {
    const data = await loadStoredProject(home);
    return data.layouts.find((l) => l.id === "layout-creature-front")!.elements.find((e) => e.id === "el-art")!.pos;
  };

  async function dragOnScreen(from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
    const body = await app.driver.findElement(By.css("body"));
    const rect = await body.getRect();
    // Viewport coordinates relative to the body's centre.
    const rel = (p: { x: number; y: number }) => ({
      x: Math.round(p.x - rect.width / 2),
      y: Math.round(p.y - rect.height / 2),
    });
    const a = rel(from);
    const b = rel(to);
    await app.driver
      .actions()
      .move({ origin: body, ...a })
      .pause(100)
      .press()
      .move({ origin: body, x: Math.round((a.x + b.x) / 2), y: Math.round((a.y + b.y) / 2), duration: 150 })
      .move({ origin: body, ...b, duration: 150 })
      .pause(100)
      .release()
      .perform();
  }

  it("selects, drags and resizes an element in the preview", async () => {
    await page.open("/layout");
    const preview = await page.element('[data-slot="layout-preview"]');
    await app.driver.wait(async () => (await preview.getAttribute("naturalWidth")) !== "0", 30_000);
    const before = await storedArt();

    // A click on the picture selects the image element.
    const artCentre = await onScreen(before.x + before.width / 2, before.y + before.height / 2);
    await dragOnScreen(artCentre, artCentre);
    await page.waitForText("Selected Element");
    const selected = () =>
      app.run<string>(
        `done([...document.querySelectorAll('[data-slot="element-list"] button')].find((b) => b.className.includes("secondary"))?.textContent ?? "")`,
      );
    await app.driver.wait(async () => (await selected()) !== "", 60_000, "no element was selected");
    const selectedLabel = await selected();

    // Dragged by (20, 10) layout pixels.
    const from = await onScreen(before.x + before.width / 2, before.y + before.height / 2);
    const to = await onScreen(before.x + before.width / 2 + 20, before.y + before.height / 2 + 10);
    await dragOnScreen(from, to);
    let moved = before;
    await waitFor(async () => {
      moved = await storedArt();
      return moved.x !== before.x ? moved : undefined;
    }, 60_000).catch(() => {
      throw new Error(`the element stayed at ${JSON.stringify(moved)}`);
    });
    expect(Math.abs(moved.x - (before.x + 20))).toBeLessThanOrEqual(2);
    expect(Math.abs(moved.y - (before.y + 10))).toBeLessThanOrEqual(2);
    expect([moved.width, moved.height]).toEqual([before.width, before.height]);

    // Its right edge pulled out by 30.
    const edge = await onScreen(moved.x + moved.width, moved.y + moved.height / 2);
    const out = await onScreen(moved.x + moved.width + 30, moved.y + moved.height / 2);
    await dragOnScreen(edge, out);
    let resized = moved;
    await waitFor(async () => {
      resized = await storedArt();
      return resized.width !== moved.width ? resized : undefined;
    }, 60_000).catch(() => {
      throw new Error(`the element kept its size ${JSON.stringify(resized)}`);
    });
    expect(Math.abs(resized.width - (moved.width + 30))).toBeLessThanOrEqual(2);
    expect([resized.x, resized.y, resized.height]).toEqual([moved.x, moved.y, moved.height]);
    expect(await selected()).toBe(selectedLabel);
    await page.settle(300);
    await shot("layout-editor");
    await page.expectHealthy("layout editor");
  });

  it("shows no preview while the layout has no width, and the preview again once it has one", async () => {
    const previews = () => countOf(app, '[data-slot="layout-preview"]');
    const width = await page.element("input#layout-width");
    const stored = (await width.getAttribute("value")) ?? "";
    expect(Number(stored)).toBeGreaterThan(0);
    const erase = Array<string>(stored.length).fill(Key.BACK_SPACE);
    await width.sendKeys(Key.END, ...erase, "0");
    await app.driver.wait(async () => (await width.getAttribute("value")) === "0", 60_000, "the width was not typed");
    await app.driver.wait(async () => (await previews()) === 0, 60_000, "the last layout's preview stayed");
    await width.sendKeys(Key.BACK_SPACE, stored);
    await app.driver.wait(async () => (await previews()) === 1, 60_000, "no preview came back");
    await app.driver.wait(async () => (await width.getAttribute("value")) === stored, 60_000);
    await page.expectHealthy("layout editor without a width");
  });
});

describe("the category editor, settings and help", () => {
  it("shows the category tree and a child category's details", async () => {
    await page.open("/categoryviewer");
    const labels = await waitFor(async () => {
      const found = await app.run<string[]>(
        `done([...document.querySelectorAll('[data-testid="category-node"]')].map((n) => n.textContent))`,
      );
      return found.length >= 2 ? found : undefined;
    }, 60_000);
    expect(labels).toEqual(expect.arrayContaining(["Creature", "Dragon"]));
    await page.clickOn('[data-testid="category-node"] circle', labels.indexOf("Dragon"));
    const name = await page.element("#category-name");
    await app.driver.wait(async () => (await name.getAttribute("value")) === "Dragon", 60_000);
    const fields = await app.run<string[]>(
      `done([...document.querySelectorAll('[aria-label="Field Name"]')].map((i) => i.value))`,
    );
    expect(fields).toEqual(["Title", "Rules", "Element", "Art", "Lore"]);
    await page.settle(300);
    await shot("category-editor");
    await page.expectHealthy("category editor");
  });

  it("shows the settings", async () => {
    await page.open("/settings");
    await page.waitForText("Default Layout Settings");
    await page.waitForText("Theme Settings");
    await shot("settings");
    await page.expectHealthy("settings");
  });

  it("shows help topics and their sections", async () => {
    await page.open("/help");
    await page.waitForText("Help Topics");
    const topics = await app.driver.findElements(By.css("aside button"));
    expect(topics.length).toBeGreaterThan(1);
    await topics[1]!.click();
    await app.driver.wait(async () => (await topics[1]!.getAttribute("aria-pressed")) === "true", 60_000);
    const sections = await app.driver.findElements(By.css('[data-slot="help-sections"] button'));
    if (sections.length > 1) await sections[1]!.click();
    await page.settle();
    await shot("help");
    await page.expectHealthy("help");
  });
});
