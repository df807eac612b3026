// Names and ids of the project's symbols. Pure.

import type { FileEntry } from "../storage/types";

export const SYMBOL_PREFIX = "symbol-";

export const EMPTY_NAME = "Symbol name cannot be empty.";
export const TAKEN_NAME = "Symbol name must be unique.";
export const NO_FILE = "Please select an image file.";

export const isSymbol = (entry: FileEntry) => entry.fileId.startsWith(SYMBOL_PREFIX);
export const symbolId = (uuid: string) => SYMBOL_PREFIX + uuid.toLowerCase();

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** Why a new symbol may not take this name (it is stored trimmed), or undefined. */
export function addNameProblem(name: string, symbols: readonly FileEntry[]): string | undefined {
  const trimmed = name.trim();
  if (trimmed === "") return EMPTY_NAME;
  if (symbols.some((s) => sameName(s.fileName ?? "", trimmed))) return TAKEN_NAME;
  return undefined;
}

/** Why the symbol at `index` may not be renamed to this name (kept as typed), or undefined. */
export function renameProblem(name: string, index: number, symbols: readonly FileEntry[]): string | undefined {
  if (name.trim() === "") return EMPTY_NAME;
  if (symbols.some((s, i) => i !== index && sameName(s.fileName ?? "", name))) return TAKEN_NAME;
  return undefined;
}
