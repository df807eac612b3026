// The one check of an image the user picks (card form, layout element,
// symbol), before it is stored: it must decode, and an SVG must hold nothing
// that could run, reach outside the file or stop a canvas from being read
// back, which would fail every later render of each card that shows it.

import { decodeImage, imageTaints, type Bytes, type DecodedImage, type ImageBox } from "./canvas";
import { decodeAndKeep } from "./imageWorkers";
import { detectImageType, headerSize } from "./imageType";
import { decodeBox } from "./renderer";

export const NOT_AN_IMAGE = "The chosen file is not an image.";

const XHTML_NS = "http://www.w3.org/1999/xhtml";

// A reference may only point into the file itself, or at embedded raster pixels.
const INNER_REFERENCE = /^\s*(#|data:image\/(png|jpeg|gif|webp|bmp|avif);)/i;
const URL_FUNCTION = /url\(\s*(['"]?)(.*?)\1\s*\)/gi;

function shortened(text: string): string {
  const flat = text.replace(/\s+/g, " ").trim();
  return flat.length > 60 ? flat.slice(0, 57) + "..." : flat;
}

/** The first reference in a style text that leads outside the file. */
function outsideUrl(style: string): string | undefined {
  for (const match of style.matchAll(URL_FUNCTION)) {
    if (!INNER_REFERENCE.test(match[2] ?? "")) return match[0];
  }
  return undefined;
}

/**
 * What in an SVG document's text could run, load or taint, described for the
 * user; undefined when there is nothing. Text that does not parse as XML is
 * left to the decoder.
 */
export function svgHazard(text: string): string | undefined {
  // Entities can hide any of the below from a reader that does not expand them.
  if (/<!ENTITY/i.test(text)) return "entity declarations";
  const doc = new DOMParser().parseFromString(text, "image/svg+xml");
  if (doc.getElementsByTagName("parsererror").length > 0) return undefined;
  for (const element of Array.from(doc.getElementsByTagName("*"))) {
    const name = element.localName.toLowerCase();
    if (name === "script") return "a script";
    if (name === "foreignobject" || element.namespaceURI === XHTML_NS) return "embedded web content (foreignObject)";
    if (name === "style") {
      const css = element.textContent ?? "";
      if (/@import/i.test(css)) return "a style sheet import";
      const url = outsideUrl(css);
      if (url !== undefined) return `a reference to another file (${shortened(url)})`;
    }
    if ((name === "set" || name === "animate") && /href$/i.test(element.getAttribute("attributeName") ?? "")) {
      return "an animated reference";
    }
    for (const attribute of Array.from(element.attributes)) {
      const attr = attribute.localName.toLowerCase();
      if (attr.startsWith("on")) return `an event handler (${attribute.name})`;
      if (attr === "href" || attr === "src") {
        if (!INNER_REFERENCE.test(attribute.value))
          return `a reference to another file (${shortened(attribute.value)})`;
        continue;
      }
      const url = outsideUrl(attribute.value);
      if (url !== undefined) return `a reference to another file (${shortened(url)})`;
    }
  }
  return undefined;
}

// Sides of the canvas a decoded JPEG is looked at on: enough to see rows missing.
const PROBE_SIDE = 64;

// Pixels of a kept decode small enough to look at whole.
const WHOLE_PROBE_PIXELS = 1 << 20;

/**
 * Whether a decoded JPEG has every pixel: the format holds no transparency,
 * so a transparent pixel is one the decoder never reached. A file cut short
 * decodes that way in some web views (to nothing at all in this one's), and
 * every card would draw it as an empty box.
 */
function wholeJpeg(image: DecodedImage): boolean {
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.min(PROBE_SIDE, image.width));
  canvas.height = Math.max(1, Math.min(PROBE_SIDE, image.height));
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (ctx === null) return true;
  ctx.drawImage(image.source, 0, 0, canvas.width, canvas.height);
  const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 255) return false;
  return true;
}

/**
 * The picture, small enough to look at: at most the probe's size, or the
 * box it is kept at where that box is small. A raster picture is decoded once,
 * in a worker, which keeps that decode a few seconds for the card renders
 * that follow its storing, which take it by the stored file's name: at the
 * size their renders decode it for where `drawnIn` tells the box it is drawn
 * into (a camera photo decodes to a card's box in half the time it takes to
 * a large size), else at up to the size common card layouts draw it. So its
 * full-size pixels never reach the page and its decode never holds the
 * page's thread. An SVG, or any picture in a web view without such workers,
 * is decoded here.
 */
async function decodeProbe(bytes: Uint8Array, type: string, drawnIn: ImageBox | undefined): Promise<DecodedImage> {
  if (type !== "image/svg+xml") {
    const box = drawnIn && decodeBox(drawnIn);
    // A decode kept at a card's box is handed over as it is kept: scaling it
    // down to the probe in the worker costs a fresh worker's first canvas
    // (80 ms), and the page looks at it scaled as cheaply.
    const fit =
      box && box.width * box.height <= WHOLE_PROBE_PIXELS ? { maxSide: Infinity, box } : { maxSide: PROBE_SIDE };
    const copied = await decodeAndKeep(bytes, type, fit, headerSize(bytes), box);
    if (copied !== null) return copied;
  }
  return decodeImage(bytes, { maxSide: PROBE_SIDE });
}

function toUint8(bytes: Bytes): Uint8Array {
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
}

/**
 * What a look at the bytes alone refuses, as `pickedImageProblem` words it:
 * bytes of no image type, or an SVG holding what a card cannot show.
 * Undefined when only their decode can tell.
 */
export function glancedImageProblem(bytes: Uint8Array): string | undefined {
  const type = detectImageType(bytes);
  if (type === undefined) return NOT_AN_IMAGE;
  if (type === "image/svg+xml") {
    const hazard = svgHazard(new TextDecoder("utf-8", { fatal: false }).decode(bytes));
    if (hazard !== undefined) return `The chosen SVG image holds ${hazard}, which a card cannot show.`;
  }
  return undefined;
}

/**
 * Why picked bytes cannot be stored as an image, or undefined when they can:
 * `NOT_AN_IMAGE` for bytes the web view does not decode (whole), else a message that
 * names what in the SVG was refused. `drawnIn` is the box (in layout pixels)
 * the cards that will show the picture draw it into, where it is known.
 */
export async function pickedImageProblem(bytes: Bytes, drawnIn?: ImageBox): Promise<string | undefined> {
  const view = toUint8(bytes);
  return glancedImageProblem(view) ?? decodedImageProblem(view, drawnIn);
}

/**
 * The rest of `pickedImageProblem`, for bytes `glancedImageProblem` let
 * pass: what their decode refuses.
 */
export async function decodedImageProblem(bytes: Uint8Array, drawnIn?: ImageBox): Promise<string | undefined> {
  const type = detectImageType(bytes);
  if (type === undefined) return NOT_AN_IMAGE;
  let decoded;
  try {
    decoded = await decodeProbe(bytes, type, drawnIn);
  } catch {
    return NOT_AN_IMAGE;
  }
  try {
    if (imageTaints(decoded)) return "The chosen image cannot be drawn on a card by this web view.";
    if (type === "image/jpeg" && !wholeJpeg(decoded)) return NOT_AN_IMAGE;
  } finally {
    decoded.close();
  }
  return undefined;
}
