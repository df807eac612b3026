// Draws one print sheet from the plan that imposition.ts makes.
import { isEmptyImage } from "../render/renderer";
import { fitImage, planSheet } from "./imposition";

async function decodeImage(dataUrl: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  return image;
}

type ToBase64 = (this: Uint8Array) => string;

async function canvasToDataUrl(canvas: HTMLCanvasElement): Promise<string> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("Unable to encode the sheet as PNG");
  // The engine's own base64 is many times faster than a FileReader on
  // sheets of several megabytes.
  const toBase64 = (Uint8Array.prototype as unknown as { toBase64?: ToBase64 }).toBase64;
  if (toBase64) return "data:image/png;base64," + toBase64.call(new Uint8Array(await blob.arrayBuffer()));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error ?? new Error("Unable to read the sheet image"));
    reader.readAsDataURL(blob);
  });
}

// Sheet n as a PNG data URL, or "" when it holds no card. With backs, odd
// sheets hold the backs of the sheet before them, in the same slots.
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
    if (!decoded.has(url) && !isEmptyImage(url)) decoded.set(url, decodeImage(url));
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
    return await canvasToDataUrl(canvas);
  } finally {
    // Let the pixels go now rather than when the element is collected.
    canvas.width = 0;
    canvas.height = 0;
  }
}
