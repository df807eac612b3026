import { ListFiles, LoadFileBytes, onStoredFileChange } from "../storage";
import type { Project } from "../storage/types";
import type { CardRenderEnvironment } from "./CardDisplay";
import { DecodedImageCache } from "./decodedImages";
import { StoredFileList } from "./fileList";
import { createRenderer, forgetDecodedFile } from "./renderer";
import { RenderQueue } from "./renderQueue";

// Decoded stored images of the open project, shared by every render: a few
// dozen full-size card images' worth of pixels.
export const decodedImages = new DecodedImageCache(256 * 2 ** 20);

// The open project's file list, shared by the card displays' renders.
export const storedFiles = new StoredFileList(ListFiles);

onStoredFileChange((_project, fileId) => {
  forgetDecodedFile(decodedImages, fileId);
  storedFiles.forget();
});

// One renderer for every view that shows a card, bound to the project's stored files.
export const appRenderer = createRenderer({ listFiles: ListFiles, loadFile: LoadFileBytes }, { images: decodedImages });

// The card tiles' renders: a few at a time, so the waits of one (files,
// decoding, fonts) overlap the drawing of another without flooding the page.
export const tileQueue = new RenderQueue(4);

/** What every card display of the application renders with, for the open project. */
export function appRenderEnvironment(project: Project | undefined): CardRenderEnvironment {
  return {
    project,
    generateCard: appRenderer.generateCard,
    generateImage: appRenderer.generateImage,
    renderBlob: appRenderer.renderBlob,
    files: (open) => storedFiles.of(open),
    queue: tileQueue,
  };
}
