// Draws one print sheet from the plan that imposition.ts makes.
import { decodeImage, type DecodedImage } from "../render/canvas";
import { DecodedImageCache } from "../render/decodedImages";
import { encodePng } from "../render/imageWorkers";
import { isEmptyImage } from "../render/renderer";
import { dataUrlBytes } from "./dataUrl";
import { fitImage, planSheet, type SheetPlan } from "./imposition";
import { heldSheet, holdSheet } from "./sheetImages";

// Card images decoded for the latest sheets. Copies of a card stand together,
// so the sheets after one mostly hold the same cards: each is decoded once
// for all of them, not once per sheet. They are bitmaps closed as they leave,
// not image elements, whose pixels the web view keeps until it collects them.
const recentCards = new DecodedImageCache(64 * 2 ** 20);

interface CardImage {
  source: CanvasImageSource;
  width: number;
  height: number;
  release(): void;
}

async function decodeCard(url: string): Promise<DecodedImage> {
  const held = heldSheet(url);
  const bytes = held !== undefined ? new Uint8Array(await held.arrayBuffer()) : dataUrlBytes(url);
  // Off the page's thread where the web view can.
  return decodeImage(bytes, { maxSide: Infinity }, true);
}

async function leaseCard(url: string): Promise<CardImage> {
  const lease = await recentCards.acquire(url, () => decodeCard(url));
  if (lease === undefined) throw new Error("The card image did not decode.");
  // Card renders decode to bitmaps (an image element, detached, gives its natural size too).
  const { width, height } = lease.source as ImageBitmap | HTMLImageElement;
  return { source: lease.source, width, height, release: lease.release };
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

  // Copies of one card share their image: decode each once, all of them at
  // the same time. A card whose layout has no pixels keeps its slot and is
  // drawn as nothing. Held renders no longer held are forgotten first.
  recentCards.forget((url) => url.startsWith("blob:") && heldSheet(url) === undefined);
  const decoded = new Map<string, Promise<CardImage>>();
  for (const slot of plan.slots) {
    const url = list[slot.image];
    if (!decoded.has(url) && !isEmptyImage(url)) decoded.set(url, leaseCard(url));
  }
  const leases = [...decoded.values()];
  try {
    const images = await Promise.all(plan.slots.map((slot) => decoded.get(list[slot.image])));
    return await drawSheet(plan, images, border);
  } finally {
    for (const lease of leases)
      lease.then(
        (image) => image.release(),
        () => {},
      );
  }
}

async function drawSheet(
  plan: SheetPlan,
  images: readonly (CardImage | undefined)[],
  border: readonly [number, string],
): Promise<string> {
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
    const { width, height } = fitImage(image.width, image.height, plan.slotWidth, plan.slotHeight);
    context.drawImage(image.source, slot.x, slot.y, width, height);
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
