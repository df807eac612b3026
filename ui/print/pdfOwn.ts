// Our PDF writer, one full-page image per page. Opaque sheets go in as
// their PNG data stands; any other image is decoded by the engine, flattened
// onto white as RGB and deflated natively.
import { assemblePdf, checkPageSize, pointsPerUnit, type PdfImage } from "./pdf";
import { pngAsPdfImage } from "./pngStream";
import { imageBytes } from "./sheetImages";
import { pngAsRgb, whiteRgbDeflated } from "../render/imageWorkers";

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function drawingSurface(width: number, height: number): Context2D {
  const options: CanvasRenderingContext2DSettings = { alpha: false, willReadFrequently: true };
  if (typeof OffscreenCanvas !== "undefined") {
    const context = new OffscreenCanvas(width, height).getContext("2d", options);
    if (context) return context;
  }
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d", options);
  if (!context) throw new Error("Unable to get canvas context");
  return context;
}

export async function sheetAsPdfImage(sheet: string | Blob): Promise<PdfImage> {
  const bytes = await imageBytes(sheet);
  const asIs = pngAsPdfImage(bytes);
  if (asIs) return asIs;
  // WebKit encodes even opaque canvases with alpha: such sheets are flattened
  // by the workers, several at once, where there are workers.
  const flattened = await pngAsRgb(bytes);
  if (flattened) return { ...flattened, colors: 3, predicted: false };
  return decodedAsPdfImage(bytes);
}

// Sheets read ahead of the one being added: enough to keep the workers busy.
const READ_AHEAD = 4;

export async function decodedAsPdfImage(bytes: Uint8Array): Promise<PdfImage> {
  const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: "image/png" }));
  const { width, height } = bitmap;
  const context = drawingSurface(width, height);
  const data = await whiteRgbDeflated(context, bitmap);
  bitmap.close();
  context.canvas.width = 0;
  context.canvas.height = 0;
  return { width, height, colors: 3, predicted: false, data };
}

export async function ownPdf(
  pages: readonly (string | Blob)[],
  pageSize: readonly [number, number],
  unit = "in",
): Promise<Uint8Array> {
  checkPageSize(pageSize);
  const k = pointsPerUnit(unit);
  const images: PdfImage[] = [];
  // The next sheets are read while this one is finished; a failure, if any,
  // is reported when its sheet's turn comes.
  const start = (i: number) => {
    const image = sheetAsPdfImage(pages[i]);
    image.catch(() => undefined);
    return image;
  };
  const ahead: Promise<PdfImage>[] = [];
  for (let i = 0; i < Math.min(READ_AHEAD, pages.length); i++) ahead.push(start(i));
  for (let i = 0; i < pages.length; i++) {
    const current = ahead.shift()!;
    if (i + READ_AHEAD < pages.length) ahead.push(start(i + READ_AHEAD));
    images.push(await current);
  }
  return assemblePdf(images, pageSize[0] * k, pageSize[1] * k);
}
