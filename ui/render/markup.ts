// Card text markup before layout: field references and tokens. Pure.

import type { FieldValue } from "../storage/types";

const REFERENCE = /\{@([^$}]+)\}/g;
const MAX_PASSES = 10;
/** Expansion stops once the text grows past this many UTF-16 code units. */
export const MAX_EXPANDED_LENGTH = 64 * 1024;

/** The replacement for the reference `{@name}`: a text field's value, else `{name}`. */
export function ParseOutFields(name: string, fields: readonly FieldValue[]): string {
  const field = fields.find((f) => f.name === name && f.type === "text");
  if (field === undefined || field.type !== "text") return `{${name}}`;
  return field.value ?? "";
}

/**
 * One substitution pass: every reference, left to right, replaced at once.
 * `full` is set when the text grew past the limit, in which case the
 * references after that point are left as written.
 */
function substitute(text: string, fields: readonly FieldValue[]): { text: string; full: boolean } {
  let out = "";
  let cursor = 0;
  let full = false;
  for (const match of text.matchAll(REFERENCE)) {
    const index = match.index;
    if (out.length + (text.length - cursor) > MAX_EXPANDED_LENGTH) {
      full = true;
      break;
    }
    out += text.slice(cursor, index) + ParseOutFields(match[1], fields);
    cursor = index + match[0].length;
  }
  out += text.slice(cursor);
  return { text: out, full: full || out.length > MAX_EXPANDED_LENGTH };
}

/** Resolves field references in up to ten passes; what is left stays literal. */
export function resolveReferences(text: string, fields: readonly FieldValue[]): string {
  let current = text;
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const next = substitute(current, fields);
    if (next.text === current) break;
    current = next.text;
    if (next.full) break;
  }
  return current;
}

/**
 * Splits markup into tokens: a line feed acts as "{n}", each "{" starts a
 * token and each "}" ends one, and two spaces in a row leave an empty token.
 */
export function tokenize(text: string): string[] {
  return text.replaceAll("\n", "{n}").replaceAll("{", " {").replaceAll("}", "} ").trim().split(" ");
}

export interface FontStyle {
  italic: boolean;
  bold: boolean;
}

/** The CSS font text the canvas is given. */
export function fontText(style: FontStyle, size: number, family: string): string {
  return `${style.italic ? "italic " : ""}${style.bold ? "bold " : ""}${size}px ${family}`;
}

/** Every italic/bold combination the tokens switch through, starting upright and regular. */
export function fontStylesUsed(tokens: readonly string[]): FontStyle[] {
  const seen = new Map<string, FontStyle>();
  let italic = false;
  let bold = false;
  const note = () => seen.set(`${italic}/${bold}`, { italic, bold });
  note();
  for (const token of tokens) {
    if (token === "{i}") italic = !italic;
    else if (token === "{b}") bold = !bold;
    else continue;
    note();
  }
  return [...seen.values()];
}
