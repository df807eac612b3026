// Writes print output through the file service: a PDF of sheets, a ZIP of
// images, or one PNG. Each file is built in memory and written in one call;
// a failed write rejects with the file service's message.
import { writeFile } from "../native/fs";
import { dataUrlBytes } from "./dataUrl";
import { ownPdf } from "./pdfOwn";
import { imageBytes } from "./sheetImages";
import { buildZip, planZip } from "./zip";

// One page per sheet, each exactly the page size, the sheet covering it.
export async function downloadCardsPdf(
  pages: readonly (string | Blob)[],
  filePath: string | null | undefined,
  pageSize: readonly [number, number],
  unit = "in",
): Promise<void> {
  if (!filePath) return;
  if (pages.length === 0) throw new Error("There are no sheets to write.");
  await writeFile(filePath, await ownPdf(pages, pageSize, unit));
}

// One stored entry per image, named by the name at the same place. Lists of
// different lengths, or empty ones, write nothing.
export async function downloadImagesZip(
  images: readonly (string | Blob)[],
  names: readonly string[],
  filePath: string | null | undefined,
): Promise<void> {
  if (!filePath || images.length !== names.length || images.length === 0) return;
  const files: Uint8Array[] = [];
  for (const image of images) files.push(await imageBytes(image));
  const entries = planZip(
    names,
    files.map((file) => file.length),
  );
  await writeFile(filePath, buildZip(entries, files));
}

// The image's own bytes, unchanged.
export async function downloadCard(dataUrl: string, filePath: string | null | undefined): Promise<void> {
  if (!filePath) return;
  await writeFile(filePath, dataUrlBytes(dataUrl));
}
