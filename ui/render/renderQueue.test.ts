// @vitest-environment node
import { describe, expect, it } from "vitest";

import { type QueueOptions, RenderQueue } from "./renderQueue";

interface Gate {
  promise: Promise<void>;
  open(): void;
}

function gate(): Gate {
  let open!: () => void;
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Jobs of `queue` that each run until their gate is opened; `started` names them as they start. */
function gatedJobs(queue: RenderQueue) {
  const started: string[] = [];
  const gates = new Map<string, Gate>();
  const job = (name: string, options: QueueOptions) => {
    const g = gate();
    gates.set(name, g);
    return queue.run(async () => {
      started.push(name);
      await g.promise;
      return name;
    }, options);
  };
  return { started, job, open: (name: string) => gates.get(name)!.open() };
}

describe("render queue", () => {
  it("runs at most its bound at once, then the most wanted waiting render, oldest first among equals", async () => {
    const queue = new RenderQueue(2);
    const { started, job: gated, open } = gatedJobs(queue);
    const job = (name: string, priority: number) => gated(name, { priority });
    const done = [job("a", 5), job("b", 5)];
    await settle();
    done.push(job("far", 9), job("near", 0), job("also near", 0));
    await settle();
    expect(started).toEqual(["a", "b"]);
    expect(queue.size).toEqual({ running: 2, waiting: 3 });
    open("a");
    await settle();
    expect(started).toEqual(["a", "b", "near"]);
    for (const name of ["b", "near", "also near", "far"]) open(name);
    expect(await Promise.all(done)).toEqual(["a", "b", "far", "near", "also near"]);
    expect(started).toEqual(["a", "b", "near", "also near", "far"]);
  });

  it("ranks renders asked for in the same moment together, the most wanted first", async () => {
    const queue = new RenderQueue(2);
    const started: string[] = [];
    await Promise.all(
      [
        ["back", 1000],
        ["front a", 0],
        ["far", 3],
        ["front b", 0],
      ].map(([name, priority]) =>
        queue.run(async () => void started.push(name as string), { priority: priority as number }),
      ),
    );
    expect(started).toEqual(["front a", "front b", "far", "back"]);
  });

  it("reads a changing priority when it picks, so a tile scrolled into view goes first", async () => {
    const queue = new RenderQueue(1);
    const blocker = gate();
    const started: string[] = [];
    let distance = 10;
    void queue.run(() => blocker.promise);
    const later = queue.run(async () => void started.push("fixed"), { priority: 1 });
    const moving = queue.run(async () => void started.push("moving"), { priority: () => distance });
    distance = 0;
    blocker.open();
    await Promise.all([later, moving]);
    expect(started).toEqual(["moving", "fixed"]);
  });

  it("never starts a render cancelled while it waits, and hands a running one its signal", async () => {
    const queue = new RenderQueue(1);
    const blocker = gate();
    let ran = false;
    let seen: AbortSignal | undefined;
    const running = new AbortController();
    void queue.run(
      async (signal) => {
        seen = signal;
        await blocker.promise;
      },
      { signal: running.signal },
    );
    const waiting = new AbortController();
    const cancelled = queue.run(async () => void (ran = true), { signal: waiting.signal });
    waiting.abort();
    await expect(cancelled).rejects.toMatchObject({ name: "AbortError" });
    expect(queue.size.waiting).toBe(0);
    running.abort();
    expect(seen?.aborted).toBe(true);
    blocker.open();
    await settle();
    expect(ran).toBe(false);
    await expect(queue.run(async () => 1, { signal: waiting.signal })).rejects.toMatchObject({ name: "AbortError" });
  });

  it("keeps going after a render fails", async () => {
    const queue = new RenderQueue(1);
    const failed = queue.run(async () => {
      throw new Error("bad image");
    });
    await expect(failed).rejects.toThrow("bad image");
    expect(await queue.run(async () => "next")).toBe("next");
  });

  it("runs a task beside others only while their weights stay within its budget, and a heavy one alone", async () => {
    const queue = new RenderQueue(2, 100);
    const { started, job: gated, open } = gatedJobs(queue);
    const job = (name: string, weight: number, priority = 0) => gated(name, { weight, priority });
    const done = [job("photo", 40), job("second photo", 50)];
    await settle();
    expect(started).toEqual(["photo", "second photo"]);
    // Too heavy beside the one left: it waits, and the lighter one behind it waits with it.
    done.push(job("camera", 70), job("icon", 1, 5));
    open("photo");
    await settle();
    expect(started).toEqual(["photo", "second photo"]);
    expect(queue.size).toEqual({ running: 1, waiting: 2 });
    open("second photo");
    await settle();
    expect(started).toEqual(["photo", "second photo", "camera", "icon"]);
    // Heavier than the whole budget, it still runs, alone.
    done.push(job("108 MP", 400), job("after", 1));
    open("camera");
    open("icon");
    await settle();
    expect(started.slice(4)).toEqual(["108 MP"]);
    open("108 MP");
    await settle();
    expect(started.slice(4)).toEqual(["108 MP", "after"]);
    open("after");
    await Promise.all(done);
    expect(queue.size).toEqual({ running: 0, waiting: 0 });
  });
});
