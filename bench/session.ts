// What every benchmark's Node side shares: the page sources served by Vite,
// the real window (the test build under WebKitWebDriver) or headless
// Chromium to run them in, the processes each of those started, and leaving
// nothing running afterwards.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { BrowserType } from "playwright-core";
import type { Builder as DriverBuilder } from "selenium-webdriver";

import { chromiumLaunch } from "../ui/testing/chromium";
import { listProcesses, processTree as tree, reap, removeHome, type Seen } from "../tests/e2e/support/processes";
import { descendants, ownRenderers, type RendererKind } from "./processes";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const buildDir = process.env.OV_BUILD_DIR ?? join(repoRoot, "build");
const uiRequire = createRequire(join(repoRoot, "ui", "package.json"));
const load = async <T>(name: string): Promise<T> => (await import(pathToFileURL(uiRequire.resolve(name)).href)) as T;

export const median = (values: readonly number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  if (sorted.length === 0) return Number.NaN;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

export const line = (name: string, value: number, unit: string, digits = 3): void =>
  console.log(`${name} ${Number.isInteger(value) ? value : value.toFixed(digits)} ${unit}`);

export function rendererPids(root: number, kind: RendererKind): number[] {
  return ownRenderers(listProcesses(), root, kind);
}

function status(pid: number, field: string): number {
  const text = readFileSync(`/proc/${pid}/status`, "utf8");
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
  return match ? Number(match[1]) / 1024 : 0;
}

/**
 * Resets the peak resident size of `pids` (ours alone), runs the step, and
 * gives the highest peak above the resident size it started from.
 */
export async function withPeak<T>(
  pids: readonly number[],
  step: () => Promise<T>,
): Promise<{ result: T; peakMb: number }> {
  for (const pid of pids) writeFileSync(`/proc/${pid}/clear_refs`, "5");
  const before = Math.max(...pids.map((pid) => status(pid, "VmRSS")));
  const result = await step();
  const peak = Math.max(...pids.map((pid) => status(pid, "VmHWM")));
  return { result, peakMb: peak - before };
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface ViteServer {
  listen(): Promise<unknown>;
  close(): Promise<void>;
  httpServer: { address(): { port: number } } | null;
}

export interface Sources {
  /** A module's address, by its path in the repository. */
  url: (path: string) => string;
  /** A page's address, by its path in the repository. */
  page: (path: string) => string;
  close: () => Promise<void>;
}

/** Vite over the whole repository, on loopback, so a page can import any source by its path. */
export async function serveSources(): Promise<Sources> {
  const { createServer } = await load<{ createServer(config: object): Promise<ViteServer> }>("vite");
  const server = await createServer({
    // The page's own folder, so its packages resolve and CommonJS ones are
    // bundled as modules first; sources are served by absolute path.
    root: resolve(repoRoot, "ui"),
    configFile: false,
    logLevel: "error",
    // The real window's document is of the app's own origin and imports from here.
    server: { port: 0, host: "127.0.0.1", fs: { strict: false }, hmr: false, watch: null, cors: { origin: "*" } },
    optimizeDeps: { noDiscovery: true, include: ["crc-32"] },
  });
  await server.listen();
  const port = server.httpServer!.address().port;
  return {
    url: (path) => `http://127.0.0.1:${port}/@fs${resolve(repoRoot, path)}`,
    page: (path) => `http://127.0.0.1:${port}/@fs${resolve(repoRoot, path)}`,
    close: () => server.close(),
  };
}

export interface PageSession {
  /** Imports `module` (a repository path) in the page and calls its export `name` with `args`. */
  call<T>(module: string, name: string, ...args: unknown[]): Promise<T>;
  /** The page's renderer processes (for memory). */
  renderers(): number[];
  stop(): Promise<void>;
}

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createNetServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => resolvePort(typeof address === "object" && address ? address.port : 0));
    });
  });
}

interface Driver {
  executeScript<T>(script: string, ...args: unknown[]): Promise<T>;
  executeAsyncScript<T>(script: string, ...args: unknown[]): Promise<T>;
  manage(): { setTimeouts(t: { script: number }): Promise<void> };
  wait(condition: () => Promise<boolean>, ms: number): Promise<unknown>;
  quit(): Promise<void>;
}

export interface WindowSession extends PageSession {
  home: string;
  /** The application data directory the path service reports. */
  appData: string;
}

const callScript = `const [url, name, args, done] = [arguments[0], arguments[1], arguments[2], arguments[arguments.length - 1]];
  import(url).then((m) => m[name](...args)).then((value) => done({ value }), (e) => done({ error: String(e && e.stack ? e.stack : e) }));`;

