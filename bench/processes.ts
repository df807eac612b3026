// Which processes a benchmark may measure and reset: only those it started,
// found as the tree below a process it launched. Pure over a process list, so
// a shared machine's other browsers never enter a figure or get their
// counters reset.

export interface ProcessInfo {
  pid: number;
  ppid: number;
  // When it started, so that a number taken over by a later process is told apart.
  start?: number;
  // The command line, arguments joined by blanks.
  args: string;
}

export type RendererKind = "chromium" | "webkit";

/** Every process below `root` (not `root` itself), parents before children. */
export function descendants(list: readonly ProcessInfo[], root: number): ProcessInfo[] {
  const children = new Map<number, ProcessInfo[]>();
  for (const process of list) {
    const siblings = children.get(process.ppid);
    if (siblings) siblings.push(process);
    else children.set(process.ppid, [process]);
  }
  const out: ProcessInfo[] = [];
  const seen = new Set<number>([root]);
  const queue = [root];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()!) ?? []) {
      if (seen.has(child.pid)) continue;
      seen.add(child.pid);
      out.push(child);
      queue.push(child.pid);
    }
  }
  return out;
}

function isRenderer(kind: RendererKind, args: string): boolean {
  const program = args.split(" ")[0] ?? "";
  if (kind === "webkit") return /(^|\/)WebKitWebProcess$/.test(program);
  return (
    /(^|\/)(chromium|chrome|headless_shell)$/.test(program) &&
    args.includes("--type=renderer") &&
    !args.includes("--extension-process")
  );
}

/** The page renderers of the browser or window started below `root`. */
export function ownRenderers(list: readonly ProcessInfo[], root: number, kind: RendererKind): number[] {
  return descendants(list, root)
    .filter((process) => isRenderer(kind, process.args))
    .map((process) => process.pid);
}

/**
 * The parent and start time (clock ticks after boot) from /proc/PID/stat's
 * text; the fields after the parenthesised name are the third onwards.
 */
export function parseStat(stat: string): { ppid: number; start: number } | undefined {
  const close = stat.lastIndexOf(")");
  if (close < 0) return undefined;
  const fields = stat.slice(close + 2).split(" ");
  const ppid = Number(fields[1]);
  const start = Number(fields[19]);
  return Number.isInteger(ppid) && Number.isInteger(start) ? { ppid, start } : undefined;
}
