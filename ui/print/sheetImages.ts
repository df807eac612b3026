// Print sheets are held as PNG Blobs behind object URLs: a sheet of a few
// megabytes held as a data URL is a base64 string a third larger than its
// bytes, kept in the page's own heap, and a preview of a thousand copies
// holds a hundred of them. Whoever replaces or drops sheets releases them.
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
  if (typeof image === "string" && image.startsWith("blob:")) throw new Error("The sheet was released before it was written.");
  return dataUrlBytes(image as string);
}
