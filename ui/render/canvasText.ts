// Draws a text element: resolves its text, has the pure layout measured on a
// canvas and carries out the planned operations.

import type { Card, Category, FileEntry, Project, TextElement } from "../storage/types";
import { type Context2D, type StoredFiles, leaseStoredImage } from "./canvas";
import { fontStylesUsed, fontText, resolveReferences, tokenize } from "./markup";
import { type Measure, type TextPlan, layoutText, leadingInteger } from "./textLayout";
import { elementValue } from "./value";

/**
 * What a card's family lacks comes from the web view's fallback font, and what
 * that lacks too, the emoji, from the emoji font the page carries: the card
 * fonts have none, and the desktop may have no colour emoji font of its own.
 * The fallback comes first so that digits and symbols such as card suits stay
 * text in the text's colour.
 */
const EMOJI_FAMILY = '"Noto Color Emoji"';
const FALLBACK_FAMILIES = `sans-serif, ${EMOJI_FAMILY}`;

/** Characters that make a text need the emoji font. */
const EMOJI = /\p{Extended_Pictographic}|\p{Regional_Indicator}|\u20e3|\ufe0f/u;

let measuringContext: CanvasRenderingContext2D | null | undefined;

/**
 * A measurer over a canvas of its own, so measuring never disturbs the drawing
 * state. Widths are kept for one text only: a font that finishes loading later
 * changes them.
 */
export function canvasMeasurer(): Measure {
  if (measuringContext === undefined) measuringContext = document.createElement("canvas").getContext("2d");
  const ctx = measuringContext;
  if (ctx === null) throw new Error("Unable to get canvas context");
  const widths = new Map<string, Map<string, number>>();
  let current = "";
  return (text, font) => {
    let perFont = widths.get(font);
    if (perFont === undefined) widths.set(font, (perFont = new Map()));
    let width = perFont.get(text);
    if (width === undefined) {
      if (current !== font) {
        // A font text the canvas refuses leaves its default, as on a fresh element.
        ctx.font = "10px sans-serif";
        ctx.font = font;
        current = font;
      }
      width = ctx.measureText(text).width;
      perFont.set(text, width);
    }
    return width;
  };
}

/**
 * Loads every face the text uses; a face that cannot be loaded falls back
 * silently. The faces are cut by character range, so the text itself says
 * which of them it needs (and the space, which the layout measures).
 */
async function loadFonts(text: string, tokens: readonly string[], size: number, family: string): Promise<void> {
  const fonts = typeof document === "undefined" ? undefined : document.fonts;
  if (fonts === undefined) return;
  // The emoji font is large, and its range holds digits, "#" and "*" too, for
  // keycaps: it is loaded for texts that hold emoji only. Other text never
  // reaches it, as the families before it have those characters.
  if (!EMOJI.test(text)) family = family.replace(`, ${EMOJI_FAMILY}`, "");
  await Promise.all(
    fontStylesUsed(tokens).map(async (style) => {
      try {
        await fonts.load(fontText(style, size, family), `${text} `);
      } catch {
        // The canvas draws in its fallback font.
      }
    }),
  );
}

async function carryOut(
  ctx: Context2D,
  plan: TextPlan,
  element: TextElement,
  family: string,
  project: Project,
  files: readonly FileEntry[],
  store: StoredFiles,
): Promise<void> {
  ctx.font = fontText({ italic: false, bold: false }, plan.size, family);
  if (element.fontColor !== undefined) ctx.fillStyle = element.fontColor;
  ctx.strokeStyle = "black";
  ctx.textBaseline = "top";
  for (const op of plan.ops) {
    switch (op.op) {
      case "font":
        ctx.font = op.font;
        break;
      case "fillColor":
        ctx.fillStyle = op.color;
        break;
      case "strokeColor":
        ctx.strokeStyle = op.color;
        break;
      case "lineWidth":
        ctx.lineWidth = op.width;
        break;
      case "symbol": {
        const entry = files.find((file) => file.fileName === op.name);
        if (entry === undefined) break;
        const image = await leaseStoredImage(store, project, entry.fileId);
        if (image === undefined) break;
        try {
          ctx.drawImage(image.source, op.x, op.y, op.size, op.size);
        } finally {
          image.release();
        }
        break;
      }
      case "text":
        if (op.highlight !== undefined || op.underline !== undefined) {
          ctx.save();
          if (op.highlight !== undefined) {
            ctx.fillStyle = op.highlight;
            ctx.fillRect(op.x, op.y, op.width, op.lineHeight);
          }
          if (op.underline !== undefined) {
            ctx.strokeStyle = op.underline;
            ctx.lineWidth = op.lineHeight / 10 + 1;
            ctx.beginPath();
            ctx.moveTo(op.x, op.y + 0.9 * op.lineHeight);
            ctx.lineTo(op.x + op.width, op.y + 0.9 * op.lineHeight);
            ctx.stroke();
          }
          ctx.restore();
        }
        if (op.stroke) ctx.strokeText(op.text, op.x, op.y);
        ctx.fillText(op.text, op.x, op.y);
        break;
    }
  }
}

/** The font family list a text element is drawn in. */
export const cardFamily = (font: string | undefined) => (font ? `${font}, ${FALLBACK_FAMILIES}` : FALLBACK_FAMILIES);

/**
 * Lays `text` out in the element's box with its faces loaded, shrinking from
 * reduction `modify`; undefined when nothing is drawn.
 */
export async function planText(
  text: string,
  element: Pick<TextElement, "font" | "fontSize" | "justification" | "pos">,
  measure: Measure = canvasMeasurer(),
  modify = 0,
): Promise<TextPlan | undefined> {
  const family = cardFamily(element.font);
  const tokens = tokenize(text);
  const base = leadingInteger(element.fontSize ?? "");
  if (!(base >= 0)) return undefined;
  await loadFonts(text, tokens, base, family);
  const textSpec = { family, fontSize: element.fontSize, justification: element.justification, box: element.pos };
  return layoutText(tokens, textSpec, measure, modify);
}

/** Lays out and draws `text` in the element's box, shrinking from reduction `modify`. */
export async function drawText(
  ctx: Context2D,
  text: string,
  element: TextElement,
  project: Project,
  files: readonly FileEntry[],
  store: StoredFiles,
  modify = 0,
): Promise<void> {
  const plan = await planText(text, element, canvasMeasurer(), modify);
  if (plan === undefined) return;
  await carryOut(ctx, plan, element, cardFamily(element.font), project, files, store);
}

export async function applyText(
  ctx: Context2D,
  element: TextElement,
  card: Card,
  category: Category | undefined,
  project: Project,
  files: readonly FileEntry[],
  store: StoredFiles,
): Promise<void> {
  const value = elementValue(element, card, category) ?? "";
  await drawText(ctx, resolveReferences(value, card.properties), element, project, files, store);
}
