// Lays out one text element over an injected measurer and returns the drawing
// as a list of canvas operations. Pure: the canvas layer only measures and
// carries the operations out, in order, on its own drawing state.

import { breaksInside, mayBreakBetween } from "./lineBreaks";
import { fontText } from "./markup";

/** Width in pixels of `text` drawn in the CSS font `font`. */
export type Measure = (text: string, font: string) => number;

/** Style flags; a present colour means on. */
export interface StyleFlags {
  Highlight?: string;
  Underline?: string;
  Stroke?: true;
}

export interface WordRecord {
  word: string;
  xpos: number;
  /** Font size in force when the word was placed. */
  font: number;
  settings: StyleFlags;
}

export interface LineRecord {
  lineNumber: number;
  lineWidth: number;
  lineOffset: number;
  words: WordRecord[];
}

export type DrawOp =
  | { op: "font"; font: string }
  | { op: "fillColor"; color: string }
  | { op: "strokeColor"; color: string }
  | { op: "lineWidth"; width: number }
  | { op: "symbol"; name: string; x: number; y: number; size: number }
  | {
      op: "text";
      text: string;
      x: number;
      y: number;
      width: number;
      lineHeight: number;
      highlight?: string;
      underline?: string;
      stroke: boolean;
    };

export interface TextBox {
  width: number;
  height: number;
}

export interface TextSpec {
  /** Font family. */
  family: string;
  /** Its leading whole number is the base size in pixels. */
  fontSize: string | undefined;
  justification: string | undefined;
  box: TextBox;
}

export interface TextPlan {
  /** The font size of the attempt that fitted. */
  size: number;
  reduction: number;
  lines: LineRecord[];
  /** Everything to do after setting the initial font at `size` and the element's colours. */
  ops: DrawOp[];
}

/** Mutable drawing state of one pass. */
interface PassState {
  italic: boolean;
  bold: boolean;
  size: number;
  family: string;
}

const font = (state: PassState) => fontText(state, state.size, state.family);

/** The leading whole number of a text, as `parseInt` reads it; NaN when there is none. */
export const leadingInteger = (text: string) => Number.parseInt(text, 10);

function leadingDecimal(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : Number.NaN;
}

function hasLength(token: string, ...lengths: number[]) {
  return lengths.includes(token.length);
}

interface CommandContext {
  measure: Measure;
  base: number;
  reduction: number;
  /** Set in the drawing pass: the operations the canvas must repeat, and the token's position. */
  emit?: (op: DrawOp) => void;
  at?: { x: number; y: number };
}

/**
 * Measures one token and carries out its command on the pass state and the
 * flags. Returns the width the token takes.
 */
export function TextCommand(
  token: string,
  state: PassState,
  flags: StyleFlags,
  sizeInForce: number,
  context: CommandContext,
): number {
  const { measure, emit } = context;
  const width = () => measure(token, font(state));
  if (!(token.startsWith("{") && token.endsWith("}"))) return width();
  if (token === "{n}") return 0;
  if (token === "{i}" || token === "{b}") {
    if (token === "{i}") state.italic = !state.italic;
    else state.bold = !state.bold;
    emit?.({ op: "font", font: font(state) });
    return 0;
  }
  if (token.includes("{fs")) {
    const factor = leadingDecimal(token.slice(3, -1));
    if (!(factor > 0)) return width();
    state.size = (context.base - context.reduction) * factor;
    emit?.({ op: "font", font: font(state) });
    return 0;
  }
  if (token.startsWith("{#") && hasLength(token, 7, 9, 11)) {
    emit?.({ op: "fillColor", color: token.slice(1, -1) });
    return 0;
  }
  if (token.startsWith("{bo#") && hasLength(token, 9, 11, 13)) {
    emit?.({ op: "strokeColor", color: token.slice(3, -1) });
    return 0;
  }
  if (token.startsWith("{bo")) {
    const n = leadingInteger(token.slice(3, -1));
    if (!Number.isNaN(n)) {
      if (n > 0) {
        emit?.({ op: "lineWidth", width: n });
        flags.Stroke = true;
      } else {
        delete flags.Stroke;
      }
      return 0;
    }
  }
  if (token.startsWith("{h#") && hasLength(token, 8, 10, 12)) {
    flags.Highlight = token.slice(2, -1);
    return 0;
  }
  if (token.startsWith("{u#") && hasLength(token, 8, 10, 12)) {
    flags.Underline = token.slice(2, -1);
    return 0;
  }
  if (token.startsWith("{$")) {
    if (context.at && emit) {
      const name = token.replace("{$", "").replace("}", "");
      emit({ op: "symbol", name, x: context.at.x, y: context.at.y, size: sizeInForce });
    }
    return sizeInForce;
  }
  return width();
}

/**
 * One piece of the text as the layout places it: a token, or a part of a word
 * of the scripts written without spaces, which may be broken across lines.
 */
