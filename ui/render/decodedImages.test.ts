// @vitest-environment node
import { describe, expect, it, vi } from "vitest";

import { DecodedImageCache, type Decoded } from "./decodedImages";

const MB = 2 ** 20;

function image(name: string, bytes: number) {
  const closed = vi.fn();
  const decoded: Decoded = { source: { name } as unknown as CanvasImageSource, bytes, close: closed };
  return { decoded, closed };
}

describe("decoded image cache", () => {
  it("decodes a file once for every render that asks, at the same time or later", async () => {
    const cache = new DecodedImageCache(100 * MB);
    const art = image("art", 10 * MB);
    const load = vi.fn(async () => art.decoded);
    const leases = await Promise.all([cache.acquire("p\u0000art", load), cache.acquire("p\u0000art", load)]);
    const later = await cache.acquire("p\u0000art", load);
    expect(load).toHaveBeenCalledTimes(1);
    expect(leases.map((lease) => lease?.source)).toEqual([art.decoded.source, art.decoded.source]);
    for (const lease of [...leases, later]) lease?.release();
    expect(art.closed).not.toHaveBeenCalled();
    expect(cache.heldBytes).toBe(10 * MB);
  });

  it("keeps within its bytes, letting the least recently used go first", async () => {
    const cache = new DecodedImageCache(25 * MB);
    const images = ["a", "b", "c"].map((name) => image(name, 10 * MB));
    const take = async (i: number) =>
      (await cache.acquire(["a", "b", "c"][i], async () => images[i].decoded))?.release();
    await take(0);
    await take(1);
    await take(0); // a is now the more recently used
    await take(2);
    expect(images.map((i) => i.closed.mock.calls.length)).toEqual([0, 1, 0]);
    expect(cache.heldBytes).toBe(20 * MB);
  });

  it("never closes an image under a render that holds it; it goes when that render lets go", async () => {
    const cache = new DecodedImageCache(15 * MB);
    const first = image("first", 10 * MB);
    const second = image("second", 10 * MB);
    const held = await cache.acquire("first", async () => first.decoded);
    (await cache.acquire("second", async () => second.decoded))?.release();
    expect(first.closed).not.toHaveBeenCalled();
    // Over budget while in use: the free one went instead.
    expect(second.closed).toHaveBeenCalledTimes(1);
    cache.forget((key) => key === "first");
    expect(first.closed).not.toHaveBeenCalled();
    held?.release();
    expect(first.closed).toHaveBeenCalledTimes(1);
    expect(cache.heldBytes).toBe(0);
  });

  it("keeps no failure and no missing file: the next render asks again", async () => {
    const cache = new DecodedImageCache(100 * MB);
    const load = vi
      .fn<() => Promise<Decoded | undefined>>()
      .mockRejectedValueOnce(new Error("failed to load image"))
      .mockResolvedValueOnce(undefined);
    await expect(cache.acquire("x", load)).rejects.toThrow("failed to load image");
    expect(await cache.acquire("x", load)).toBeUndefined();
    const art = image("art", MB);
    load.mockResolvedValueOnce(art.decoded);
    expect((await cache.acquire("x", load))?.source).toBe(art.decoded.source);
    expect(load).toHaveBeenCalledTimes(3);
  });

  it("drops a replaced file's image, even one still decoding", async () => {
    const cache = new DecodedImageCache(100 * MB);
    const old = image("old", MB);
    let finish!: (value: Decoded) => void;
    const pending = cache.acquire("f", () => new Promise<Decoded>((resolve) => (finish = resolve)));
    cache.forget((key) => key === "f");
    finish(old.decoded);
    const lease = await pending;
    expect(lease?.source).toBe(old.decoded.source);
    lease?.release();
    expect(old.closed).toHaveBeenCalledTimes(1);
    const fresh = image("fresh", MB);
    expect((await cache.acquire("f", async () => fresh.decoded))?.source).toBe(fresh.decoded.source);
    expect(cache.heldBytes).toBe(MB);
  });
});
