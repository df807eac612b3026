// Starts the real application under the test X server and drives it through
// WebKitWebDriver. Each session gets a throw-away home unless one is passed,
// so local storage, IndexedDB and project files never leak between runs.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder, By, until, type WebDriver, type WebElement } from "selenium-webdriver";
import { findWindows, observeProcesses, Printed, recordFarewell, withLimit, type Observation } from "./observe";
import { processTree, reap, type Seen } from "./processes";

export { dialogWindows, findWindows, searchWindows, type Observation } from "./observe";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");
export const buildDir = process.env.OV_BUILD_DIR ?? join(repoRoot, "build");
export const e2eBinary = join(buildDir, "ombrelvistan-e2e");
export const releaseBinary = join(buildDir, "ombrelvistan");
export const artifactsDir = join(repoRoot, "artifacts", "e2e");

export interface Home {
  root: string;
  dataHome: string;
  configHome: string;
  tmp: string;
  appData: string; // what the path service reports as the application data directory
  env: NodeJS.ProcessEnv;
}

// Homes made here, for the end of the test file to remove once nothing runs in them.
const madeHomes: string[] = [];
export function takeMadeHomes(): string[] {
  return madeHomes.splice(0);
}

// `parent` holds the home; the system's temporary folder unless given.
export function makeHome(parent = tmpdir()): Home {
  mkdirSync(parent, { recursive: true });
  const root = mkdtempSync(join(parent, "ov-e2e-"));
  madeHomes.push(root);
  const dataHome = join(root, "data");
  const configHome = join(root, "config");
  const tmp = join(root, "tmp");
  for (const dir of [dataHome, configHome, tmp]) mkdirSync(dir, { recursive: true });
  const env = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: configHome,
    XDG_CACHE_HOME: join(root, "cache"),
    TMPDIR: tmp,
    // No accessibility bus or portal under the test server; their timeouts would only slow start-up.
    NO_AT_BRIDGE: "1",
    GTK_USE_PORTAL: "0",
  };
  return { root, dataHome, configHome, tmp, appData: join(dataHome, "com.ombrelvistan.app"), env };
}

export function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolvePort(port));
    });
  });
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function waitForDriver(url: string, child: ChildProcess, ms: number): Promise<void> {
  const end = Date.now() + ms;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error(`WebKitWebDriver did not answer within ${ms} ms`);
    await sleep(50);
  }
}

export type Outcome = { ok: true; value: unknown } | { ok: false; error: unknown };

export interface AppSession {
  driver: WebDriver;
  home: Home;
  // Sends a command through the page's own window.__ovIpc.
  invoke(cmd: string, args?: Record<string, unknown>): Promise<Outcome>;
  // Runs an async function body in the page (`done` is its last argument).
  run<T>(body: string, ...args: unknown[]): Promise<T>;
  screenshot(name: string): Promise<string>;
  pid: number;
  // The X window id of the application's main window.
  windowId(): string;
  // What the application, its page's process (the page's console among it)
  // and WebKitWebDriver printed so far, each line stamped with its time.
  output(): string;
  // How the application and its page's process stand now, with a picture of the window.
  observe(): Promise<Observation>;
  stop(): Promise<void>;
}

// Limits for a machine whose every core is busy: generous, since each is a
// wait for a condition, never a pause of that length.
const START_MS = 60_000;
const QUIT_MS = 30_000;

// Sessions started and not yet stopped, for a failing case to look at and
// for the end of a file to stop.
const liveSessions = new Set<AppSession>();
export const runningSessions = (): AppSession[] => [...liveSessions];

