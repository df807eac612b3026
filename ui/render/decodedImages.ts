// Decoded stored images, shared by every render of a project: each file is
// read and decoded once and drawn from memory until it is the least recently
// used one over the byte budget. An image in use is never closed under its
// user; eviction closes it when the last lease ends.

export interface Decoded {
  source: CanvasImageSource;
  /** Bytes of pixels held: width × height × 4. */
  bytes: number;
  close(): void;
}

export interface Lease {
  source: CanvasImageSource;
  release(): void;
}

interface Entry {
  key: string;
  pending: Promise<Decoded | undefined>;
  image: Decoded | undefined;
  leases: number;
  evicted: boolean;
}

export class DecodedImageCache {
  // Map order is use order: the first entry is the least recently used.
  private readonly entries = new Map<string, Entry>();
  private held = 0;

  constructor(readonly limitBytes: number) {}

  /** Bytes of the decoded images the cache keeps (for tests and figures). */
  get heldBytes(): number {
    return this.held;
  }

  /**
   * The decoded image under `key`, made by `load` the first time (undefined
   * when `load` finds no image). A failed load is not kept: the next request
   * tries again. Every lease must be released.
   */
  async acquire(key: string, load: () => Promise<Decoded | undefined>): Promise<Lease | undefined> {
    let entry = this.entries.get(key);
    if (entry === undefined) {
      const fresh: Entry = { key, pending: Promise.resolve(undefined), image: undefined, leases: 0, evicted: false };
      fresh.pending = load().then(
        (image) => {
          fresh.image = image;
          if (image !== undefined && !fresh.evicted) {
            this.held += image.bytes;
            this.trim();
          }
          return image;
        },
        (error: unknown) => {
          if (this.entries.get(key) === fresh) this.entries.delete(key);
          throw error;
        },
      );
      entry = fresh;
      this.entries.set(key, entry);
    } else {
      this.entries.delete(key);
      this.entries.set(key, entry);
    }
    entry.leases++;
    let image: Decoded | undefined;
    try {
      image = await entry.pending;
    } catch (error) {
      entry.leases--;
      throw error;
    }
    if (image === undefined) {
      entry.leases--;
      if (this.entries.get(key) === entry) this.entries.delete(key);
      return undefined;
    }
    const held = entry;
    let released = false;
    return {
      source: image.source,
      release: () => {
        if (released) return;
        released = true;
        held.leases--;
        if (held.evicted && held.leases === 0) held.image?.close();
        else this.trim();
      },
    };
  }

  /** Drops every entry whose key `matches` (a file was replaced or removed). */
  forget(matches: (key: string) => boolean): void {
    for (const entry of [...this.entries.values()]) if (matches(entry.key)) this.evict(entry);
  }

  /** Drops every entry. */
  clear(): void {
    this.forget(() => true);
  }

  private evict(entry: Entry): void {
    if (this.entries.get(entry.key) !== entry) return;
    this.entries.delete(entry.key);
    entry.evicted = true;
    if (entry.image !== undefined) {
      this.held -= entry.image.bytes;
      if (entry.leases === 0) entry.image.close();
    }
  }

  // Least recently used first; images in use stay until their leases end.
  private trim(): void {
    if (this.held <= this.limitBytes) return;
    for (const entry of [...this.entries.values()]) {
      if (this.held <= this.limitBytes) break;
      if (entry.image !== undefined && entry.leases === 0) this.evict(entry);
    }
  }
}
