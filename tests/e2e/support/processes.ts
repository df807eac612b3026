// The processes a test or benchmark started, as /proc shows them: the tree
// below one it launched, or every process whose environment names a
// throw-away home. Each is ended by its pid, checked against its start time,
// so a number taken over meanwhile by somebody else's process is left alone.
import { readdirSync, readFileSync, rmSync } from "node:fs";
import { descendants, parseStat, type ProcessInfo } from "../../../bench/processes";

export type Seen = Pick<ProcessInfo, "pid" | "start">;

/** Every process of the machine, as /proc shows it now. */
export function listProcesses(): ProcessInfo[] {
  const out: ProcessInfo[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = parseStat(readFileSync(`/proc/${entry}/stat`, "utf8"));
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").filter(Boolean).join(" ");
      if (stat) out.push({ pid: Number(entry), ppid: stat.ppid, start: stat.start, args });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/** The launched process and the tree below it as they stand. */
export function processTree(root: number): ProcessInfo[] {
  const list = listProcesses();
  return [...list.filter((p) => p.pid === root), ...descendants(list, root)];
}

/** The process's one-letter state (R, S, D, T, Z…); undefined once it is gone. */
export function processState(pid: number): string | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.charAt(stat.lastIndexOf(")") + 2);
  } catch {
    return undefined;
  }
}

// Still the process that was seen, and not merely waiting to be collected.
export function stillRunning(seen: Seen): boolean {
  try {
    const stat = readFileSync(`/proc/${seen.pid}/stat`, "utf8");
    const state = stat.charAt(stat.lastIndexOf(")") + 2);
    return state !== "Z" && (seen.start === undefined || parseStat(stat)?.start === seen.start);
  } catch {
    return false;
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function goneWithin(seen: readonly Seen[], ms: number): Promise<boolean> {
  const end = Date.now() + ms;
  while (seen.some(stillRunning)) {
    if (Date.now() > end) return false;
    await sleep(50);
  }
  return true;
}

/**
 * Ends what is left of `seen`: each is given `graceMs` to go by itself (a
 * browser or driver normally takes its children along), then asked to stop,
 * then stopped. Resolves once none is running.
 */
export async function reap(seen: readonly Seen[], graceMs = 2_000): Promise<void> {
  const signal = (name: NodeJS.Signals) => {
    for (const p of seen.filter(stillRunning)) {
      try {
        process.kill(p.pid, name);
      } catch {
        // ended meanwhile
      }
    }
  };
  if (await goneWithin(seen, graceMs)) return;
  signal("SIGTERM");
  if (await goneWithin(seen, 5_000)) return;
  signal("SIGKILL");
  await goneWithin(seen, 10_000);
}

/** Every process whose environment holds `HOME=<home>`: all that can write into it. */
export function processesOfHome(home: string): ProcessInfo[] {
  const entry = `HOME=${home}`;
  return listProcesses().filter((p) => {
    if (p.pid === process.pid) return false;
    try {
      return readFileSync(`/proc/${p.pid}/environ`, "utf8").split("\0").includes(entry);
    } catch {
      return false;
    }
  });
}

/**
 * Removes a throw-away home once every process that could write into it has
 * ended: a web process still saving its shader cache would otherwise add
 * files while the folder is being emptied (ENOTEMPTY).
 */
export async function removeHome(home: string, graceMs = 2_000): Promise<void> {
  for (let attempt = 0; ; attempt++) {
    await reap(processesOfHome(home), graceMs);
    try {
      rmSync(home, { recursive: true, force: true });
      return;
    } catch (error) {
      if (attempt >= 5) throw error;
    }
  }
}
