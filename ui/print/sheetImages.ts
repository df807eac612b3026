// Print sheets, and the card images they are made of, are held as PNG Blobs behind object URLs: a sheet of a few
// megabytes held as a data URL is a base64 string a third larger than its
// bytes, kept in the page's own heap, and a preview of a thousand copies
// holds a hundred of them. Whoever replaces or drops sheets releases them.
import {
  ABORTED,
  EMPTY_IMAGE,
  renderSize,
  type RenderedPair,
  type RenderOptions,
  type Renderer,
} from "../render/renderer";
import type { Card, Category, Layout } from "../storage/types";
import { dataUrlBytes } from "./dataUrl";

const held = new Map<string, Blob>();

/** The sheet's object URL, which shows it and names it to `sheetBytes`. */
export function holdSheet(blob: Blob): string {
  const url = URL.createObjectURL(blob);
  held.set(url, blob);
  return url;
}

/** The held Blob behind a sheet's URL; a writer takes it before the URL may be released. */
export function heldSheet(url: string): Blob | undefined {
  return held.get(url);
}

/** Revokes the URLs of held sheets; any other text is left alone. */
export function releaseSheets(urls: readonly string[]): void {
  for (const url of urls) {
    if (!held.delete(url)) continue;
    URL.revokeObjectURL(url);
  }
}

/** How many sheets are held (for tests). */
export function heldSheetCount(): number {
  return held.size;
}

/**
 * The PNG bytes of an image: a Blob, a held sheet's URL or a data URL. Read
 * when asked, so a writer holds one sheet's bytes at a time, not all of them.
 */
export async function imageBytes(image: string | Blob): Promise<Uint8Array> {
  const blob = typeof image === "string" ? held.get(image) : image;
  if (blob !== undefined) return new Uint8Array(await blob.arrayBuffer());
  if (typeof image === "string" && image.startsWith("blob:"))
    throw new Error("The sheet was released before it was written.");
  return dataUrlBytes(image as string);
}

/**
 * Card renders for printing at their full size, held like sheets: the Blobs'
 * bytes live outside the page, where a hundred data URLs of large art would
 * hold a few hundred megabytes of text in it. The pair is two copies of one
 * held URL (release it once), `EMPTY_IMAGE` for a layout without pixels, or
 * `ABORTED`.
 */
export function heldRenders(renderBlob: Renderer["renderBlob"]) {
  return async (
    card: Card,
    layout: Layout,
    category: Category | undefined,
    options: RenderOptions = {},
  ): Promise<RenderedPair> => {
    const { width, height } = renderSize(layout, options.bleedIncluded ?? false);
    if (width === 0 || height === 0) return [EMPTY_IMAGE, EMPTY_IMAGE];
    const blob = await renderBlob(card, layout, category, { ...options, scale: 1 });
    if (blob === undefined) return [...ABORTED];
    const url = holdSheet(blob);
    return [url, url];
  };
}