export async function startApp(options: { home?: Home; binary?: string } = {}): Promise<AppSession> {
  const home = options.home ?? makeHome();
  const binary = options.binary ?? e2eBinary;
  const printed = new Printed();
  // A port found free can be taken before the driver binds it; then it exits and another port is tried.
  let driverProcess: ChildProcess;
  let url: string;
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    url = `http://127.0.0.1:${port}`;
    driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      env: home.env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    printed.follow(driverProcess);
    try {
      await waitForDriver(url, driverProcess, START_MS);
      break;
    } catch (e) {
      await reap(processTree(driverProcess.pid!), 0);
      if (attempt >= 3) throw new Error(`${e}\n${printed.text()}`, { cause: e });
    }
  }
  const driverPid = driverProcess.pid!;
  // Every process the session started, collected as they appear, so all are ended by pid.
  let seen: Seen[] = [];
  const collect = () => {
    const known = new Set(seen.map((p) => `${p.pid}/${p.start}`));
    seen = [...seen, ...processTree(driverPid).filter((p) => !known.has(`${p.pid}/${p.start}`))];
  };
  let appPid = 0;
  let driver: WebDriver | undefined;
  const endAll = async () => {
    collect();
    if (driver) await withLimit(driver.quit(), QUIT_MS).catch(() => undefined);
    driverProcess.kill();
    if (appPid) await endProcess(appPid);
    await reap(seen);
  };
  // A start that fails leaves what it saw for the failing case, and nothing running.
  const failStart = async (error: unknown): Promise<never> => {
    collect();
    recordFarewell(
      await observeProcesses({ appPid, printed, driver, label: appPid ? String(appPid) : `driver-${driverPid}` }),
    );
    await endAll();
    throw new Error(
      `${String(error)}\nwhat WebKitWebDriver and the application printed:\n${printed.text().slice(-4000)}`,
      {
        cause: error,
      },
    );
  };

  try {
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "ombrelvistan",
        "webkitgtk:browserOptions": { binary, args: [] },
      })
      .build();
  } catch (e) {
    return failStart(e);
  }
  const session = driver;
  try {
    appPid = await waitFor(
      () => processTree(driverPid).find((p) => p.ppid === driverPid && p.args.startsWith(binary))?.pid,
      START_MS,
    );
  } catch {
    return failStart(new Error("the application started by WebKitWebDriver was not found"));
  }
  collect();
  try {
    await session.manage().setTimeouts({ script: 60_000 });
    // Ready once the script has rendered into #root, its images are in and a frame has been drawn.
    await session.wait(
      async () =>
        (await session.executeScript<number>("return document.getElementById('root')?.childElementCount ?? 0")) > 0,
      START_MS,
      "the page drew nothing into #root",
    );
    await session.executeAsyncScript(`const done = arguments[0];
    Promise.all([...document.images].map((i) => i.decode().catch(() => {})))
      .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);
  } catch (e) {
    return failStart(e);
  }
  collect();

  // A lost session (the page's process died, or the application) says what the
  // application printed, so the failure names its cause.
  const explained = async <T>(call: () => Promise<T>): Promise<T> => {
    try {
      return await call();
    } catch (error) {
      if (error instanceof Error && error.name === "NoSuchSessionError") {
        error.message += `\nwhat WebKitWebDriver and the application printed last:\n${printed.text().slice(-4000)}`;
      }
      throw error;
    }
  };

  const run = <T>(body: string, ...args: unknown[]) =>
    explained(() =>
      session.executeAsyncScript<T>(
        `const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);
       (async () => { ${body} })().then(done, (e) => done({ __thrown: String(e) }));`,
        ...args,
      ),
    );

  const invoke = (cmd: string, args: Record<string, unknown> = {}) =>
    explained(() =>
      session.executeAsyncScript<Outcome>(
        `const [cmd, args, done] = arguments;
       window.__ovIpc.invoke(cmd, args).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
        cmd,
        args,
      ),
    );

  let stopped = false;
  const observe = () => {
    collect();
    return observeProcesses({ appPid, printed, driver: session, label: String(appPid) });
  };
  const app: AppSession = {
    pid: appPid,
    driver: session,
    home,
    invoke,
    run,
    async screenshot(name) {
      mkdirSync(artifactsDir, { recursive: true });
      const file = join(artifactsDir, `${name}.png`);
      writeFileSync(file, Buffer.from(await session.takeScreenshot(), "base64"));
      return file;
    },
    windowId: () => findWindow(appPid),
    output: () => printed.text(),
    observe,
    async stop() {
      if (stopped) return;
      stopped = true;
      liveSessions.delete(app);
      // Kept until the case ends: should it fail, this is how the application stood at its end.
      recordFarewell(await observe());
      // When the session was lost, WebKitWebDriver leaves the application
      // running; its window would stand in front of every later test.
      await endAll();
    },
  };
  liveSessions.add(app);
  return app;
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export async function endProcess(pid: number): Promise<void> {
  const gone = (ms: number) =>
    waitFor(() => (alive(pid) ? undefined : true), ms).then(
      () => true,
      () => false,
    );
  const send = (signal: NodeJS.Signals) => {
    try {
      process.kill(pid, signal);
    } catch {
      // ended meanwhile
    }
  };
  if (await gone(5_000)) return;
  send("SIGTERM");
  if (await gone(5_000)) return;
  send("SIGKILL");
  await gone(5_000);
}

