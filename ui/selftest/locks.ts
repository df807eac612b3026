// Names held by runs in progress, for as long as the page runs: a second run
// under a held name does not start (the two would share project names).
const held = new Set<string>();

/** Runs `task` under `name` unless that name is held; then nothing happens. */
export function runUnlessHeld(name: string, task: () => Promise<void>): void {
  if (held.has(name)) return;
  held.add(name);
  task()
    .finally(() => held.delete(name))
    .catch((error: unknown) => console.error("A self-test run ended with an uncaught failure:", error));
}

export function isHeld(name: string): boolean {
  return held.has(name);
}
