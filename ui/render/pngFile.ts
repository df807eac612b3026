// A PNG file around rows some deflate already made: the sheets and card
// renders deflate their pixels themselves, and only the chunks around them
// are written here.
import { buf as crc32 } from "crc-32";

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// PNG's colour types for 8-bit samples.
const COLOUR_TYPE = { rgb: 2, rgba: 6 } as const;

function chunk(type: string, body: Uint8Array): Uint8Array[] {
  const head = new Uint8Array(8);
  new DataView(head.buffer).setUint32(0, body.length);
  for (let i = 0; i < 4; i++) head[4 + i] = type.charCodeAt(i);
  const tail = new Uint8Array(4);
  // The CRC covers the type and the body.
  new DataView(tail.buffer).setUint32(0, crc32(body, crc32(head.subarray(4))) >>> 0);
  return [head, body, tail];
}

/** An 8-bit PNG, not interlaced, of `width` × `height`, around zlib-deflated filtered rows. */
export function pngFile(width: number, height: number, colour: keyof typeof COLOUR_TYPE, zlibRows: Uint8Array): Blob {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = 8; // bits per sample
  header[9] = COLOUR_TYPE[colour];
  const parts = [
    new Uint8Array(SIGNATURE),
    ...chunk("IHDR", header),
    ...chunk("IDAT", zlibRows),
    ...chunk("IEND", new Uint8Array()),
  ];
  return new Blob(parts as BlobPart[], { type: "image/png" });
}
