// One first-in, first-out queue per project (by name). Every write of a
// project runs through it, one at a time and in the order asked for; a save
// waiting behind another task is folded into a newer save queued right after it.
import type { ProjectData } from "./types";

interface Waiter {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

interface Entry {
  run: () => Promise<unknown>;
  waiters: Waiter[];
  /** Set for whole-project saves, which may fold into a newer one. */
  save?: { data: ProjectData; perform: (data: ProjectData) => Promise<void> };
}

export interface ProjectQueue {
  readonly entries: Entry[];
  running: boolean;
  /** Grows each time a task starts: a read that saw it unchanged saw no write. */
  generation: number;
}

const queues = new Map<string, ProjectQueue>();

export function queueOf(name: string): ProjectQueue {
  let queue = queues.get(name);
  if (!queue) {
    queue = { entries: [], running: false, generation: 0 };
    queues.set(name, queue);
  }
  return queue;
}

export function isIdle(name: string): boolean {
  const queue = queues.get(name);
  return !queue || (!queue.running && queue.entries.length === 0);
}

function pump(name: string, queue: ProjectQueue): void {
  if (queue.running) return;
  const entry = queue.entries.shift();
  if (!entry) return;
  queue.running = true;
  queue.generation++;
  const settle = (ok: boolean, value: unknown) => {
    for (const waiter of entry.waiters) (ok ? waiter.resolve : waiter.reject)(value);
    queue.running = false;
    pump(name, queue);
  };
  let started: Promise<unknown>;
  try {
    started = entry.run();
  } catch (error) {
    started = Promise.reject(error);
  }
  started.then(
    (value) => settle(true, value),
    (error) => settle(false, error),
  );
}

/** Runs `work` after everything queued for the project before it. */
export function enqueue<T>(name: string, work: () => Promise<T>): Promise<T> {
  const queue = queueOf(name);
  return new Promise<T>((resolve, reject) => {
    queue.entries.push({ run: work, waiters: [{ resolve: resolve as (value: unknown) => void, reject }] });
    pump(name, queue);
  });
}

/**
 * Queues a whole-project save. When the last waiting task is a save too, that
 * save takes the newer data instead and settles both callers.
 */
export function enqueueSave(
  name: string,
  data: ProjectData,
  perform: (data: ProjectData) => Promise<void>,
): Promise<void> {
  const queue = queueOf(name);
  return new Promise<void>((resolve, reject) => {
    const waiter: Waiter = { resolve: resolve as (value: unknown) => void, reject };
    const last = queue.entries[queue.entries.length - 1];
    if (last?.save) {
      last.save.data = data;
      last.save.perform = perform;
      last.waiters.push(waiter);
      return;
    }
    const entry: Entry = {
      waiters: [waiter],
      save: { data, perform },
      run: () => entry.save!.perform(entry.save!.data),
    };
    queue.entries.push(entry);
    pump(name, queue);
  });
}
