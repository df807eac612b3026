// Opaque 8-bit PNGs hold exactly what a PDF image with the PNG predictor
// reads: a zlib stream of filtered rows. Such a sheet goes into the PDF as it
// is, without being decoded and compressed again.
import type { PdfImage } from "./pdf";

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function chunkType(bytes: Uint8Array, at: number): string {
  return String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
}

// The image for the PDF, or null when the PNG needs decoding first (alpha,
// transparency, a palette, 16 bits, interlacing) or is not a well-formed PNG.
export function pngAsPdfImage(bytes: Uint8Array): PdfImage | null {
  if (bytes.length < 8 + 25 || SIGNATURE.some((value, i) => bytes[i] !== value)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let width = 0;
  let height = 0;
  let colors: 1 | 3 | 0 = 0;
  const data: Uint8Array[] = [];
  let total = 0;
  let ended = false;
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = view.getUint32(at);
    const type = chunkType(bytes, at + 4);
    const start = at + 8;
    if (start + length + 4 > bytes.length) return null;
    if (at === 8) {
      if (type !== "IHDR" || length !== 13) return null;
      width = view.getUint32(start);
      height = view.getUint32(start + 4);
      const depth = bytes[start + 8];
      const colorType = bytes[start + 9];
      const interlace = bytes[start + 12];
      colors = colorType === 2 ? 3 : colorType === 0 ? 1 : 0;
      if (depth !== 8 || !colors || interlace !== 0 || width === 0 || height === 0) return null;
    } else if (type === "tRNS") {
      return null;
    } else if (type === "IDAT") {
      data.push(bytes.subarray(start, start + length));
      total += length;
    } else if (type === "IEND") {
      ended = true;
      break;
    }
    at = start + length + 4;
  }
  if (!ended || total === 0 || !colors) return null;
  const stream = new Uint8Array(total);
  let offset = 0;
  for (const part of data) {
    stream.set(part, offset);
    offset += part.length;
  }
  return { width, height, colors, predicted: true, data: stream };
}