interface Piece {
  word: string;
  /** The next piece continues the same word: no space follows. */
  joined: boolean;
  /** Starts a run of pieces that move to a new line together. */
  starts: boolean;
}

// Any measure will do to tell a command that only changes the style (it takes no width) from text.
const styleProbe: CommandContext = { measure: () => 1, base: 1, reduction: 0 };
function changesStyleOnly(token: string): boolean {
  if (token === "" || token === "{n}") return false;
  const state: PassState = { italic: false, bold: false, size: 1, family: "" };
  return TextCommand(token, state, {}, 1, styleProbe) === 0;
}

/**
 * Cuts the words of the scripts written without spaces where a line may
 * break inside them, and ties a word to the text before it where a line may
 * not break between the two although only style commands stand between them
 * ("い{b}。"). Text of the other scripts comes out as its tokens, each free to
 * start a line, as before.
 */
function prepare(tokens: readonly string[]): Piece[] {
  const pieces: Piece[] = [];
  // The word that a following word touches, and the index of its last piece.
  let touching: { word: string; index: number } | undefined;
  tokens.forEach((token, i) => {
    const spaceBefore = i > 0 && !tokens[i - 1].endsWith("}") && !token.startsWith("{");
    if (spaceBefore) touching = undefined;
    const plain = token !== "" && !token.startsWith("{") && !token.endsWith("}");
    if (!plain) {
      pieces.push({ word: token, joined: false, starts: true });
      if (!changesStyleOnly(token)) touching = undefined;
      return;
    }
    const keep = touching !== undefined && !mayBreakBetween(touching.word, token);
    // The run that holds the word before takes the commands between and this word.
    if (keep) for (let k = touching!.index + 1; k < pieces.length; k++) pieces[k].starts = false;
    let from = 0;
    for (const cut of [...breaksInside(token), token.length]) {
      pieces.push({ word: token.slice(from, cut), joined: cut < token.length, starts: !(from === 0 && keep) });
      from = cut;
    }
    touching = { word: token, index: pieces.length - 1 };
  });
  return pieces;
}

interface Pass {
  lines: LineRecord[];
  /** Height of the whole text. */
  height: number;
  /** Height of the last line. */
  lineHeight: number;
  /** Font size in force at the end. */
  trackedSize: number;
}

/**
 * Lays the tokens out at one size. With a `limit`, gives up (undefined) as
 * soon as the text is at least that tall: the height only ever grows.
 */
function layoutPass(
  pieces: readonly Piece[],
  size: number,
  textSpec: TextSpec,
  base: number,
  reduction: number,
  measure: Measure,
  limit?: number,
): Pass | undefined {
  const state: PassState = { italic: false, bold: false, size, family: textSpec.family };
  const flags: StyleFlags = {};
  const context: CommandContext = { measure, base, reduction };
  const space = () => measure(" ", font(state));
  const W = textSpec.box.width;
  let xpos = 0;
  let yPos = 0;
  let lineHeight = size;
  let tracked = size;
  let words: WordRecord[] = [];
  // The line so far ends inside a word, with no space after it to take back.
  let insideWord = false;
  const lines: LineRecord[] = [];
  const closeLine = () => {
    lines.push({ lineNumber: lines.length, lineWidth: insideWord ? xpos : xpos - space(), lineOffset: yPos, words });
  };
  /** Starts a new line; true when the text is already too tall. */
  const newLine = () => {
    closeLine();
    words = [];
    xpos = 0;
    yPos += lineHeight;
    lineHeight = tracked;
    insideWord = false;
    return limit !== undefined && yPos >= limit;
  };
  const place = (piece: Piece, w: number) => {
    const token = piece.word;
    if (token.startsWith("{")) {
      xpos = Math.max(xpos - space(), 0);
      tracked = state.size;
      lineHeight = Math.max(lineHeight, tracked);
    }
    words.push({ word: token, xpos, font: tracked, settings: { ...flags } });
    if (w > 0 || token === "") {
      xpos += w;
      if (!token.endsWith("}") && !piece.joined) xpos += space();
    }
    insideWord = piece.joined;
  };
  /** Whether any of the pieces from `from` to `to` would pass the right edge, placed from here on this line. */
  const passesEdge = (from: number, to: number) => {
    const savedState = { ...state };
    const savedFlags = { ...flags };
    let x = xpos;
    let size = tracked;
    let passes = false;
    for (let k = from; k < to; k++) {
      const token = pieces[k].word;
      const w = TextCommand(token, state, flags, size, context);
      if (x + w > W) passes = true;
      if (token.startsWith("{")) {
        x = Math.max(x - space(), 0);
        size = state.size;
      }
      if (w > 0 || token === "") {
        x += w;
        if (!token.endsWith("}") && !pieces[k].joined) x += space();
      }
    }
    Object.assign(state, savedState);
    for (const key of Object.keys(flags) as (keyof StyleFlags)[]) delete flags[key];
    Object.assign(flags, savedFlags);
    return passes;
  };
  for (let i = 0; i < pieces.length;) {
    let end = i + 1;
    while (end < pieces.length && !pieces[end].starts) end++;
    if (end === i + 1) {
      const piece = pieces[i];
      const w = TextCommand(piece.word, state, flags, tracked, context);
      if ((xpos + w > W || piece.word === "{n}") && newLine()) return undefined;
      place(piece, w);
    } else {
      // Pieces that may not be parted move to a new line together.
      if (passesEdge(i, end) && newLine()) return undefined;
      for (let k = i; k < end; k++) place(pieces[k], TextCommand(pieces[k].word, state, flags, tracked, context));
    }
    i = end;
  }
  closeLine();
  yPos += lineHeight;
  if (limit !== undefined && yPos >= limit) return undefined;
  return { lines, height: yPos, lineHeight, trackedSize: tracked };
}

