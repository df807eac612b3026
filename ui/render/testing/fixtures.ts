// Records and an in-memory file store for renderer tests and benchmarks.

import type {
  BorderElement,
  Card,
  ColorElement,
  FileEntry,
  ImageElement,
  Layout,
  LayoutElement,
  Position,
  Project,
  TextElement,
  TextStyle,
} from "../../storage/types";
import type { Bytes, StoredFiles } from "../canvas";

export const project: Project = { name: "test", db: "sqlite:/tmp/test.db" };

const base = (id: string, pos: Position, angle = 0) => ({
  id,
  pos,
  angle,
  locked: false,
  inherited: false,
  overwritten: false,
});

export const colorBlock = (id: string, pos: Position, color: string, angle = 0): ColorElement => ({
  ...base(id, pos, angle),
  type: "color",
  static: true,
  staticValue: color,
});

export const border = (id: string, pos: Position, thickness: number, color: string): BorderElement => ({
  ...base(id, pos),
  type: "border",
  static: true,
  thickness,
  color,
});

export const imageBlock = (id: string, pos: Position, fileId: string): ImageElement => ({
  ...base(id, pos),
  type: "image",
  static: true,
  staticValue: { id: fileId, fileName: `${fileId}.png` },
});

export const textBlock = (id: string, pos: Position, text: string, style: Partial<TextStyle> = {}): TextElement => ({
  ...base(id, pos),
  type: "text",
  static: true,
  staticValue: text,
  font: "DejaVu Sans",
  fontSize: "20",
  fontColor: "#000000ff",
  justification: "top-left",
  ...style,
});

export const layout = (width: number, height: number, elements: LayoutElement[], margin = 0): Layout => ({
  id: "layout",
  width,
  height,
  margin,
  cornerRoundness: 0,
  bgColor: "#ffffffff",
  elements,
});

export const card: Card = { id: "card-1", categoryId: "cat", name: "Card", properties: [] };

/** Files by id; counts how often each is listed and loaded. */
export function memoryStore(files: { id: string; name: string; data: Bytes }[] = []) {
  const calls = { list: 0, load: 0 };
  const store: StoredFiles = {
    async listFiles() {
      calls.list++;
      return files.map((f): FileEntry => ({ fileId: f.id, fileName: f.name }));
    },
    async loadFile(_project, fileId) {
      calls.load++;
      return files.find((f) => f.id === fileId)?.data;
    },
  };
  return { store, calls };
}

/** PNG bytes of a w by h image painted by `paint`. */
export async function pngBytes(
  w: number,
  h: number,
  paint: (ctx: CanvasRenderingContext2D) => void,
): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no context");
  paint(ctx);
  const blob = await new Promise<Blob>((resolve, reject) =>
    canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("no blob"))), "image/png"),
  );
  return new Uint8Array(await blob.arrayBuffer());
}

/** A 2 by 2 image: red, green on top; blue, white below. */
export const quadrantPng = () =>
  pngBytes(2, 2, (ctx) => {
    for (const [x, y, color] of [
      [0, 0, "#ff0000"],
      [1, 0, "#00ff00"],
      [0, 1, "#0000ff"],
      [1, 1, "#ffffff"],
    ] as const) {
      ctx.fillStyle = color;
      ctx.fillRect(x, y, 1, 1);
    }
  });

export function pixel(canvas: HTMLCanvasElement, x: number, y: number): [number, number, number, number] {
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no context");
  const [r, g, b, a] = ctx.getImageData(x, y, 1, 1).data;
  return [r, g, b, a];
}
