// Media type and pixel size of stored image bytes, from their leading bytes. Pure.
import { imageSize } from "image-size";

const startsWith = (bytes: Uint8Array, signature: readonly number[], offset = 0) =>
  bytes.length >= offset + signature.length && signature.every((b, i) => bytes[offset + i] === b);

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));

const RASTER: readonly { type: string; signature: readonly number[]; offset?: number }[] = [
  { type: "image/png", signature: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] },
  { type: "image/jpeg", signature: [0xff, 0xd8, 0xff] },
  { type: "image/gif", signature: ascii("GIF87a") },
  { type: "image/gif", signature: ascii("GIF89a") },
  { type: "image/bmp", signature: ascii("BM") },
  { type: "image/x-icon", signature: [0x00, 0x00, 0x01, 0x00] },
  { type: "image/avif", signature: ascii("ftypavif"), offset: 4 },
  { type: "image/avif", signature: ascii("ftypavis"), offset: 4 },
];

/** How much of the start of a text is searched for the root element of an SVG document. */
const SVG_PROBE = 4096;

function isSvgText(bytes: Uint8Array): boolean {
  let text = new TextDecoder("utf-8", { fatal: false }).decode(bytes.subarray(0, SVG_PROBE));
  text = text.replace(/^\uFEFF/, "");
  // Skip the XML declaration, processing instructions, comments and a doctype before the root.
  const prolog = /^\s*(?:<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<!DOCTYPE[^>[]*(?:\[[\s\S]*?\])?\s*>)/i;
  for (let match = prolog.exec(text); match; match = prolog.exec(text)) text = text.slice(match[0].length);
  return /^\s*<svg[\s>/:]/i.test(text);
}

/** The media type of image bytes, or undefined when none is recognised. */
export function detectImageType(bytes: Uint8Array): string | undefined {
  for (const { type, signature, offset } of RASTER) if (startsWith(bytes, signature, offset)) return type;
  if (startsWith(bytes, ascii("RIFF")) && startsWith(bytes, ascii("WEBP"), 8)) return "image/webp";
  if (isSvgText(bytes)) return "image/svg+xml";
  return undefined;
}

/** How much of the start of a file viewed inside a larger buffer is read for its size. */
const HEADER_PROBE = 1 << 20;

/**
 * The pixel size raster image bytes are shown at, read from their header
 * (turned as an EXIF orientation turns it); undefined when the header gives
 * none or a size no decoder would take.
 */
export function headerSize(bytes: Uint8Array): { width: number; height: number } | undefined {
  // The reader may look past the end of a view into the buffer behind it.
  const own =
    bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
      ? bytes
      : bytes.slice(0, Math.min(bytes.length, HEADER_PROBE));
  let found: ReturnType<typeof imageSize>;
  try {
    found = imageSize(own);
  } catch {
    return undefined;
  }
  const { width, height, orientation } = found;
  const valid = (side: number | undefined): side is number =>
    side !== undefined && Number.isSafeInteger(side) && side > 0 && side <= 65535;
  // An icon file holds several images; which one decodes is the decoder's choice.
  if (!valid(width) || !valid(height) || found.images !== undefined) return undefined;
  return orientation !== undefined && orientation >= 5 ? { width: height, height: width } : { width, height };
}
