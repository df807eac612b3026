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

export function makeHome(): Home {
  const root = mkdtempSync(join(tmpdir(), "ov-e2e-"));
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
    // The test server has no GPU: WebKit's GPU painting would run on Mesa's
    // software GL, whose painting thread crashes the page's process now and
    // then under load. Painting on the CPU is what such a machine should use.
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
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

async function waitForDriver(url: string, child: ChildProcess): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error("WebKitWebDriver did not start");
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
  stop(): Promise<void>;
}

export async function startApp(options: { home?: Home; binary?: string } = {}): Promise<AppSession> {
  const home = options.home ?? makeHome();
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: home.env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driverProcess.stderr?.on("data", (chunk: Buffer) => (driverLog += chunk.toString()));
  try {
    await waitForDriver(url, driverProcess);
  } catch (e) {
    driverProcess.kill();
    throw new Error(`${e}\n${driverLog}`, { cause: e });
  }
  let driver: WebDriver;
  try {
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "ombrelvistan",
        "webkitgtk:browserOptions": { binary: options.binary ?? e2eBinary, args: [] },
      })
      .build();
  } catch (e) {
    driverProcess.kill();
    throw new Error(`${e}\n${driverLog}`, { cause: e });
  }
  await driver.manage().setTimeouts({ script: 60_000 });
  // Ready once the script has rendered into #root, its images are in and a frame has been drawn.
  await driver.wait(
    async () =>
      (await driver.executeScript<number>("return document.getElementById('root')?.childElementCount ?? 0")) > 0,
    30_000,
  );
  await driver.executeAsyncScript(`const done = arguments[0];
    Promise.all([...document.images].map((i) => i.decode().catch(() => {})))
      .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);

  // A lost session (the page's process died, or the application) says what the
  // application printed, so the failure names its cause.
  const explained = async <T>(call: () => Promise<T>): Promise<T> => {
    try {
      return await call();
    } catch (error) {
      if (error instanceof Error && error.name === "NoSuchSessionError") {
        error.message += `\nwhat WebKitWebDriver and the application printed last:\n${driverLog.slice(-4000)}`;
      }
      throw error;
    }
  };

  const run = <T>(body: string, ...args: unknown[]) =>
    explained(() =>
      driver.executeAsyncScript<T>(
        `const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);
       (async () => { ${body} })().then(done, (e) => done({ __thrown: String(e) }));`,
        ...args,
      ),
    );

  const invoke = (cmd: string, args: Record<string, unknown> = {}) =>
    explained(() =>
      driver.executeAsyncScript<Outcome>(
        `const [cmd, args, done] = arguments;
       window.__ovIpc.invoke(cmd, args).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
        cmd,
        args,
      ),
    );

  const binary = options.binary ?? e2eBinary;
  const appPid = await waitFor(() => {
    const found = Number(
      spawnSync("pgrep", ["-P", String(driverProcess.pid), "-f", binary], { encoding: "utf8" })
        .stdout.trim()
        .split("\n")[0],
    );
    return found > 0 ? found : undefined;
  }).catch(() => {
    throw new Error(`the application started by WebKitWebDriver was not found\n${driverLog}`);
  });

  let stopped = false;
  return {
    pid: appPid,
    driver,
    home,
    invoke,
    run,
    async screenshot(name) {
      mkdirSync(artifactsDir, { recursive: true });
      const file = join(artifactsDir, `${name}.png`);
      writeFileSync(file, Buffer.from(await driver.takeScreenshot(), "base64"));
      return file;
    },
    windowId: () => findWindow(appPid),
    async stop() {
      if (stopped) return;
      stopped = true;
      try {
        await driver.quit();
      } catch {
        // the application may already be gone
      }
      driverProcess.kill();
      // When the session was lost, WebKitWebDriver leaves the application
      // running; its window would stand in front of every later test.
      await endProcess(appPid);
      // Kept for a failure's reader: the application's own messages say when the page froze or died.
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, `app-${appPid}.log`), driverLog);
    },
  };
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

// Every visible window titled "ombrelvistan" (the main window and message
// boxes), oldest first; only those of `pid` when given.
export function findWindows(pid?: number): string[] {
  const args = ["search", "--onlyvisible", "--name", "^ombrelvistan$"];
  if (pid !== undefined) args.splice(1, 0, "--pid", String(pid));
  const out = spawnSync("xdotool", args, { encoding: "utf8" });
  return out.stdout
    .trim()
    .split("\n")
    .filter(Boolean)
    .sort((a, b) => Number(a) - Number(b));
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

export async function waitFor<T>(probe: () => T | undefined | Promise<T | undefined>, ms = 10_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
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
      By.xpath(`//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled)]`),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
}
