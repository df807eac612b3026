// Files the application writes, and the desktop's own tools that check them.
import { spawnSync } from "node:child_process";
import { existsSync, statSync } from "node:fs";
import { sleep, waitFor } from "./app";

// The output of a checking tool (pdfinfo, unzip, identify); fails when it does.
export function tool(command: string, ...args: string[]): string {
  const out = spawnSync(command, args, { encoding: "utf8" });
  if (out.status !== 0) throw new Error(`${command} ${args.join(" ")} failed: ${out.stdout}${out.stderr}`);
  return out.stdout;
}

// How long to wait for a file that holds `items` rendered cards or sheets:
// a minute, and more for each on a machine whose every core is busy.
export const writeLimit = (items: number) => 60_000 + items * 15_000;

// Waits for a file the application writes to appear and stop growing; its size.
export async function written(path: string, ms = 60_000): Promise<number> {
  let last = -1;
  return waitFor(async () => {
    if (!existsSync(path)) return undefined;
    const size = statSync(path).size;
    if (size > 0 && size === last) return size;
    last = size;
    await sleep(200);
    return undefined;
  }, ms).catch(() => {
    throw new Error(`the application never wrote ${path}`);
  });
}
