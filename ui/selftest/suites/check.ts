// The checks of the self-test suites. Equality is strict: a loaded value must
// be the very value that was saved (an absent member comes back absent).
import type * as storage from "../../storage/index";

export type Storage = typeof storage;

export interface SuiteContext {
  storage: Storage;
  /** Folder helpers of the file and path services, for the project-list suite. */
  files: {
    join(...parts: string[]): Promise<string>;
    mkdirAll(path: string): Promise<void>;
    exists(path: string): Promise<boolean>;
    removeAll(path: string): Promise<void>;
  };
  /** Whole-project archives. */
  archive: {
    ExportProject(project: storage.Project): Promise<Uint8Array>;
    ImportProject(name: string, bytes: Uint8Array): Promise<void>;
  };
  /** The bytes of the page's image fixture. */
  fixture(): Promise<Uint8Array>;
}

export type Suite = (context: SuiteContext) => Promise<void>;

export class CheckFailure extends Error {}

export function check(actual: unknown, expected: unknown, message: string): void {
  if (actual !== expected) throw new CheckFailure(message);
}

export function ensure(condition: unknown, message: string): asserts condition {
  if (!condition) throw new CheckFailure(message);
}

export function fail(message: string): never {
  throw new CheckFailure(message);
}
