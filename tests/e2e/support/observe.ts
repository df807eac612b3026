// How an application under test stands, for a failing case to keep: what it
// and its page's process printed (the page's console among it: the test
// build writes it to the standard output as it is written, so it outlives a
// page that dies), whether the page's process is alive, crashed or hung, and
// a picture of its window as the screen shows it.
import { spawnSync, type ChildProcess } from "node:child_process";
import { readFileSync } from "node:fs";
import type { WebDriver } from "selenium-webdriver";
import { processState, processTree, stillRunning } from "./processes";

const MAX_PRINTED = 4_000_000;

/** What a process tree prints on both streams, each line stamped with seconds since the start. */
export class Printed {
  private readonly began = Date.now();
  private lines: string[] = [];
  private size = 0;

  follow(child: ChildProcess): void {
    for (const stream of [child.stdout, child.stderr]) {
      let partial = "";
      stream?.setEncoding("utf8");
      stream?.on("data", (chunk: string) => {
        const parts = (partial + chunk).split("\n");
        partial = parts.pop()!;
        for (const part of parts) this.add(part);
      });
      stream?.on("end", () => {
        if (partial) this.add(partial);
      });
    }
  }

  private add(line: string): void {
    const stamped = `[${((Date.now() - this.began) / 1000).toFixed(3).padStart(8)}] ${line}`;
    this.lines.push(stamped);
    this.size += stamped.length + 1;
    while (this.size > MAX_PRINTED && this.lines.length > 1) this.size -= this.lines.shift()!.length + 1;
  }

  text(): string {
    return this.lines.join("\n");
  }

  /** The page's console lines (WebKit marks them "CONSOLE"), uncaught errors and rejections among them. */
  console(): string {
    return this.lines.filter((line) => line.includes("CONSOLE ")).join("\n");
  }
}

/** Rejects when `promise` has not settled within `ms`. */
export function withLimit<T>(promise: Promise<T>, ms: number): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The visible windows that match xdotool's search `criteria`, oldest first.
// xdotool gives up on a whole search with an X error (BadWindow) when one of
// the windows it walks goes away meanwhile, as a dialog being closed does:
// such a search says nothing of the windows that stay, so it runs again.
export function searchWindows(...criteria: string[]): string[] {
  for (let attempt = 1; ; attempt++) {
    const out = spawnSync("xdotool", ["search", "--onlyvisible", ...criteria], { encoding: "utf8", timeout: 20_000 });
    if (/X Error/.test(out.stderr ?? "") && attempt < 20) continue;
    return (out.stdout ?? "")
      .trim()
      .split("\n")
      .filter(Boolean)
      .sort((a, b) => Number(a) - Number(b));
  }
}

// Every visible window titled "ombrelvistan" (the main window and message
// boxes), oldest first; only those of `pid` when given.
export function findWindows(pid?: number): string[] {
  return searchWindows(...(pid === undefined ? [] : ["--pid", String(pid)]), "--name", "^ombrelvistan$");
}

// The titled windows of process `pid` other than its main window: its dialogs.
export function dialogWindows(pid: number, main: string): string[] {
  return searchWindows("--pid", String(pid), "--name", ".").filter((id) => id !== main);
}

export type PageState = "alive" | "crashed" | "hung" | "gone";

export interface Observation {
  /** Names the session in file names: the application's pid. */
  label: string;
  /** The page's process: alive (it answered), crashed, hung, or gone with the application. */
  state: PageState;
  /** What tells the state: processes, their /proc state, the host's words, threads' stacks of a hung page. */
  details: string;
  output: string;
  console: string;
  /** A PNG of the application's window, or of the whole screen when it has none. */
  window?: Buffer;
}

// A page answering a script within this long is alive; one that does not is hung.
const ANSWER_MS = 15_000;

function procStatus(pid: number): string {
  const fields = ["State", "VmRSS", "VmHWM", "Threads"];
  let out: string;
  try {
    out = readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return "gone";
  }
  return out
    .split("\n")
    .filter((line) => fields.some((field) => line.startsWith(`${field}:`)))
    .map((line) => line.replace(/\s+/g, " "))
    .join(", ");
}

