// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { RETRY_MS, SaveKeeper, describeSaveFailure } from "./saveKeeper";

describe("describeSaveFailure", () => {
  it.each([
    ["(code: 13) database or disk is full", "Your changes could not be saved: the disk is full."],
    [
      "(code: 8) attempt to write a readonly database",
      "Your changes could not be saved: the project file cannot be written.",
    ],
    // Extended codes keep their primary code in the low byte.
    [
      "(code: 1032) attempt to write a readonly database",
      "Your changes could not be saved: the project file cannot be written.",
    ],
    ["(code: 778) disk I/O error", "Your changes could not be saved: the disk could not be written to."],
    ["(code: 5) database is locked", "Your changes could not be saved: the project file is in use by another program."],
    ["(code: 11) database disk image is malformed", "Your changes could not be saved: the project file is damaged."],
    [
      "failed to write file: No space left on device (os error 28)",
      "Your changes could not be saved: the disk is full.",
    ],
    ["Read-only file system", "Your changes could not be saved: the project file cannot be written."],
    ["Database hasn't been loaded", "Your changes could not be saved: the project is no longer open."],
    [
      "attempted to acquire a connection on a closed pool",
      "Your changes could not be saved: the project is no longer open.",
    ],
    ["(code: 19) UNIQUE constraint failed: Cards.id", "Your changes could not be saved."],
    ["Category names must be unique", "Your changes could not be saved."],
  ])("words %j as the user reads it", (text, message) => {
    expect(describeSaveFailure(text)).toEqual({ message, detail: text });
  });

  it("keeps an Error's message and an odd value's text as the detail", () => {
    expect(describeSaveFailure(new Error("(code: 13) database or disk is full")).detail).toBe(
      "(code: 13) database or disk is full",
    );
    expect(describeSaveFailure({ code: 13 }).detail).toBe('{"code":13}');
  });
});

// A save the test settles by hand.
function pending() {
  let settle!: { resolve: () => void; reject: (error: unknown) => void };
  const promise = new Promise<void>((resolve, reject) => (settle = { resolve, reject }));
  return { promise, ...settle };
}

describe("SaveKeeper", () => {
  let saves: ReturnType<typeof pending>[];
  let keeper: SaveKeeper;
  const saveLatest = vi.fn(() => {
    const save = pending();
    saves.push(save);
    return save.promise;
  });
  const full = "(code: 13) database or disk is full";

  beforeEach(() => {
    vi.useFakeTimers();
    saves = [];
    saveLatest.mockClear();
    keeper = new SaveKeeper(saveLatest);
  });
  afterEach(() => {
    keeper.reset();
    vi.useRealTimers();
  });

  it("shows a failed save until a save succeeds, trying again every few seconds meanwhile", async () => {
    const seen: unknown[] = [];
    keeper.subscribe(() => seen.push(keeper.getSnapshot()?.message));
    await expect(keeper.track(Promise.reject(new Error(full)), "save")).rejects.toThrow(full);
    expect(keeper.failure).toEqual({ message: "Your changes could not be saved: the disk is full.", detail: full });

    await vi.advanceTimersByTimeAsync(RETRY_MS);
    expect(saveLatest).toHaveBeenCalledTimes(1);
    // No second try stacks up behind one still running.
    await vi.advanceTimersByTimeAsync(RETRY_MS * 3);
    expect(saveLatest).toHaveBeenCalledTimes(1);
    saves[0].reject(new Error(full));
    await vi.advanceTimersByTimeAsync(RETRY_MS);
    expect(saveLatest).toHaveBeenCalledTimes(2);
    expect(keeper.failure?.detail).toBe(full);

    saves[1].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.failure).toBeUndefined();
    // Once stored, nothing is tried again.
    await vi.advanceTimersByTimeAsync(RETRY_MS * 5);
    expect(saveLatest).toHaveBeenCalledTimes(2);
    expect(seen.at(-1)).toBeUndefined();
  });

  it("is cleared by the next change's save and tried again at once on retry", async () => {
    await keeper.track(Promise.reject(new Error(full)), "save").catch(() => {});
    keeper.retry();
    expect(saveLatest).toHaveBeenCalledTimes(1);
    saves[0].reject(new Error("(code: 8) attempt to write a readonly database"));
    await vi.advanceTimersByTimeAsync(0);
    expect(keeper.failure?.message).toBe("Your changes could not be saved: the project file cannot be written.");
    await keeper.track(Promise.resolve(), "save");
    expect(keeper.failure).toBeUndefined();
  });

  it("counts a failed direct write, but only a whole save as storing the changes", async () => {
    await keeper.track(Promise.reject(new Error(full)), "write").catch(() => {});
    expect(keeper.failure?.detail).toBe(full);
    await keeper.track(Promise.resolve(), "write");
    expect(keeper.failure?.detail).toBe(full);
    await keeper.track(Promise.resolve(), "save");
    expect(keeper.failure).toBeUndefined();
  });

  it("forgets the failure and the outcomes of earlier writes when the state is replaced", async () => {
    const early = pending();
    keeper.track(early.promise, "save").catch(() => {});
    await keeper.track(Promise.reject(new Error(full)), "save").catch(() => {});
    keeper.reset();
    expect(keeper.failure).toBeUndefined();
    early.reject(new Error(full));
    await vi.advanceTimersByTimeAsync(RETRY_MS * 2);
    expect(keeper.failure).toBeUndefined();
    expect(saveLatest).not.toHaveBeenCalled();
  });

  it("tells the close question about a failure, waiting a little for writes still running", async () => {
    expect(await keeper.hasUnstoredChanges(2000)).toBe(false);

    const running = pending();
    keeper.track(running.promise, "save").catch(() => {});
    const answer = keeper.hasUnstoredChanges(2000);
    await vi.advanceTimersByTimeAsync(500);
    running.reject(new Error(full));
    expect(await answer).toBe(true);

    await keeper.track(Promise.resolve(), "save");
    const stuck = pending();
    keeper.track(stuck.promise, "save").catch(() => {});
    const late = keeper.hasUnstoredChanges(2000);
    await vi.advanceTimersByTimeAsync(2000);
    // A save that has not finished has not stored the change either.
    expect(await late).toBe(true);
    stuck.resolve();
  });
});
