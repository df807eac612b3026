// The only storage module that talks to ui/native. Everything above it speaks
// in connection strings and rows.
import {
  exists,
  FILE_PIECE,
  mkdir,
  readDir,
  readFile,
  remove,
  rename,
  writeFile,
  writeFileInParts,
  type DirEntry,
  type PutPart,
} from "../native/fs";
import { oncePerHost } from "../native/invoke";
import { appDataDir, join } from "../native/path";
import * as database from "../native/sql";
import { asError } from "./log";
import type { Row } from "./rows";

export type SqlValue = string | number | null;

async function host<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw asError(error);
  }
}

export const sql = {
  open: (connection: string) => host(() => database.load(connection)),
  execute: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.execute(db, query, values)),
  executeWithByteText: (db: string, query: string, values: readonly unknown[], bytes: Uint8Array) =>
    host(() => database.executeWithByteText(db, query, values, bytes)),
  select: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.select<Row[]>(db, query, values)),
  selectAsBytes: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.selectAsBytes<Row[]>(db, query, values)),
  selectValueBytes: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.selectValueBytes(db, query, values)),
  close: (db: string) => host(() => database.close(db)),
  /** A database's own files (see `readFile` there): never read them through `files`. */
  readFile: (path: string) => host(() => database.readFile(path)),
};

// For what storage resolves once per page run.
export { oncePerHost };

export const files = {
  exists: (path: string) => host(() => exists(path)),
  mkdirAll: (path: string) => host(() => mkdir(path, { recursive: true })),
  readDir: (path: string): Promise<DirEntry[]> => host(() => readDir(path)),
  removeAll: (path: string) => host(() => remove(path, { recursive: true })),
  remove: (path: string) => host(() => remove(path)),
  read: (path: string) => host(() => readFile(path)),
  append: (path: string, bytes: Uint8Array) => host(() => writeFile(path, bytes, { append: true })),
  /** A file of `size` bytes whose parts `produce` puts; see `writeFileInParts`. */
  writeInParts: (path: string, size: number, produce: (put: PutPart) => Promise<void>) =>
    host(() => writeFileInParts(path, size, produce)),
  rename: (from: string, to: string) => host(() => rename(from, to)),
};

/** The largest file that crosses to the host in one piece. */
export { FILE_PIECE };

export const paths = {
  /** Asked of the host once per page run. */
  appDataDir: oncePerHost(() => host(() => appDataDir())),
  join: (...parts: string[]) => host(() => join(...parts)),
};