function drawingPass(
  pass: Pass,
  size: number,
  textSpec: TextSpec,
  base: number,
  reduction: number,
  measure: Measure,
): DrawOp[] {
  const { width: W, height: H } = textSpec.box;
  const J = (textSpec.justification ?? "").slice(0, 15);
  const last = pass.lines[pass.lines.length - 1];
  let vertical = 0;
  if (J.includes("bottom")) vertical = H - last.lineOffset - pass.trackedSize;
  if (J.includes("middle")) vertical = (H - last.lineOffset - pass.trackedSize) / 2;

  const ops: DrawOp[] = [];
  const state: PassState = { italic: false, bold: false, size, family: textSpec.family };
  const context: CommandContext = { measure, base, reduction, emit: (op) => ops.push(op) };
  const L = pass.lineHeight;
  for (const line of pass.lines) {
    let horizontal = 0;
    if (J.includes("right")) horizontal = W - line.lineWidth;
    if (J.includes("center")) horizontal = (W - line.lineWidth) / 2;
    for (const record of line.words) {
      const x = record.xpos + horizontal;
      const y = line.lineOffset + vertical;
      context.at = { x, y };
      const w = TextCommand(record.word, state, {}, record.font, context);
      const symbol = record.word.startsWith("{$") && record.word.endsWith("}");
      if (symbol || (w === 0 && record.word !== "")) continue;
      const { Highlight, Underline, Stroke } = record.settings;
      ops.push({
        op: "text",
        text: record.word,
        x,
        y,
        width: w,
        lineHeight: L,
        ...(Highlight !== undefined && { highlight: Highlight }),
        ...(Underline !== undefined && { underline: Underline }),
        stroke: Stroke === true,
      });
    }
  }
  return ops;
}

/** The height of the text laid out at the base size less `reduction`. */
export function textHeight(tokens: readonly string[], textSpec: TextSpec, measure: Measure, reduction: number): number {
  const base = leadingInteger(textSpec.fontSize ?? "");
  return layoutPass(prepare(tokens), base - reduction, textSpec, base, reduction, measure)!.height;
}

/**
 * Shrinks the font until the tokens are less tall than the box, then aligns
 * and plans the drawing. The size taken is the largest that fits, the one a
 * shrink of one pixel at a time would stop at: a smaller font never makes the
 * text taller, so it is found by bisection over the reduction, and each
 * attempt stops once it is too tall. Undefined when nothing is drawn: the
 * text does not fit even at the largest reduction, or the size is not a
 * usable number.
 */
export function layoutText(
  tokens: readonly string[],
  textSpec: TextSpec,
  measure: Measure,
  startReduction = 0,
): TextPlan | undefined {
  const base = leadingInteger(textSpec.fontSize ?? "");
  if (!(base >= 0)) return undefined;
  const H = textSpec.box.height;
  const pieces = prepare(tokens);
  const attempt = (reduction: number) => layoutPass(pieces, base - reduction, textSpec, base, reduction, measure, H);
  // A reduction beyond the box height is never tried, and none beyond the
  // base size is needed: at size 0 the text has no height, which fits any box
  // taller than nothing.
  let low = startReduction;
  let high = Math.min(H, base);
  if (!(low <= high)) return undefined;
  let fitted = attempt(high);
  if (fitted === undefined) return undefined;
  let reduction = high;
  // Invariant: `reduction` fits, everything below `low` does not.
  while (low < high) {
    const middle = Math.floor((low + high) / 2);
    const pass = attempt(middle);
    if (pass === undefined) {
      low = middle + 1;
    } else {
      fitted = pass;
      reduction = middle;
      high = middle;
    }
  }
  const size = base - reduction;
  return { size, reduction, lines: fitted.lines, ops: drawingPass(fitted, size, textSpec, base, reduction, measure) };
}
