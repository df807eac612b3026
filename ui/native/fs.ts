import { invoke, invokeBytes, pageFiles, type PageFiles } from "./invoke";
import wire from "./wire.json";

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface MkdirOptions {
  recursive?: boolean;
}

export interface RemoveOptions {
  recursive?: boolean;
}

// Passed through to the host as JSON text; `append` adds the bytes to the end
// of the file instead of replacing it.
export type WriteFileOptions = { append?: boolean } & Record<string, unknown>;

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

export async function mkdir(path: string, options?: MkdirOptions): Promise<void> {
  await invoke("plugin:fs|mkdir", { path, options });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path });
}

// Large files cross in pieces, several at once: the engine moves each
// request's bytes in small steps of its own, so pieces side by side are faster
// than one whole file.
export const FILE_PIECE = 16 * 1024 * 1024;
const PIECES_AT_ONCE = 8;

export function asBytes(reply: unknown): Uint8Array {
  if (reply instanceof Uint8Array) return reply;
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  if (Array.isArray(reply)) return Uint8Array.from(reply as number[]);
  throw "unexpected reply to read_file";
}

// The host answers with raw bytes; an answer that arrives as a JSON list of
// byte values is accepted too.
async function readRange(path: string, offset?: number, length?: number): Promise<Uint8Array> {
  const options = offset === undefined ? undefined : { offset, length };
  return asBytes(await invokeBytes<unknown>("plugin:fs|read_file", options ? { path, options } : { path }));
}

/** A regular file's size, and a token that changes whenever its content may have. */
export interface FileStat {
  size: number;
  version: string;
}

export function stat(path: string): Promise<FileStat> {
  return invoke<FileStat>("plugin:fs|stat", { path });
}

/** Runs `work` for 0 … count-1, at most `atOnce` at a time, stopping at the first failure. */
async function eachAtOnce(count: number, atOnce: number, work: (index: number) => Promise<void>): Promise<void> {
  let next = 0;
  let failed = false;
  const lane = async () => {
    while (!failed && next < count) {
      const index = next++;
      try {
        await work(index);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(atOnce, count) }, lane));
}

// Past this a file is read through the page's file channel where there is one.
const CHANNEL_FROM = 1024 * 1024;

// What the page reads of a handed-over file in one task: a 16 MB read holds
// its thread about a tenth of a second.
const CHANNEL_PIECE = 4 * 1024 * 1024;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * `size` bytes of a file the host handed over through the page's file
 * channel, read a piece per task so the page stays responsive; undefined
 * when the file holds fewer. The caller closes the file.
 */
export async function readHandedOver(channel: PageFiles, file: number, size: number): Promise<Uint8Array | undefined> {
  const out = new Uint8Array(size);
  for (let at = 0; at < size;) {
    const read = channel.read(file, at, out.subarray(at, Math.min(size, at + CHANNEL_PIECE)));
    if (read === 0) return undefined;
    at += read;
    if (at < size) await nextTask();
  }
  return out;
}

/**
 * One reading of the file through the page's file channel: the host opens
 * it and the page reads it in place, a piece per task so the page stays
 * responsive. Undefined when the file changed meanwhile: a replaced file
 * leaves the open one as it was, but a file written in place does not.
 */
async function readOpened(channel: PageFiles, path: string): Promise<Uint8Array | undefined> {
  const { value, file } = await channel.invoke("plugin:fs|open_read", { path });
  if (file < 0) throw "the host did not hand the file over";
  const { size, version } = value as FileStat;
  let out: Uint8Array | undefined;
  try {
    out = await readHandedOver(channel, file, size);
    // One byte past the end tells a file that grew.
    if (out === undefined || channel.read(file, size, new Uint8Array(1)) !== 0) return undefined;
  } finally {
    channel.close(file);
  }
  const after = await stat(path).catch(() => undefined);
  return after?.version === version ? out : undefined;
}

/**
 * The whole file. A small one is one request; a larger one is read through
 * the page's file channel, or where there is none in pieces side by side into
 * one buffer; either is read again if it changed meanwhile, so the bytes are
 * always one reading of the file.
 */
