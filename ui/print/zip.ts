// Archives of images: entries stored, in list order, with a folder entry for
// every folder a name passes through.
import { Zip, ZipPassThrough, zipSync, type Zippable } from "fflate";

export interface ZipEntry {
  name: string;
  // Index of the source bytes, or -1 for a folder entry.
  source: number;
}

const LOCAL_HEADER = 30;
const CENTRAL_HEADER = 46;
const DATA_DESCRIPTOR = 16;
const END_RECORDS = 22 + 76;

// The largest archive we build: offsets and sizes past this need ZIP64 fields
// in every header, and the whole file is held in memory for one write anyway.
export const MAX_ARCHIVE_BYTES = 0xffffffff - 1;

// A name must not lead an extracting tool outside the folder it extracts
// into, whichever separator the tool splits on.
export function checkEntryName(name: string): void {
  const segments = name.split(/[\\/]/);
  if (name === "" || name.startsWith("/") || name.startsWith("\\")) {
    throw new Error(`The archive entry name "${name}" is not allowed: it is empty or starts with "/" or "\\".`);
  }
  if (segments.some((segment) => segment === "" || segment === "." || segment === "..")) {
    throw new Error(`The archive entry name "${name}" is not allowed: it holds an empty, "." or ".." part.`);
  }
}

// The entries in archive order. A name given twice keeps the place of the
// first and the bytes of the last.
export function planZip(names: readonly string[], sizes: readonly number[]): ZipEntry[] {
  const encoder = new TextEncoder();
  const entries = new Map<string, number>();
  names.forEach((name, index) => {
    checkEntryName(name);
    const parts = name.split("/");
    for (let depth = 1; depth < parts.length; depth++) {
      const folder = parts.slice(0, depth).join("/") + "/";
      if (!entries.has(folder)) entries.set(folder, -1);
    }
    entries.set(name, index);
  });

  let total = END_RECORDS;
  for (const [name, source] of entries) {
    const nameBytes = encoder.encode(name).length;
    total += LOCAL_HEADER + CENTRAL_HEADER + DATA_DESCRIPTOR + 2 * nameBytes + (source < 0 ? 0 : sizes[source]);
  }
  if (total > MAX_ARCHIVE_BYTES) {
    throw new Error(`The archive would be ${Math.ceil(total / 2 ** 20)} MiB; a ZIP file is limited to 4 GiB.`);
  }
  return [...entries].map(([name, source]) => ({ name, source }));
}

const EMPTY = new Uint8Array(0);

// Made on Unix: extractors then take the names as the UTF-8 they are flagged
// as (not as a DOS code page), and give files and folders ordinary modes.
const UNIX = 3;
const FILE_ATTRIBUTES = 0o100644 * 0x10000;
const FOLDER_ATTRIBUTES = 0o40755 * 0x10000 + 0x10;

function attributes(source: number) {
  return { os: UNIX, attrs: source < 0 ? FOLDER_ATTRIBUTES : FILE_ATTRIBUTES };
}

// The archive's bytes, every entry stored. More than 65,535 entries are
// written with ZIP64 end records.
export function buildZip(entries: readonly ZipEntry[], files: readonly Uint8Array[]): Uint8Array {
  const table: Zippable = Object.create(null) as Zippable;
  for (const { name, source } of entries) {
    table[name] = [source < 0 ? EMPTY : files[source], { level: 0, ...attributes(source) }];
  }
  // An object lists names that read as array indices first; only then does
  // the order need the streaming writer.
  if (Object.keys(table).every((name, i) => name === entries[i].name)) return zipSync(table);

  const chunks: Uint8Array[] = [];
  let failure: Error | null = null;
  const zip = new Zip((error, chunk) => {
    if (error) failure = error;
    else chunks.push(chunk);
  });
  for (const { name, source } of entries) {
    const entry = Object.assign(new ZipPassThrough(name), attributes(source));
    zip.add(entry);
    entry.push(source < 0 ? EMPTY : files[source], true);
  }
  zip.end();
  if (failure) throw failure;
  return concat(chunks);
}

function concat(chunks: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}
