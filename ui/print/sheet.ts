// Draws one print sheet from the plan that imposition.ts makes.
import { encodePng } from "../render/encodePool";
import { isEmptyImage } from "../render/renderer";
import { fitImage, planSheet } from "./imposition";
import { holdSheet } from "./sheetImages";

async function decodeImage(dataUrl: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  return image;
}

// Card images decoded for the latest sheets. Copies of a card stand together,
// so the sheets after one mostly hold the same cards: each is decoded once
// for all of them, not once per sheet.
const RECENT_CARDS = 24;
const recentCards = new Map<string, Promise<HTMLImageElement>>();

function decodedCard(dataUrl: string): Promise<HTMLImageElement> {
  let image = recentCards.get(dataUrl);
  if (image !== undefined) {
    recentCards.delete(dataUrl);
  } else {
    image = decodeImage(dataUrl);
    image.catch(() => recentCards.delete(dataUrl));
  }
  recentCards.set(dataUrl, image);
  while (recentCards.size > RECENT_CARDS) recentCards.delete(recentCards.keys().next().value!);
  return image;
}

// Sheet n as the object URL of a held PNG (see sheetImages.ts; the caller
// releases it), or "" when it holds no card. With backs, odd sheets hold the
// backs of the sheet before them, in the same slots.
export async function getPDFPageAsDataURL(
  cardDataUrls: readonly string[],
  cardBackDataUrls: readonly string[],
  usingCardBacks: boolean,
  pageNumber: number = 0,
  dpi: number,
  pageSize: readonly [number, number],
  cardSize: readonly [number, number],
  spacing: readonly [number, number],
  margin: readonly [number, number, number, number],
  centered: boolean,
  border: readonly [number, string],
): Promise<string> {
  const plan = planSheet(cardDataUrls.length, cardBackDataUrls.length, usingCardBacks, pageNumber, {
    dpi,
    pageSize,
    cardSize,
    spacing,
    margin,
    centered,
  });
  if (!plan) return "";
  const list = plan.side === "back" ? cardBackDataUrls : cardDataUrls;

  // Copies of one card share their data URL: decode each image once, all of
  // them at the same time. A card whose layout has no pixels keeps its slot
  // and is drawn as nothing.
  const decoded = new Map<string, Promise<HTMLImageElement>>();
  for (const slot of plan.slots) {
    const url = list[slot.image];
    if (!decoded.has(url) && !isEmptyImage(url)) decoded.set(url, decodedCard(url));
  }
  const images = await Promise.all(plan.slots.map((slot) => decoded.get(list[slot.image])));

  const canvas = document.createElement("canvas");
  canvas.width = plan.width;
  canvas.height = plan.height;
  // An opaque canvas encodes as an RGB PNG, which is smaller, quicker to
  // make, and goes into a PDF without being decoded again.
  const context = canvas.getContext("2d", { alpha: false });
  if (!context) throw new Error("Unable to get canvas context");
  context.fillStyle = "white";
  context.fillRect(0, 0, plan.width, plan.height);
  const [borderWidth, borderColor] = border;
  context.lineWidth = borderWidth >= 1 ? borderWidth : 1;
  // A colour the canvas does not accept is ignored, which leaves black.
  context.strokeStyle = "black";
  context.strokeStyle = borderColor;

  plan.slots.forEach((slot, i) => {
    const image = images[i];
    if (image === undefined) return;
    const { width, height } = fitImage(image.naturalWidth, image.naturalHeight, plan.slotWidth, plan.slotHeight);
    context.drawImage(image, slot.x, slot.y, width, height);
    if (borderWidth >= 1) context.strokeRect(slot.x, slot.y, width, height);
  });

  try {
    // Encoded by a worker from a copy.
    return holdSheet(await encodePng(canvas));
  } finally {
    // Let the pixels go now rather than when the element is collected.
    canvas.width = 0;
    canvas.height = 0;
  }
}
