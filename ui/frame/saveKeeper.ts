// Keeps the open project's changes until they are stored. Pure: no React, no
// bridge; the save itself and the timers are handed in.
//
// Every whole-project save stores the state as it stands, so one save that
// succeeds after any number of failed ones stores everything kept meanwhile:
// retrying means saving the latest state again, never replaying old ones.

/** A write that failed, in the words the user reads and the engine's own text. */
export interface SaveFailure {
  message: string;
  detail: string;
}

const lead = "Your changes could not be saved";

// Result codes of the database engine: the primary code is the low byte of an
// extended one ("(code: 1032)" is a read-only database moved aside).
const wordsByCode: Record<number, string> = {
  3: "the project file cannot be written.",
  5: "the project file is in use by another program.",
  6: "the project file is in use by another program.",
  8: "the project file cannot be written.",
  10: "the disk could not be written to.",
  11: "the project file is damaged.",
  13: "the disk is full.",
  14: "the project file cannot be opened.",
  23: "the project file cannot be written.",
  26: "the project file is damaged.",
};

// The same failures as the file system and the page's own checks word them.
const wordsByText: [RegExp, string][] = [
  [/no space left|disk is full|quota exceeded|ENOSPC|EDQUOT/i, "the disk is full."],
  [/read-only|readonly|permission denied|not permitted|EROFS|EACCES|EPERM/i, "the project file cannot be written."],
  [/hasn't been loaded|wasn't loaded|closed pool|not loaded/i, "the project is no longer open."],
];

function textOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

/** What a failed write says to the user; the engine's text is kept as the detail. */
export function describeSaveFailure(error: unknown): SaveFailure {
  const detail = textOf(error);
  const code = /\(code: (\d+)\)/.exec(detail);
  const byCode = code ? wordsByCode[Number(code[1]) & 0xff] : undefined;
  const words = byCode ?? wordsByText.find(([pattern]) => pattern.test(detail))?.[1];
  return { message: words ? `${lead}: ${words}` : `${lead}.`, detail };
}

export type WriteKind = "save" | "write";

export interface Timers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: Timers = {
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface SaveKeeperOptions {
  /** How often a failed save is tried again while the failure stands. */
  retryMs?: number;
  timers?: Timers;
}

export const RETRY_MS = 3000;

/**
 * Tracks the writes of the open project. A failed one is kept as `failure`
 * until a whole-project save succeeds; meanwhile the latest state is saved
 * again every `retryMs` (never while another write still runs) and on `retry`.
 */
export class SaveKeeper {
  private failureNow: SaveFailure | undefined;
  private readonly running = new Set<Promise<unknown>>();
  private timer: unknown;
  // Outcomes of writes started before a `reset` belong to a state no longer held.
  private generation = 0;
  private readonly listeners = new Set<() => void>();
  private readonly retryMs: number;
  private readonly timers: Timers;

  /** `saveLatest` saves the state as it is now; nothing when there is nothing to save. */
  constructor(
    private readonly saveLatest: () => Promise<void> | undefined,
    options: SaveKeeperOptions = {},
  ) {
    this.retryMs = options.retryMs ?? RETRY_MS;
    this.timers = options.timers ?? realTimers;
  }

  /** The failure shown until a save succeeds; none while saves work. */
  get failure(): SaveFailure | undefined {
    return this.failureNow;
  }

  /**
   * Follows one write and hands back the same promise, so the caller still
   * gets its outcome. A "save" stores the whole state; any other write is a
   * step that a later whole save also covers, so only its failure counts.
   */
  track<T>(work: Promise<T>, kind: WriteKind): Promise<T> {
    const generation = this.generation;
    this.running.add(work);
    work.then(
      () => {
        this.running.delete(work);
        if (generation === this.generation && kind === "save") this.stored();
      },
      (error: unknown) => {
        this.running.delete(work);
        if (generation === this.generation) this.failed(error);
      },
    );
    return work;
  }

  /** Saves the latest state again; its failure stays shown, its success clears it. */
  retry(): void {
    const save = this.saveLatest();
    if (save) this.track(save, "save").catch(() => {});
  }

  /** Forgets the failure: the state it was about has been replaced. */
  reset(): void {
    this.generation += 1;
    this.stopRetrying();
    if (this.failureNow) this.set(undefined);
  }

  /**
   * Whether a change is not stored: waits up to `ms` for the writes still
   * running (a change typed just before the question is being stored), then
   * answers whether a failure stands.
   */
  async hasUnstoredChanges(ms: number): Promise<boolean> {
    if (this.running.size > 0) {
      let handle: unknown;
      const limit = new Promise<void>((resolve) => (handle = this.timers.setTimeout(resolve, ms)));
      await Promise.race([Promise.allSettled([...this.running]), limit]);
      this.timers.clearTimeout(handle);
    }
    return this.failureNow !== undefined || this.running.size > 0;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): SaveFailure | undefined => this.failureNow;

  private stored(): void {
    this.stopRetrying();
    if (this.failureNow) this.set(undefined);
  }

  private failed(error: unknown): void {
    this.set(describeSaveFailure(error));
    if (this.timer === undefined) {
      this.timer = this.timers.setInterval(() => {
        if (this.running.size === 0) this.retry();
      }, this.retryMs);
    }
  }

  private stopRetrying(): void {
    if (this.timer === undefined) return;
    this.timers.clearInterval(this.timer);
    this.timer = undefined;
  }

  private set(failure: SaveFailure | undefined): void {
    this.failureNow = failure;
    for (const listener of this.listeners) listener();
  }
}

/** `work`, followed by `saves` when there is one (a view shown on its own has none). */
export function keptBy<T>(saves: SaveKeeper | undefined, work: Promise<T>, kind: WriteKind): Promise<T> {
  return saves ? saves.track(work, kind) : work;
}
