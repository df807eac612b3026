// Card text markup written at the caret or around the selection. Pure.

export const ITALIC = "{i}";
export const BOLD = "{b}";
export const DEFAULT_FONT_SIZE = "16";
export const DEFAULT_COLOR = "#000000";

export const fontSizeToken = (size: string) => `{fs${size === "" ? DEFAULT_FONT_SIZE : size}}`;
export const colorToken = (colour: string) => `{${colour === "" ? DEFAULT_COLOR : colour}}`;
export const symbolToken = (name: string) => `{$${name}}`;

export interface Insertion {
  text: string;
  /** Where the caret stands afterwards, with nothing selected. */
  caret: number;
}

/**
 * Puts a command into `text` at [start, end): italic and bold wrap the
 * selection (or stand twice at the caret); any other command goes in front of
 * the selection, which stays.
 */
export function insertToken(text: string, start: number, end: number, token: string): Insertion {
  const before = text.slice(0, start);
  const selected = text.slice(start, end);
  const after = text.slice(end);
  if (token === ITALIC || token === BOLD) {
    return { text: before + token + selected + token + after, caret: start + token.length + selected.length };
  }
  return { text: before + token + selected + after, caret: start + token.length + selected.length };
}

export interface Wrapping {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

/**
 * Ctrl + "b" or Ctrl + "i" over a selection: the selection wrapped in bold or
 * italic, still selected inside the new commands. Undefined when the key is
 * not such a shortcut or nothing is selected.
 */
export function wrapForShortcut(
  text: string,
  start: number,
  end: number,
  key: { key: string; ctrlKey: boolean },
): Wrapping | undefined {
  if (start === end || !key.ctrlKey) return undefined;
  const token = key.key === "b" ? BOLD : key.key === "i" ? ITALIC : undefined;
  if (token === undefined) return undefined;
  return {
    text: text.slice(0, start) + token + text.slice(start, end) + token + text.slice(end),
    selectionStart: start + token.length,
    selectionEnd: end + token.length,
  };
}
