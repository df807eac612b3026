// A private X server and window manager for one test file: Xvfb picks a
// display no other server holds (-displayfd) and says which, and both are
// ended by their own pids, so files can run side by side and nothing of
// theirs outlives them.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";

export interface Display {
  /** The display's name, as DISPLAY holds it (":123"). */
  name: string;
  xvfbPid: number;
  wmPid: number;
  stop(): Promise<void>;
}

function exited(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => child.once("exit", () => resolve()));
}

// Ends a child by its pid: politely, then for certain.
async function end(child: ChildProcess, ms = 5_000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = exited(child);
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), ms);
  await gone;
  clearTimeout(timer);
}

async function until(probe: () => boolean, ms: number, what: () => string): Promise<void> {
  const end = Date.now() + ms;
  while (!probe()) {
    if (Date.now() > end) throw new Error(what());
    await new Promise((r) => setTimeout(r, 50));
  }
}

// What a child wrote on its standard error once it has closed it (the exit
// can be seen before the last of its output has been read).
function closedLog(child: ChildProcess, log: () => string): Promise<string> {
  if (child.stderr === null || child.stderr.readableEnded) return Promise.resolve(log());
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(log()), 2_000);
    child.stderr!.once("close", () => {
      clearTimeout(timer);
      resolve(log());
    });
  });
}

// The limits are generous: on a machine whose cores are all busy the server
// and the window manager can take seconds to come up. A window manager that
// gives up at once on a fresh server (seen now and then when many servers
// start side by side) is given a new server, twice at most.
export async function startDisplay(ms = 60_000): Promise<Display> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startDisplayOnce(ms);
    } catch (error) {
      if (!(error instanceof WindowManagerExited) || attempt >= 3) throw error;
    }
  }
}

class WindowManagerExited extends Error {}

async function startDisplayOnce(ms: number): Promise<Display> {
  // -s 0: no screen saver, whose blanking would turn every later picture black.
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-s", "0", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let xlog = "";
  xvfb.stderr!.on("data", (chunk: Buffer) => (xlog = (xlog + chunk.toString()).slice(-4000)));
  let name: string;
  try {
    name = await new Promise<string>((resolve, reject) => {
      let said = "";
      const timer = setTimeout(() => reject(new Error(`Xvfb named no display within ${ms} ms\n${xlog}`)), ms);
      xvfb.stdio[3]!.on("data", (chunk: Buffer) => {
        said += chunk.toString();
        const line = /^(\d+)\n/.exec(said);
        if (line) {
          clearTimeout(timer);
          resolve(`:${line[1]}`);
        }
      });
      xvfb.once("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`Xvfb exited with ${code}\n${xlog}`));
      });
    });
  } catch (error) {
    await end(xvfb);
    throw error;
  }
  const env = { ...process.env, DISPLAY: name };
  const wm = spawn("openbox", [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let wmlog = "";
  wm.stderr!.on("data", (chunk: Buffer) => (wmlog = (wmlog + chunk.toString()).slice(-4000)));
  const stop = async () => {
    await end(wm);
    await end(xvfb);
  };
  try {
    // Tests that close windows or answer dialogs by key need the manager up first.
    await until(
      () => {
        if (wm.exitCode !== null) throw new WindowManagerExited(`openbox exited with ${wm.exitCode} on ${name}`);
        const out = spawnSync("xprop", ["-display", name, "-root", "_NET_SUPPORTING_WM_CHECK"], {
          encoding: "utf8",
          timeout: 20_000,
        });
        return /window id/.test(out.stdout ?? "");
      },
      ms,
      () => `openbox did not manage ${name} within ${ms} ms\n${wmlog}`,
    );
  } catch (error) {
    await stop();
    if (error instanceof WindowManagerExited) {
      throw new WindowManagerExited(`${error.message}\n${await closedLog(wm, () => wmlog)}\n${xlog}`);
    }
    throw error;
  }
  return { name, xvfbPid: xvfb.pid!, wmPid: wm.pid!, stop };
}
