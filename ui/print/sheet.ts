// Draws one print sheet from the plan that imposition.ts makes.
import { decodeImage, type DecodedImage } from "../render/canvas";
import { DecodedImageCache } from "../render/decodedImages";
import { headerSize } from "../render/imageType";
import { isEmptyImage } from "../render/renderer";
import { dataUrlBytes } from "./dataUrl";
import { fitImage, planSheet, type SheetPlan } from "./imposition";
import { encodeSheet } from "./sheetEncoder";
import { heldSheet, holdSheet } from "./sheetImages";

// Card images decoded for the latest sheets. Copies of a card stand together,
// so the sheets after one mostly hold the same cards: each is decoded once
// for all of them, not once per sheet. They are bitmaps closed as they leave,
// not image elements, whose pixels the web view keeps until it collects them.
const recentCards = new DecodedImageCache(64 * 2 ** 20);

interface CardImage {
  source: CanvasImageSource;
  // The render's own size, which places it in its slot, whatever size it was decoded to.
  width: number;
  height: number;
  release(): void;
}

// A card is decoded no larger than its slot: its sheets then draw it as it
// is, not scaled down on the page's thread each time, and many more cards fit
// in the cache of recent ones. Its own size, read from its header, is kept
// beside it.
const renderSizes = new Map<string, { width: number; height: number }>();

async function decodeCard(url: string, slotWidth: number, slotHeight: number): Promise<DecodedImage> {
  const held = heldSheet(url);
  const bytes = held !== undefined ? new Uint8Array(await held.arrayBuffer()) : dataUrlBytes(url);
  const size = headerSize(bytes);
  let maxSide = Infinity;
  if (size) {
    // Data URLs are never released: the list is kept short instead.
    if (renderSizes.size >= 1024) renderSizes.clear();
    renderSizes.set(url, size);
    const fitted = fitImage(size.width, size.height, slotWidth, slotHeight);
    maxSide = Math.ceil(Math.max(fitted.width, fitted.height));
  }
  // Off the page's thread where the web view can.
  return decodeImage(bytes, { maxSide }, true);
}

async function leaseCard(url: string, slotWidth: number, slotHeight: number): Promise<CardImage> {
  const key = `${slotWidth}x${slotHeight} ${url}`;
  const lease = await recentCards.acquire(key, () => decodeCard(url, slotWidth, slotHeight));
  if (lease === undefined) throw new Error("The card image did not decode.");
  // Card renders decode to bitmaps (an image element, detached, gives its natural size too).
  const { width, height } =
    renderSizes.get(url) ?? (lease.source as ImageBitmap | HTMLCanvasElement | HTMLImageElement);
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
  recentCards.forget((key) => {
    const url = key.slice(key.indexOf(" ") + 1);
    return url.startsWith("blob:") && heldSheet(url) === undefined;
  });
  for (const url of renderSizes.keys())
    if (url.startsWith("blob:") && heldSheet(url) === undefined) renderSizes.delete(url);
  const decoded = new Map<string, Promise<CardImage>>();
  for (const slot of plan.slots) {
    const url = list[slot.image];
    if (!decoded.has(url) && !isEmptyImage(url)) decoded.set(url, leaseCard(url, plan.slotWidth, plan.slotHeight));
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

  // Deflated by a worker from a copy into an RGB PNG, which goes into a PDF
  // as it stands.
  return holdSheet(await encodeSheet(canvas));
}
