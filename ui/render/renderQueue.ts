// One queue for the card renders of the page: a bounded number run at once,
// the most wanted first, and a render nobody wants any more never starts.

/** Lower runs first; read each time a render is picked, so it may change while waiting. */
export type Priority = number | (() => number);

export interface QueueOptions {
  priority?: Priority;
  signal?: AbortSignal;
  /** What the task holds while it runs, counted against the queue's budget; 0 when left out. */
  weight?: number;
}

interface Waiting {
  order: number;
  priority: Priority;
  weight: number;
  signal: AbortSignal | undefined;
  start: () => void;
  drop: () => void;
}

function abortError(): DOMException {
  return new DOMException("The render is no longer wanted.", "AbortError");
}

const rank = (priority: Priority) => (typeof priority === "function" ? priority() : priority);

export class RenderQueue {
  private readonly waiting: Waiting[] = [];
  private running = 0;
  private held = 0;
  private next = 0;
  private pumpDue = false;

  /**
   * Runs at most `concurrency` tasks at once, and a task beside others only
   * while their weights and its own stay within `budget`; a task alone runs
   * whatever its weight.
   */
  constructor(
    readonly concurrency: number,
    readonly budget = Infinity,
  ) {
    if (!(concurrency >= 1)) throw new Error("A render queue runs at least one render at a time.");
  }

  /** How many renders run and wait (for tests and figures). */
  get size(): { running: number; waiting: number } {
    return { running: this.running, waiting: this.waiting.length };
  }

  /**
   * Runs `task` once a place is free and nothing more wanted waits. Rejects
   * with an AbortError, without running it, when `signal` is aborted first.
   */
  run<T>(task: (signal: AbortSignal | undefined) => Promise<T>, options: QueueOptions = {}): Promise<T> {
    const { signal, priority = 0, weight = 0 } = options;
    if (signal?.aborted) return Promise.reject(abortError());
    return new Promise<T>((resolve, reject) => {
      const entry: Waiting = {
        order: this.next++,
        priority,
        weight,
        signal,
        start: () => {
          signal?.removeEventListener("abort", onAbort);
          this.running++;
          this.held += weight;
          let result: Promise<T>;
          try {
            result = task(signal);
          } catch (error) {
            result = Promise.reject(error);
          }
          result.then(resolve, reject).finally(() => {
            this.running--;
            this.held -= weight;
            this.pumpSoon();
          });
        },
        drop: () => reject(abortError()),
      };
      const onAbort = () => {
        const at = this.waiting.indexOf(entry);
        if (at < 0) return;
        this.waiting.splice(at, 1);
        entry.drop();
      };
      signal?.addEventListener("abort", onAbort, { once: true });
      this.waiting.push(entry);
      this.pumpSoon();
    });
  }

  // Renders asked for together (the tiles of one screen, mounted at once)
  // are ranked together: the pick waits for the current task to finish.
  private pumpSoon(): void {
    if (this.pumpDue) return;
    this.pumpDue = true;
    queueMicrotask(() => {
      this.pumpDue = false;
      this.pump();
    });
  }

  private pump(): void {
    while (this.running < this.concurrency && this.waiting.length > 0) {
      let best = 0;
      let bestRank = rank(this.waiting[0].priority);
      for (let i = 1; i < this.waiting.length; i++) {
        const r = rank(this.waiting[i].priority);
        if (r < bestRank || (r === bestRank && this.waiting[i].order < this.waiting[best].order)) {
          best = i;
          bestRank = r;
        }
      }
      // The most wanted waits for room rather than letting lighter ones by.
      const chosen = this.waiting[best];
      if (!chosen.signal?.aborted && this.running > 0 && this.held + chosen.weight > this.budget) return;
      const [entry] = this.waiting.splice(best, 1);
      if (entry.signal?.aborted) entry.drop();
      else entry.start();
    }
  }
}