// The main window is the first one the application maps.
export function findWindow(pid?: number): string {
  const id = findWindows(pid)[0];
  if (!id) throw new Error(`no window titled "ombrelvistan"${pid ? ` of process ${pid}` : ""}`);
  return id;
}

// A picture of one X window as the screen shows it, for windows the web view
// does not draw (native dialogs).
export function screenshotWindow(name: string, windowId: string): string {
  mkdirSync(artifactsDir, { recursive: true });
  const file = join(artifactsDir, `${name}.png`);
  const out = spawnSync("import", ["-window", windowId, file], { encoding: "utf8", timeout: 30_000 });
  if (out.status !== 0) throw new Error(`could not take a picture of window ${windowId}: ${out.stderr}`);
  // A screen saver blanks the whole screen after a while without input; such a
  // picture shows nothing of the window (start Xvfb with "-s 0").
  const mean = spawnSync("convert", [file, "-format", "%[fx:maxima]", "info:"], { encoding: "utf8" }).stdout.trim();
  if (mean === "0") throw new Error(`the picture of window ${windowId} is all black: is the screen blanked?`);
  return file;
}

export function xprop(windowId: string, property: string): string {
  const out = spawnSync("xprop", ["-id", windowId, property], { encoding: "utf8" });
  return out.stdout.trim();
}

// Asks the window manager to close the window, as the title bar's close button does.
export function closeWindow(windowId: string): void {
  spawnSync("xdotool", ["windowactivate", "--sync", windowId, "key", "--clearmodifiers", "alt+F4"]);
}

// The default limit is generous: it is only reached when the condition never holds.
// A probe that itself never answers (a script in a page whose thread is
// stuck) ends the wait at its limit all the same. A page script's undefined
// reaches us as null, so null is no answer either.
export async function waitFor<T>(
  probe: () => T | undefined | null | Promise<T | undefined | null>,
  ms = 60_000,
): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await withLimit(Promise.resolve(probe()), Math.max(0, end - Date.now()) + 5_000).catch(
      (error: unknown) => {
        if (error instanceof Error && error.message.startsWith("no answer within"))
          throw new Error(`timed out waiting: the last probe never answered`, { cause: error });
        throw error;
      },
    );
    if (value !== undefined && value !== null) return value;
    if (Date.now() > end) throw new Error("timed out waiting");
    await sleep(50);
  }
}

// How many elements match `css`, counted inside the page in one step: an
// element that leaves while it is being looked at is simply not counted
// (WebDriver's own search can fail on it with a stale reference).
export function countOf(app: Pick<AppSession, "driver">, css: string): Promise<number> {
  return app.driver.executeScript<number>("return document.querySelectorAll(arguments[0]).length", css);
}

// The enabled link or button whose whole text is `text`, once it is on the page.
export async function control(app: Pick<AppSession, "driver">, text: string): Promise<WebElement> {
  const literal = JSON.stringify(text);
  return app.driver.wait(
    until.elementLocated(
      By.xpath(
        `//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled) and not(@aria-disabled="true")]`,
      ),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
}