export async function readFile(path: string): Promise<Uint8Array> {
  const before = await stat(path).catch(() => undefined);
  const channel = pageFiles();
  if (channel && before && before.size >= CHANNEL_FROM) {
    for (let attempt = 0; attempt < 3; attempt++) {
      const bytes = await readOpened(channel, path);
      if (bytes) return bytes;
    }
    return readRange(path);
  }
  // A file that cannot be looked at fails on its reading, as it always has.
  if (!before || !(before.size > FILE_PIECE)) return readRange(path);
  const { size } = before;
  const out = new Uint8Array(size);
  const pieces = Math.ceil(size / FILE_PIECE);
  let changed = false;
  await eachAtOnce(pieces, PIECES_AT_ONCE, async (index) => {
    const offset = FILE_PIECE * index;
    const wanted = Math.min(FILE_PIECE, size - offset);
    // One byte more at the end tells a file that grew.
    const piece = await readRange(path, offset, wanted + (index === pieces - 1 ? 1 : 0));
    if (piece.length !== wanted) changed = true;
    else out.set(piece, offset);
  });
  const after = await stat(path).catch(() => undefined);
  return changed || after?.version !== before.version ? readRange(path) : out;
}

/** Hands a file's bytes to the host as parts at their offsets. */
export type PutPart = (offset: number, bytes: Uint8Array) => Promise<void>;

/**
 * Writes a file of `size` bytes whose parts `produce` puts, several crossing
 * at once (a put waits only for a free slot). The host keeps the parts in a
 * temporary file and puts it in place, synced, once every byte has come;
 * when `produce` or any part fails the write is ended and the file stays as
 * it was.
 */
export async function writeFileInParts(
  path: string,
  size: number,
  produce: (put: PutPart) => Promise<void>,
): Promise<void> {
  const id = await invoke<string>("plugin:fs|open_write", { path, size });
  const running = new Set<Promise<void>>();
  let failure: { error: unknown } | undefined;
  const channel = pageFiles();
  // Through the page's file channel the page writes each part into the
  // host's temporary file itself and tells the host where it lies.
  let file = -1;
  const closeFile = () => {
    if (file >= 0) channel!.close(file);
    file = -1;
  };
  const track = (sent: Promise<unknown>) => {
    const tracked = sent.then(
      () => {
        running.delete(tracked);
      },
      (error: unknown) => {
        running.delete(tracked);
        failure ??= { error };
      },
    );
    running.add(tracked);
  };
  const put: PutPart = async (offset, bytes) => {
    while (running.size >= PIECES_AT_ONCE && !failure) await Promise.race(running);
    if (failure) throw failure.error;
    if (file < 0) {
      track(
        invokeBytes("plugin:fs|write_part", {}, bytes, { [wire.idHeader]: id, [wire.offsetHeader]: String(offset) }),
      );
      return;
    }
    try {
      channel!.write(file, offset, bytes);
    } catch (error) {
      const text = typeof error === "string" ? error : String((error as Error | undefined)?.message ?? error);
      failure ??= { error: `failed to write bytes to file at path: ${path} with error: ${text}` };
      throw failure.error;
    }
    track(invoke("plugin:fs|wrote_part", { id, offset, length: bytes.length }));
  };
  try {
    if (channel) ({ file } = await channel.invoke("plugin:fs|part_file", { id }));
    await produce(put);
    await Promise.all(running);
    if (failure) throw failure.error;
    closeFile();
    await invoke("plugin:fs|commit_write", { id });
  } catch (error) {
    closeFile();
    await Promise.all(running);
    await invoke("plugin:fs|abort_write", { id }).catch(() => {});
    throw error;
  } finally {
    closeFile();
  }
}

// The bytes travel raw; the path and options go in headers. A large file
// replaced whole crosses in parts; where the host cannot take parts (a
// folder that takes no new files) it is written in one.
export async function writeFile(path: string, data: Uint8Array, options?: WriteFileOptions): Promise<void> {
  if (data.length > FILE_PIECE && !options?.append) {
    try {
      await writeFileInParts(path, data.length, async (put) => {
        for (let at = 0; at < data.length; at += FILE_PIECE) await put(at, data.subarray(at, at + FILE_PIECE));
      });
      return;
    } catch (error) {
      if (typeof error !== "string" || !error.startsWith("failed to open file at path: ")) throw error;
    }
  }
  await invokeBytes("plugin:fs|write_file", { path, options }, data, {
    [wire.pathHeader]: encodeURIComponent(path),
    [wire.optionsHeader]: JSON.stringify(options ?? {}),
  });
}

/** Moves a file or folder; both paths must lie inside the file scope. */
export async function rename(oldPath: string, newPath: string): Promise<void> {
  await invoke("plugin:fs|rename", { oldPath, newPath });
}

export async function remove(path: string, options?: RemoveOptions): Promise<void> {
  await invoke("plugin:fs|remove", { path, options });
}
