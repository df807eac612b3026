import { ListFiles, LoadFile } from "../storage";
import { createRenderer } from "./renderer";

// One renderer for every view that shows a card, bound to the project's stored files.
export const appRenderer = createRenderer({ listFiles: ListFiles, loadFile: LoadFile });
