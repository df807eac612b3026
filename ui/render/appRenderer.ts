import { ListFiles, LoadFileBytes, onStoredFileChange } from "../storage";
import { DecodedImageCache } from "./decodedImages";
import { createRenderer, forgetDecodedFile } from "./renderer";
import { RenderQueue } from "./renderQueue";

// Decoded stored images of the open project, shared by every render: a few
// dozen full-size card images' worth of pixels.
export const decodedImages = new DecodedImageCache(256 * 2 ** 20);
onStoredFileChange((_project, fileId) => forgetDecodedFile(decodedImages, fileId));

// One renderer for every view that shows a card, bound to the project's stored files.
export const appRenderer = createRenderer({ listFiles: ListFiles, loadFile: LoadFileBytes }, { images: decodedImages });

// The card tiles' renders: a few at a time, so the waits of one (files,
// decoding, fonts) overlap the drawing of another without flooding the page.
export const tileQueue = new RenderQueue(4);
