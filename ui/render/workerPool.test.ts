// The image workers are replaced once they have decoded their share, or any
// and then had nothing to do a while: a worker's heap keeps what its decodes
// leave until it ends. Fake workers count what is started and ended.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { WorkerPool, type WorkerLike } from "./imageWorkers";

const MiB = 2 ** 20;

class FakeWorker implements WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null = null;
  terminated = false;
  readonly jobs: { id: number; job: { kind: string; keep?: unknown } }[] = [];
  postMessage(message: unknown): void {
    if (this.terminated) throw new Error("a job went to an ended worker");
    this.jobs.push(message as FakeWorker["jobs"][number]);
  }
  terminate(): void {
    this.terminated = true;
  }
  /** Answers its oldest job. */
  answer(extra: object = {}): void {
    const { id } = this.jobs.shift()!;
    this.onmessage!({ data: { id, ...extra } } as MessageEvent);
  }
}

function pool(size = 1) {
  const made: FakeWorker[] = [];
  const workers = new WorkerPool(
    size,
    () => {
      const worker = new FakeWorker();
      made.push(worker);
      return worker;
    },
    { spentBytes: 64 * MiB, idleMs: 1000 },
  );
  return { workers, made };
}

const decode = { kind: "decode", bytes: new ArrayBuffer(0), type: "", fit: { maxSide: 100 } } as const;

describe("replacing image workers", () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it("ends a worker that has spent its share once its last job is answered, never before", async () => {
    const { workers, made } = pool();
    const first = workers.send(decode, [], 40 * MiB);
    const second = workers.send(decode, [], 40 * MiB);
    made[0].answer();
    await first;
    // One job still runs in it.
    expect(made[0].terminated).toBe(false);
    made[0].answer();
    await second;
    expect(made[0].terminated).toBe(true);
    expect(workers.counts).toEqual({ started: 1, running: 0 });
    // The next job starts a fresh worker.
    void workers.send(decode, [], MiB);
    expect(made).toHaveLength(2);
    expect(made[1].jobs).toHaveLength(1);
  });

  it("ends a worker that spent less once it has had nothing to do for a while, and not while it works", async () => {
    const { workers, made } = pool();
    const job = workers.send(decode, [], MiB);
    await vi.advanceTimersByTimeAsync(5000);
    expect(made[0].terminated).toBe(false);
    made[0].answer();
    await job;
    await vi.advanceTimersByTimeAsync(900);
    // A job in time keeps it.
    const again = workers.send(decode, [], MiB);
    await vi.advanceTimersByTimeAsync(900);
    expect(made[0].terminated).toBe(false);
    made[0].answer();
    await again;
    await vi.advanceTimersByTimeAsync(1000);
    expect(made[0].terminated).toBe(true);
    expect(workers.counts.running).toBe(0);
  });

  it("leaves a worker that never decoded running", async () => {
    const { workers, made } = pool();
    const job = workers.send({ kind: "rgb", bytes: new ArrayBuffer(0) }, [], 0);
    made[0].answer();
    await job;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(made[0].terminated).toBe(false);
  });

  it("keeps a started worker at hand while one is wanted, the next decode going to it, and starts another when it is ended", async () => {
    const { workers, made } = pool(2);
    const release = workers.keepReady();
    expect(made.map((worker) => worker.jobs.map(({ job }) => job.kind))).toEqual([["warm"]]);
    made[0].answer();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(workers.counts).toEqual({ started: 1, running: 1 });
    // Asked again, it has one at hand already.
    const second = workers.keepReady();
    expect(made).toHaveLength(1);

    const check = workers.send(decode, [], 80 * MiB);
    expect(made).toHaveLength(1);
    made[0].answer();
    await check;
    // Spent past its share, it is ended, and a fresh one waits in its place.
    expect(made[0].terminated).toBe(true);
    expect(made.map((worker) => worker.jobs.map(({ job }) => job.kind))).toEqual([[], ["warm"]]);
    made[1].answer();

    // Once nobody wants one, an ended worker is not replaced.
    release();
    release();
    second();
    const last = workers.send(decode, [], 80 * MiB);
    made[1].answer();
    await last;
    expect(workers.counts).toEqual({ started: 2, running: 0 });
  });

  it("keeps the worker that holds a picture just checked until its keeping ends", async () => {
    const { workers, made } = pool(2);
    const check = workers.send({ ...decode, keep: {} }, [], 100 * MiB, "print");
    const keeper = made.find((worker) => worker.jobs.length === 1)!;
    keeper.answer();
    await check;
    // Spent past its share, but it keeps the decode for the renders that follow.
    expect(keeper.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(4000);
    expect(keeper.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(keeper.terminated).toBe(true);
  });

  it("keeps the worker whose kept decode the renders ask for by name while they ask, and forgets that decode with it", async () => {
    const { workers, made } = pool(2);
    const check = workers.send({ ...decode, keep: {} }, [], 100 * MiB, "print");
    const keeper = made.find((worker) => worker.jobs.length === 1)!;
    keeper.answer({ token: 1 });
    await check;
    await vi.advanceTimersByTimeAsync(4000);
    const render = workers.send({ kind: "kept", token: 1, fit: { maxSide: 100 } }, [], MiB, workers.keptPrint());
    // The render goes to the worker that keeps the decode, which is not ended while it draws.
    expect(keeper.jobs.map(({ job }) => job.kind)).toEqual(["kept"]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(keeper.terminated).toBe(false);
    keeper.answer();
    await render;
    // Past the check's own keeping: the render kept the decode a while longer.
    await vi.advanceTimersByTimeAsync(4000);
    expect(keeper.terminated).toBe(false);
    expect(workers.keptPrint()).toBe("print");
    await vi.advanceTimersByTimeAsync(2000);
    expect(keeper.terminated).toBe(true);
    // Gone with its worker: the next render reads the stored file.
    expect(workers.keptPrint()).toBeUndefined();
  });
});
