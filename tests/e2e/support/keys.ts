// Keys pressed on the desktop's own windows (file choosers, message boxes)
// through xdotool, as a person presses them.
import { spawnSync } from "node:child_process";
import { waitFor } from "./app";

export function xdotool(...args: string[]): string {
  const out = spawnSync("xdotool", args, { encoding: "utf8", timeout: 20_000 });
  if (out.status !== 0) throw new Error(`xdotool ${args.join(" ")} failed: ${out.stderr}`);
  return out.stdout.trim();
}

// A file chooser ignores Enter until it has read the folder of the typed
// path, which takes a moment we can't see from outside; so the key goes again
// while the window stays open. Keys go to the focused window, and a key is
// only sent while that window has the focus, so none can reach the page behind it.
export async function pressUntilClosed(window: string, isOpen: () => boolean, key = "Return"): Promise<void> {
  const closed = () => (isOpen() ? undefined : true);
  const end = Date.now() + 30_000;
  while (!closed()) {
    if (Date.now() > end) throw new Error(`the window stayed open through ${key}`);
    if (xdotool("getactivewindow") === window) xdotool("key", "--clearmodifiers", key);
    else xdotool("windowactivate", "--sync", window);
    await waitFor(closed, 1_000).catch(() => undefined);
  }
}
