// Where a line of card text may break other than at a space. Chinese,
// Japanese and Korean are written without spaces between words, so their
// lines break between characters, as the Unicode line breaking algorithm
// (UAX #14) allows: between ideographs, kana and hangul syllables, but never
// before closing punctuation such as "。", "、" or "」" nor after opening
// punctuation such as "「". Every other script keeps breaking at spaces only:
// the algorithm's other opportunities (after a hyphen, a slash, a dash…) are
// not taken. Pure.

import { LineBreaker } from "linebreak";

/**
 * Characters of the scripts written without spaces, with the punctuation and
 * marks they share (Script_Extensions, so "。", "「" and "ー" count too).
 */
const NO_SPACES = /[\p{scx=Han}\p{scx=Hiragana}\p{scx=Katakana}\p{scx=Hangul}\p{scx=Bopomofo}]/u;

const isNoSpaces = (character: string | undefined) => character !== undefined && NO_SPACES.test(character);

/** The code point that ends before `offset`, as a string. */
function before(text: string, offset: number): string | undefined {
  if (offset <= 0) return undefined;
  const low = text.charCodeAt(offset - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && offset >= 2 ? offset - 2 : offset - 1;
  return String.fromCodePoint(text.codePointAt(start)!);
}

/** The code point that starts at `offset`, as a string. */
function at(text: string, offset: number): string | undefined {
  const point = text.codePointAt(offset);
  return point === undefined ? undefined : String.fromCodePoint(point);
}

/** Offsets inside `text` where the algorithm allows a break next to a character of those scripts. */
function opportunities(text: string): number[] {
  const out: number[] = [];
  const breaker = new LineBreaker(text);
  for (let next = breaker.nextBreak(); next !== null; next = breaker.nextBreak()) {
    const offset = next.position;
    if (offset <= 0 || offset >= text.length) continue;
    if (isNoSpaces(before(text, offset)) || isNoSpaces(at(text, offset))) out.push(offset);
  }
  return out;
}

/**
 * Where a word (text without spaces or markup) may be broken across lines:
 * its UTF-16 offsets, in order; none for a word of the space-separated scripts.
 */
export function breaksInside(word: string): number[] {
  if (!NO_SPACES.test(word)) return [];
  return opportunities(word);
}

/**
 * Whether a line may break between two words that touch, with markup
 * commands but no space between them ("い{b}。"). Where neither side is of
 * the scripts written without spaces it may, as at any token; otherwise the
 * algorithm decides.
 */
export function mayBreakBetween(left: string, right: string): boolean {
  if (!isNoSpaces(before(left, left.length)) && !isNoSpaces(at(right, 0))) return true;
  return opportunities(left + right).includes(left.length);
}
