// The checks of the self-test suites. Equality is loose: storage gives back a
// member left out as none (NULL), and none equals absent.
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

// A decimal number written as text, blanks around it allowed; nothing else
// (no empty text, no hexadecimal, no "Infinity") reads as a number.
const DECIMAL = /^\s*[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?\s*$/i;

/**
 * Loose equality: none and absent equal each other and nothing else; a number
 * equals a text of its decimal reading; a boolean counts as 1 or 0; values of
 * one kind compare by value (not-a-number never equal), records and lists by
 * identity.
 */
export function looselyEqual(actual: unknown, expected: unknown): boolean {
  if (actual === null || actual === undefined || expected === null || expected === undefined) {
    return (actual === null || actual === undefined) && (expected === null || expected === undefined);
  }
  if (typeof actual === "boolean") return looselyEqual(actual ? 1 : 0, expected);
  if (typeof expected === "boolean") return looselyEqual(actual, expected ? 1 : 0);
  if (typeof actual === "number" && typeof expected === "string")
    return DECIMAL.test(expected) && Number(expected) === actual;
  if (typeof actual === "string" && typeof expected === "number")
    return DECIMAL.test(actual) && Number(actual) === expected;
  return actual === expected;
}

export function check(actual: unknown, expected: unknown, message: string): void {
  if (!looselyEqual(actual, expected)) throw new CheckFailure(message);
}

export function ensure(condition: unknown, message: string): asserts condition {
  if (!condition) throw new CheckFailure(message);
}

export function fail(message: string): never {
  throw new CheckFailure(message);
}