function stacks(pid: number): string {
  if (spawnSync("sh", ["-c", "command -v gdb"]).status !== 0) return "(no gdb here for the stacks of its threads)";
  const out = spawnSync("gdb", ["-p", String(pid), "-batch", "-nx", "-ex", "thread apply all bt 25"], {
    encoding: "utf8",
    timeout: 90_000,
  });
  return (out.stdout ?? "")
    .split("\n")
    .filter((line) => /^(Thread|#)/.test(line))
    .join("\n");
}

function picture(windowId: string | undefined): Buffer | undefined {
  const out = spawnSync("import", ["-window", windowId ?? "root", "png:-"], { timeout: 30_000, maxBuffer: 64 << 20 });
  return out.status === 0 && out.stdout.length > 0 ? out.stdout : undefined;
}

/** How the application `appPid` (0: none found) and its page stand now. */
export async function observeProcesses(options: {
  appPid: number;
  printed: Printed;
  driver?: WebDriver;
  label: string;
}): Promise<Observation> {
  const { appPid, printed, driver, label } = options;
  const output = printed.text();
  const hostSaid = output
    .split("\n")
    .filter((line) => /ombrelvistan: the page/.test(line))
    .slice(-20);
  const details: string[] = [];
  const appRunning = appPid > 0 && stillRunning({ pid: appPid });
  const pages = appRunning ? processTree(appPid).filter((p) => /WebKitWebProcess/.test(p.args)) : [];
  let state: PageState;
  let pageErrors = "";
  if (!appRunning) {
    state = "gone";
    details.push(appPid > 0 ? `the application (pid ${appPid}) has ended` : "no application was found");
  } else if (pages.length === 0) {
    state = "crashed";
    details.push(`the application (pid ${appPid}) runs without a page's process`);
  } else {
    let answer: string;
    try {
      const errors = await withLimit(
        driver!.executeScript<unknown>("return window.__ovPageErrors ? [...window.__ovPageErrors] : null"),
        ANSWER_MS,
      );
      answer = "answered";
      if (Array.isArray(errors) && errors.length > 0) pageErrors = JSON.stringify(errors, null, 2);
    } catch (error) {
      answer = error instanceof Error && error.name === "NoSuchSessionError" ? "lost" : "silent";
    }
    const crashedBefore = hostSaid.some((line) => /process (crashed|ran out of memory)/.test(line));
    if (answer === "answered") state = "alive";
    else if (answer === "lost" && crashedBefore) state = "crashed";
    else state = "hung";
    details.push(
      answer === "answered"
        ? "the page answered a script"
        : answer === "lost"
          ? "WebDriver has lost the session"
          : `the page did not answer a script within ${ANSWER_MS} ms`,
    );
    if (crashedBefore) details.push("the page's process crashed before and was started again");
  }
  details.push(`application pid ${appPid || "-"}${appRunning ? `: ${procStatus(appPid)}` : ""}`);
  for (const page of pages) details.push(`page's process pid ${page.pid}: ${procStatus(page.pid)}`);
  if (state === "hung") {
    for (const page of pages) {
      details.push(`threads of the page's process ${page.pid} (state ${processState(page.pid) ?? "?"}):`);
      details.push(stacks(page.pid));
    }
  }
  if (hostSaid.length > 0) details.push("the host said:", ...hostSaid);
  const windowId = appRunning ? findWindows(appPid)[0] : undefined;
  return {
    label,
    state,
    details: details.join("\n"),
    output,
    console: printed.console() + (pageErrors ? `\nthe page's own record of uncaught errors:\n${pageErrors}` : ""),
    window: picture(windowId),
  };
}

// Observations of sessions stopped during the current case, kept until it ends.
let farewells: Observation[] = [];
export function recordFarewell(observation: Observation): void {
  farewells.push(observation);
}
export function takeFarewells(): Observation[] {
  const taken = farewells;
  farewells = [];
  return taken;
}
