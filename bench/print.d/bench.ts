// The measured steps, called one at a time from run.ts, in headless Chromium
// and in the real window alike.
import { getPDFPageAsDataURL } from "../../ui/print/sheet";
import { decodedAsPdfImage, ownPdf } from "../../ui/print/pdfOwn";
import { assemblePdf } from "../../ui/print/pdf";
import { jspdfPdf } from "./pdfJspdf";
import { imageBytes, releaseSheets } from "../../ui/print/sheetImages";
import { makeSheets } from "../../ui/print/printJob";
import { readPrintSettings, DEFAULT_PRINT_SETTINGS } from "../../ui/print/printSettings";

const DPI = 300;
const PAGE: [number, number] = [8.5, 11];
const CARD: [number, number] = [2.5, 3.5];
const DESIGNS = 20;
const COPIES_EACH = 10;

// A deterministic sequence, so every run draws the same cards.
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// A card in the shape of a rendered one: a gradient, a framed art box full of
// shapes, a title and lines of text.
function cardImage(design: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = CARD[0] * DPI;
  canvas.height = CARD[1] * DPI;
  const c = canvas.getContext("2d")!;
  const next = random(design + 1);
  const hue = Math.floor(next() * 360);
  const gradient = c.createLinearGradient(0, 0, canvas.width, canvas.height);
  gradient.addColorStop(0, `hsl(${hue} 60% 80%)`);
  gradient.addColorStop(1, `hsl(${(hue + 40) % 360} 60% 45%)`);
  c.fillStyle = gradient;
  c.fillRect(0, 0, canvas.width, canvas.height);
  c.lineWidth = 18;
  c.strokeStyle = "#222";
  c.strokeRect(9, 9, canvas.width - 18, canvas.height - 18);
  c.save();
  c.beginPath();
  c.rect(60, 150, canvas.width - 120, 420);
  c.clip();
  c.fillStyle = `hsl(${(hue + 180) % 360} 40% 30%)`;
  c.fillRect(60, 150, canvas.width - 120, 420);
  for (let i = 0; i < 60; i++) {
    const radial = c.createRadialGradient(0, 0, 2, 0, 0, 80);
    radial.addColorStop(0, `hsl(${Math.floor(next() * 360)} 80% 70%)`);
    radial.addColorStop(1, `hsl(${Math.floor(next() * 360)} 70% 30% / 0.4)`);
    c.setTransform(1, 0, 0, 1, 60 + next() * (canvas.width - 120), 150 + next() * 420);
    c.fillStyle = radial;
    c.beginPath();
    c.arc(0, 0, 20 + next() * 70, 0, Math.PI * 2);
    c.fill();
  }
  c.restore();
  c.fillStyle = "#111";
  c.font = "bold 56px sans-serif";
  c.fillText(`Card number ${design + 1}`, 60, 110);
  c.font = "34px serif";
  for (let row = 0; row < 9; row++) {
    c.fillText(`Line ${row + 1}: gain ${Math.floor(next() * 9)} gold, draw a card.`, 60, 640 + row * 44);
  }
  return canvas.toDataURL("image/png");
}

let cards: string[] = [];
let sheets: string[] = [];

// The print page's settings for these sheets: its defaults at 300 dpi.
const SETTINGS = readPrintSettings({ ...DEFAULT_PRINT_SETTINGS, dpi: String(DPI) });

// Sheets are held as Blobs behind object URLs; the last set goes before the next is made.
async function buildSheets(): Promise<string[]> {
  releaseSheets(sheets);
  sheets = [];
  return makeSheets({ fronts: cards, backs: [] }, false, SETTINGS, getPDFPageAsDataURL);
}

function encodePng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no PNG"))), "image/png"),
  );
}

async function deflate(bytes: Uint8Array): Promise<number> {
  const stream = new CompressionStream("deflate");
  const out = new Response(stream.readable).arrayBuffer();
  const writer = stream.writable.getWriter();
  await writer.write(bytes as BufferSource);
  await writer.close();
  return (await out).byteLength;
}

// Our writer's path for sheets it cannot take as they are (RGBA, palette).
async function ownDecoded(): Promise<Uint8Array> {
  const images = [];
  for (const sheet of sheets) images.push(await decodedAsPdfImage(await imageBytes(sheet)));
  return assemblePdf(images, PAGE[0] * 72, PAGE[1] * 72);
}

export async function makeCards() {
  const designs = Array.from({ length: DESIGNS }, (_, i) => cardImage(i));
  cards = designs.flatMap((design) => Array<string>(COPIES_EACH).fill(design));
  return { copies: cards.length };
}

export async function sheetsStep() {
  const start = performance.now();
  sheets = await buildSheets();
  return { ms: performance.now() - start };
}

export async function sheetInfo() {
  let bytes = 0;
  for (const sheet of sheets) bytes += (await imageBytes(sheet)).length;
  return { count: sheets.length, bytes };
}

// What encoding the sheets once costs: the PNG encode of each sheet's
// pixels, and the plain deflate of its RGB bytes.
export async function floor() {
  let pngMs = 0;
  let deflateMs = 0;
  for (const sheet of sheets) {
    const bitmap = await createImageBitmap(new Blob([(await imageBytes(sheet)) as BlobPart], { type: "image/png" }));
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true })!;
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    let start = performance.now();
    await encodePng(canvas);
    pngMs += performance.now() - start;
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
      rgb[o] = rgba[i]!;
      rgb[o + 1] = rgba[i + 1]!;
      rgb[o + 2] = rgba[i + 2]!;
    }
    start = performance.now();
    await deflate(rgb);
    deflateMs += performance.now() - start;
    canvas.width = 0;
  }
  return { pngMs, deflateMs };
}

export async function pdf(writer: "own" | "own_decoded" | "jspdf") {
  try {
    const start = performance.now();
    const bytes =
      writer === "own"
        ? await ownPdf(sheets, PAGE)
        : writer === "jspdf"
          ? jspdfPdf(await Promise.all(sheets.map(imageBytes)), PAGE)
          : await ownDecoded();
    return { ms: performance.now() - start, bytes: bytes.length };
  } catch (error) {
    return { error: String(error) };
  }
}

// What the user waits for after asking for the PDF: the sheets made as the
// print page makes them, then the PDF writer over them.
export async function total() {
  const start = performance.now();
  sheets = await buildSheets();
  const made = performance.now();
  const bytes = await ownPdf(sheets, PAGE);
  const end = performance.now();
  return { ms: end - start, sheetsMs: made - start, pdfMs: end - made, bytes: bytes.length };
}
