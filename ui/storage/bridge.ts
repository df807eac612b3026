// The only storage module that talks to ui/native. Everything above it speaks
// in connection strings and rows.
import { exists, mkdir, readDir, remove, type DirEntry } from "../native/fs";
import { appDataDir, join } from "../native/path";
import { Database } from "../native/sql";
import { asError } from "./log";

export type SqlValue = string | number | null;
export type Row = Record<string, unknown>;

async function host<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw asError(error);
  }
}

export const sql = {
  open: (connection: string) => host(async () => (await Database.load(connection)).path),
  execute: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => new Database(db).execute(query, values as unknown[])),
  select: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => new Database(db).select<Row[]>(query, values as unknown[])),
  selectAsBytes: (db: string, query: string, values: readonly unknown[] = []) =>
    host(() => new Database(db).selectAsBytes<Row[]>(query, values as unknown[])),
  close: (db: string) => host(() => new Database(db).close()),
};

export const files = {
  exists: (path: string) => host(() => exists(path)),
  mkdirAll: (path: string) => host(() => mkdir(path, { recursive: true })),
  readDir: (path: string): Promise<DirEntry[]> => host(() => readDir(path)),
  removeAll: (path: string) => host(() => remove(path, { recursive: true })),
};

export const paths = {
  appDataDir: () => host(() => appDataDir()),
  join: (...parts: string[]) => host(() => join(...parts)),
};
