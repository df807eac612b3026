// Where cards go on a print sheet. Pure arithmetic: the canvas layer
// (sheet.ts) draws what this decides, so every figure here is testable
// without a browser. Lengths are inches unless a name says pixels.

export interface SheetSettings {
  dpi: number;
  pageSize: readonly [number, number];
  cardSize: readonly [number, number];
  spacing: readonly [number, number];
  // top, bottom, left, right
  margin: readonly [number, number, number, number];
  centered: boolean;
}

export interface Grid {
  across: number;
  down: number;
  perSheet: number;
}

export interface Slot {
  // Position of the image in the list the sheet draws from.
  image: number;
  x: number;
  y: number;
}

export interface SheetPlan {
  side: "front" | "back";
  // The sheet image in whole pixels.
  width: number;
  height: number;
  // Largest size an image may be drawn at, in pixels.
  slotWidth: number;
  slotHeight: number;
  slots: Slot[];
}

// Lengths typed as decimals rarely add up exactly in binary (8.4 / 2.8 is
// 2.9999999999999996), so counts and pixel sizes allow for this much error.
export const TOLERANCE_INCH = 1e-9;

// The smaller of what Chromium and WebKit will back with pixels.
export const MAX_CANVAS_SIDE = 32767;
export const MAX_CANVAS_AREA = 16384 * 16384;

function requirePositive(value: number, what: string): void {
  if (!Number.isFinite(value) || value <= 0) throw new Error(`The ${what} must be a number greater than 0.`);
}

function requireFinite(value: number, what: string): void {
  if (!Number.isFinite(value)) throw new Error(`The ${what} must be a number.`);
}

// Refuses settings no sheet can be made from, with a message for the user.
// Margins and spacing may be negative: the grid then reaches past the page's
// edge or its cards overlap, and a pitch of 0 or less fits no card.
export function checkSettings(settings: SheetSettings): void {
  requirePositive(settings.dpi, "DPI");
  requirePositive(settings.pageSize[0], "page width");
  requirePositive(settings.pageSize[1], "page height");
  requirePositive(settings.cardSize[0], "card width");
  requirePositive(settings.cardSize[1], "card height");
  requireFinite(settings.spacing[0], "horizontal spacing");
  requireFinite(settings.spacing[1], "vertical spacing");
  requireFinite(settings.margin[0], "top margin");
  requireFinite(settings.margin[1], "bottom margin");
  requireFinite(settings.margin[2], "left margin");
  requireFinite(settings.margin[3], "right margin");
}

// How many times `pitch` fits into `length`, each card counted with the
// spacing after it.
function fits(length: number, pitch: number): number {
  if (!(pitch > 0) || !(length > 0)) return 0;
  return Math.max(0, Math.floor((length + TOLERANCE_INCH) / pitch));
}

export function gridOf(settings: SheetSettings): Grid {
  const [pageWidth, pageHeight] = settings.pageSize;
  const [top, bottom, left, right] = settings.margin;
  const across = fits(pageWidth - left - right, settings.cardSize[0] + settings.spacing[0]);
  const down = fits(pageHeight - top - bottom, settings.cardSize[1] + settings.spacing[1]);
  return { across, down, perSheet: across * down };
}

function wholePixels(inches: number, dpi: number): number {
  return Math.floor((inches + TOLERANCE_INCH) * dpi);
}

export function sheetPixels(settings: Pick<SheetSettings, "pageSize" | "dpi">): { width: number; height: number } {
  return {
    width: wholePixels(settings.pageSize[0], settings.dpi),
    height: wholePixels(settings.pageSize[1], settings.dpi),
  };
}

// Refuses a sheet the canvas could not hold instead of drawing a blank one.
export function checkCanvasSize(width: number, height: number): void {
  if (
    width < 1 ||
    height < 1 ||
    width > MAX_CANVAS_SIDE ||
    height > MAX_CANVAS_SIDE ||
    width * height > MAX_CANVAS_AREA
  ) {
    throw new Error(
      `A sheet of ${width} by ${height} pixels cannot be drawn: each side must be 1 to ${MAX_CANVAS_SIDE} pixels ` +
        `and the whole sheet at most ${MAX_CANVAS_AREA} pixels. Change the DPI or the page size.`,
    );
  }
}

// Whether sheet n shows backs, and which page of cards it holds. Backs are
// only used when every front has one.
function sideOf(
  frontCount: number,
  backCount: number,
  usingCardBacks: boolean,
  pageNumber: number,
): { side: "front" | "back"; page: number; count: number } {
  if (usingCardBacks && frontCount === backCount) {
    return { side: pageNumber % 2 === 1 ? "back" : "front", page: Math.floor(pageNumber / 2), count: frontCount };
  }
  return { side: "front", page: pageNumber, count: frontCount };
}

// Sheet n, or null when it holds no card. Throws for settings that cannot
// make a sheet at all.
export function planSheet(
  frontCount: number,
  backCount: number,
  usingCardBacks: boolean,
  pageNumber: number,
  settings: SheetSettings,
): SheetPlan | null {
  checkSettings(settings);
  if (!Number.isInteger(pageNumber) || pageNumber < 0)
    throw new Error("The sheet number must be a whole number of 0 or more.");
  const { side, page, count } = sideOf(frontCount, backCount, usingCardBacks, pageNumber);
  const { across, perSheet } = gridOf(settings);
  if (perSheet === 0 || perSheet * page >= count) return null;

  const { dpi } = settings;
  const [pageWidth] = settings.pageSize;
  const [cardWidth, cardHeight] = settings.cardSize;
  const [spacingX, spacingY] = settings.spacing;
  const [top, , left, right] = settings.margin;
  const { width, height } = sheetPixels(settings);
  checkCanvasSize(width, height);

  const usableWidth = pageWidth - left - right;
  const cx = settings.centered
    ? (usableWidth * dpi - across * cardWidth * dpi - Math.max(0, across - 1) * spacingX * dpi) / 2
    : 0;

  const slots: Slot[] = [];
  for (let i = 0; i < perSheet; i++) {
    const image = perSheet * page + i;
    if (image >= count) break;
    const column = i % across;
    const row = Math.floor(i / across);
    slots.push({
      image,
      x: column * cardWidth * dpi + column * spacingX * dpi + cx + left * dpi,
      y: row * cardHeight * dpi + row * spacingY * dpi + top * dpi,
    });
  }
  return { side, width, height, slotWidth: cardWidth * dpi, slotHeight: cardHeight * dpi, slots };
}

// How many sheets the cards make: the sheets 0 .. count-1 hold cards.
export function sheetCount(
  frontCount: number,
  backCount: number,
  usingCardBacks: boolean,
  settings: SheetSettings,
): number {
  checkSettings(settings);
  const { perSheet } = gridOf(settings);
  if (perSheet === 0 || frontCount === 0) return 0;
  const pages = Math.ceil(frontCount / perSheet);
  return usingCardBacks && frontCount === backCount ? pages * 2 : pages;
}

// The size an image is drawn at: its own, reduced to the slot keeping its
// aspect ratio, never enlarged.
export function fitImage(
  imageWidth: number,
  imageHeight: number,
  slotWidth: number,
  slotHeight: number,
): { width: number; height: number } {
  let width = imageWidth;
  let height = imageHeight;
  if (width > slotWidth) {
    width = slotWidth;
    height = (width * imageHeight) / imageWidth;
  }
  if (height > slotHeight) {
    height = slotHeight;
    width = (height * imageWidth) / imageHeight;
  }
  return { width, height };
}
