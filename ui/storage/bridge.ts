// The only storage module that talks to ui/native. Everything above it speaks
// in connection strings and rows.
import { exists, mkdir, readDir, remove, type DirEntry } from "../native/fs";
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
  select: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.select<Row[]>(db, query, values)),
  selectAsBytes: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => database.selectAsBytes<Row[]>(db, query, values)),
  close: (db: string) => host(() => database.close(db)),
};

// For what storage resolves once per page run.
export { oncePerHost };

export const files = {
  exists: (path: string) => host(() => exists(path)),
  mkdirAll: (path: string) => host(() => mkdir(path, { recursive: true })),
  readDir: (path: string): Promise<DirEntry[]> => host(() => readDir(path)),
  removeAll: (path: string) => host(() => remove(path, { recursive: true })),
};

export const paths = {
  /** Asked of the host once per page run. */
  appDataDir: oncePerHost(() => host(() => appDataDir())),
  join: (...parts: string[]) => host(() => join(...parts)),
};