function unwrap<T>(outcome: { value?: T; error?: string }): T {
  if (outcome.error !== undefined) throw new Error(outcome.error);
  return outcome.value as T;
}

/**
 * The real window: the test build started by WebKitWebDriver in a throw-away
 * home, on the X display in DISPLAY, showing the app's own start page, so
 * modules imported into it reach the real host through the real bridge.
 */
export async function realWindow(sources: Sources): Promise<WindowSession> {
  const home = mkdtempSync(join(tmpdir(), "ov-bench-"));
  const dataHome = join(home, "data");
  const appData = join(dataHome, "com.ombrelvistan.app");
  mkdirSync(appData, { recursive: true });
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
    TMPDIR: home,
    NO_AT_BRIDGE: "1",
    GTK_USE_PORTAL: "0",
  };
  const port = await freePort();
  const driverProcess: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "ignore", process.env.BENCH_APP_LOG ? "inherit" : "ignore"],
  });
  const driverPid = driverProcess.pid!;
  let seen: Seen[] = tree(driverPid);
  let driver: Driver | undefined;
  const stop = async () => {
    seen = [...seen, ...tree(driverPid)];
    try {
      await driver?.quit();
    } catch {
      // the window may be gone already
    }
    driverProcess.kill();
    await reap(seen);
    await removeHome(home);
  };
  try {
    for (let i = 0; i < 100; i++) {
      try {
        if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    const { Builder } = uiRequire("selenium-webdriver") as { Builder: typeof DriverBuilder };
    const opening = new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "ombrelvistan",
        "webkitgtk:browserOptions": { binary: join(buildDir, "ombrelvistan-e2e"), args: [] },
      })
      .build() as Promise<Driver>;
    // Without a display the driver waits for a window that never comes.
    let timer: NodeJS.Timeout | undefined;
    const late = new Promise<never>((_, reject) => {
      timer = setTimeout(
        () => reject(new Error(`the real window did not open within a minute (DISPLAY=${process.env.DISPLAY ?? ""})`)),
        60_000,
      );
    });
    try {
      driver = await Promise.race([opening, late]);
    } finally {
      clearTimeout(timer);
    }
    await driver.manage().setTimeouts({ script: 1_800_000 });
    await driver.wait(
      async () => await driver!.executeScript<boolean>("return !!window.__ovIpc && document.readyState === 'complete'"),
      30_000,
    );
    seen = [...seen, ...tree(driverPid)];
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    home,
    appData,
    call: async <T>(module: string, name: string, ...args: unknown[]) =>
      unwrap<T>(await driver!.executeAsyncScript(callScript, sources.url(module), name, args)),
    renderers: () => rendererPids(driverPid, "webkit"),
    stop,
  };
}

/** Headless Chromium showing an empty page of the source server. */
export async function chromiumPage(sources: Sources): Promise<PageSession> {
  // Loaded as CommonJS, its exports may sit on the default export.
  const playwright = await load<{ chromium?: BrowserType; default: { chromium: BrowserType } }>("playwright-core");
  const chromium = playwright.chromium ?? playwright.default.chromium;
  const before = new Set(descendants(listProcesses(), process.pid).map((p) => p.pid));
  // One renderer, so the page's memory is one process's.
  const browser = await chromium.launch({
    ...chromiumLaunch,
    headless: true,
    args: [...chromiumLaunch.args, "--renderer-process-limit=1"],
  });
  // The browser is the one new child of this process.
  const launched = descendants(listProcesses(), process.pid).filter(
    (p) => p.ppid === process.pid && !before.has(p.pid),
  );
  const browserPid = launched[0]?.pid;
  let seen: Seen[] = browserPid === undefined ? [] : tree(browserPid);
  const stop = async () => {
    if (browserPid !== undefined) seen = [...seen, ...tree(browserPid)];
    await browser.close();
    await reap(seen);
  };
  try {
    const page = await browser.newPage();
    page.on("pageerror", (error: unknown) => console.error("page error:", error));
    await page.goto(sources.page("bench/page.html"));
    if (browserPid !== undefined) seen = [...seen, ...tree(browserPid)];
    return {
      // A script text, not a function: Node's loader would rewrite a function's import().
      call: async <T>(module: string, name: string, ...args: unknown[]) =>
        unwrap<T>(
          await page.evaluate(`(async () => {
            try {
              const m = await import(${JSON.stringify(sources.url(module))});
              return { value: await m[${JSON.stringify(name)}](...${JSON.stringify(args)}) };
            } catch (e) {
              return { error: String(e && e.stack ? e.stack : e) };
            }
          })()`),
        ),
      renderers: () => (browserPid === undefined ? [] : rendererPids(browserPid, "chromium")),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
