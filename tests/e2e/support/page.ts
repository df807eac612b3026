// What a person does and sees in the page, for journeys through the real
// window: find and click controls by their text, wait for a route or a text,
// and the page's own record of uncaught errors (the test build's start-up
// script keeps it from the first script on).
import { By, Origin, until, type WebElement } from "selenium-webdriver";
import { waitFor, type AppSession } from "./app";

export interface PageError {
  kind: "error" | "unhandledrejection";
  message: string;
  stack: string;
}

export function pageOf(app: AppSession) {
  const { driver } = app;

  const hash = () => app.run<string>("done(location.hash)");

  async function waitForHash(expected: string, ms = 30_000): Promise<void> {
    const reached = await waitFor(async () => ((await hash()) === expected ? true : undefined), ms).catch(() => false);
    if (!reached) throw new Error(`never reached ${expected}: at ${await hash()}`);
  }

  // The enabled link or button whose whole text is `text`, once it is on the
  // page; only inside the element whose data-slot is `within` when given.
  function control(text: string, within?: string, ms = 30_000): Promise<WebElement> {
    const literal = JSON.stringify(text);
    const scope = within ? `//*[@data-slot=${JSON.stringify(within)}]` : "";
    return driver.wait(
      until.elementLocated(
        By.xpath(
          `${scope}//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
        ),
      ),
      ms,
      `nothing to click named ${text}`,
    );
  }

  async function click(text: string, within?: string): Promise<void> {
    await (await control(text, within)).click();
  }

  async function waitForText(text: string, ms = 30_000): Promise<void> {
    let failure: unknown;
    const shows = async () => {
      try {
        return (await app.run<unknown>("done(document.body.textContent.includes(args[0]))", text)) === true
          ? true
          : undefined;
      } catch (error) {
        // A script can fail while the view is being replaced; ask again.
        failure = error;
        return undefined;
      }
    };
    await waitFor(shows, ms).catch(() => {
      throw new Error(
        `the page never showed ${JSON.stringify(text)}${failure ? ` (last failure: ${String(failure)})` : ""}`,
      );
    });
  }

  const element = (css: string, ms = 30_000) =>
    driver.wait(until.elementLocated(By.css(css)), ms, `nothing matches ${css}`);

  // Opens a route as a link would and waits for its view (or where it leads) to draw.
  async function open(path: string, shown = path): Promise<void> {
    await app.run("location.hash = args[0]; done()", `#${path}`);
    await waitForHash(`#${shown}`);
    await settle();
  }

  // Waits until the page is still: no animation or transition running (those
  // that never end, a spinner's, aside) and nothing in the document changed
  // for `quietMs`, two frames drawn after. A condition, not a pause: on a
  // busy machine it takes as long as the page needs, within `ms`. False when
  // the page kept changing all that time.
  async function settle(quietMs = 150, ms = 45_000): Promise<boolean> {
    const still = await app.run<boolean>(
      `const [quiet, limit] = args;
       const end = performance.now() + limit;
       let changed = performance.now();
       const watcher = new MutationObserver(() => (changed = performance.now()));
       watcher.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
       const frame = () => new Promise((r) => requestAnimationFrame(r));
       const moving = () => document.getAnimations().some((a) => a.playState === "running" && a.effect?.getComputedTiming().endTime !== Infinity);
       try {
         for (;;) {
           await frame();
           if (moving()) changed = performance.now();
           if (performance.now() - changed >= quiet) break;
           if (performance.now() > end) return done(false);
         }
         await frame();
         await frame();
         done(true);
       } finally {
         watcher.disconnect();
       }`,
      quietMs,
      ms,
    );
    return still === true;
  }

  // A click where `css` is drawn, at the centre of its box, brought into view
  // first: for targets WebDriver will not click itself (SVG groups, tiles
  // inside custom scroll areas).
  async function clickOn(css: string, index = 0): Promise<void> {
    await element(css);
    const at = await app.run<{ x: number; y: number }>(
      `const e = document.querySelectorAll(args[0])[args[1]]; e.scrollIntoView({ block: "nearest" });
       const r = e.getBoundingClientRect(); done({ x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) })`,
      css,
      index,
    );
    await driver
      .actions()
      .move({ origin: Origin.VIEWPORT, ...at })
      .pause(50)
      .click()
      .perform();
  }

  // The next open, save or confirm dialog is answered with `path` by the test build.
  async function answerNextDialog(path: string): Promise<void> {
    const queued = await app.invoke("plugin:e2e|dialog", { answers: [path] });
    if (!queued.ok || queued.value !== 1)
      throw new Error(`the dialog answer was not queued alone: ${JSON.stringify(queued)}`);
  }

  // How many scripted dialog answers are still waiting: one left after an
  // action that should have asked for a path means the page never asked.
  async function pendingAnswers(): Promise<number> {
    const queued = await app.invoke("plugin:e2e|dialog", { answers: [] });
    if (!queued.ok) throw new Error(`the dialog queue did not answer: ${JSON.stringify(queued)}`);
    return Number(queued.value);
  }

  const consoleErrors = () => app.run<string[]>("done(window.__ovConsoleErrors ? [...window.__ovConsoleErrors] : [])");

  const errors = () => app.run<PageError[]>("done(window.__ovPageErrors ? [...window.__ovPageErrors] : null)");

  // Fails on any uncaught error or unhandled rejection so far, and on an
  // empty #root: both are what a person sees as a blank or broken window.
  async function expectHealthy(where: string): Promise<void> {
    const seen = await errors();
    if (seen === null) throw new Error(`${where}: the page has no error record (is this the test build?)`);
    if (seen.length > 0) {
      const logged = await consoleErrors();
      throw new Error(
        `${where}: the page raised ${seen.length} error(s):\n${seen.map((e) => `${e.kind}: ${e.message}\n${e.stack}`).join("\n")}` +
          (logged.length > 0 ? `\nand logged:\n${logged.join("\n")}` : ""),
      );
    }
    const children = await app.run<number>("done(document.getElementById('root')?.childElementCount ?? 0)");
    if (children === 0) throw new Error(`${where}: #root is empty`);
  }

  // Every rendered card image (data or blob URLs) inside `css`, once at least `count` are drawn.
  async function renderedImages(css: string, count = 1, ms = 30_000): Promise<number> {
    return waitFor(async () => {
      const n = await app.run<number>(
        `done([...document.querySelectorAll(args[0] + " img")].filter((i) => (i.src.startsWith("data:image/png") || i.src.startsWith("blob:")) && i.complete && i.naturalWidth > 0).length)`,
        css,
      );
      return n >= count ? n : undefined;
    }, ms).catch(async () => {
      await app.screenshot("no-rendered-cards");
      throw new Error(`fewer than ${count} rendered card image(s) in ${css}`);
    });
  }

  return {
    consoleErrors,
    hash,
    waitForHash,
    control,
    click,
    clickOn,
    answerNextDialog,
    pendingAnswers,
    waitForText,
    element,
    open,
    settle,
    errors,
    expectHealthy,
    renderedImages,
  };
}

export type Page = ReturnType<typeof pageOf>;
