// Sheets go from their canvas to a PNG without the web view's own encoder:
// the page reads the drawn pixels back, and workers, one per core the page
// has, deflate them as rows of RGB, each row led by its PNG filter. Those rows are at once
// the image data of an RGB PNG and what a PDF image with the PNG predictor
// reads, so the PDF writer takes the sheet's deflated data as it stands and
// nothing the page drew is ever decoded to be compressed again.
// Where the web view has no such workers, the canvas encodes as before.
import { pngFile } from "../render/pngFile";
import { canvasPixels, encodePng } from "../render/imageWorkers";

interface Reply {
  id: number;
  able?: boolean;
  data?: ArrayBuffer;
  error?: string;
}

// The worker's whole program, shipped as the text of this function: it may
// use nothing but the worker's own globals.
function workerMain(): void {
  const scope = self as unknown as {
    onmessage: ((event: MessageEvent) => void) | null;
    postMessage(message: unknown, transfer?: Transferable[]): void;
  };
  // Rows deflated at a time: a sheet never exists whole as RGB in the
  // worker's memory beside its RGBA.
  const STRIP_ROWS = 64;
  // What the page learns first: whether this worker can do the job at all.
  scope.postMessage({ id: -1, able: typeof CompressionStream === "function" });
  scope.onmessage = async (event: MessageEvent) => {
    const { id, pixels, width } = event.data as { id: number; pixels: ArrayBuffer; width: number };
    try {
      const rgba = new Uint8Array(pixels);
      const height = rgba.length / 4 / width;
      const stream = new CompressionStream("deflate");
      const compressed = new Response(stream.readable).arrayBuffer();
      const writer = stream.writable.getWriter();
      const rowBytes = 1 + width * 3;
      // One buffer for every strip: a written chunk is compressed before
      // the write settles. Every row is filtered "Up" (type 2), as the
      // difference from the row above it (zeros above the first): printed
      // pictures deflate much smaller so, for one subtraction a byte.
      const strip = new Uint8Array(STRIP_ROWS * rowBytes);
      for (let row = 0; row < STRIP_ROWS; row++) strip[row * rowBytes] = 2;
      const above = new Uint8Array(width * 3);
      // Anything transparent is seen against paper.
      const onWhite = (channel: number, alpha: number) =>
        alpha === 255 ? channel : Math.round((channel * alpha + 255 * (255 - alpha)) / 255);
      for (let top = 0, i = 0; top < height; top += STRIP_ROWS) {
        const rows = Math.min(STRIP_ROWS, height - top);
        const out = strip.subarray(0, rows * rowBytes);
        for (let row = 0; row < rows; row++) {
          let o = row * rowBytes + 1;
          for (let j = 0; j < above.length; i += 4, j += 3, o += 3) {
            const a = rgba[i + 3];
            const r = onWhite(rgba[i], a);
            const g = onWhite(rgba[i + 1], a);
            const b = onWhite(rgba[i + 2], a);
            out[o] = r - above[j];
            out[o + 1] = g - above[j + 1];
            out[o + 2] = b - above[j + 2];
            above[j] = r;
            above[j + 1] = g;
            above[j + 2] = b;
          }
        }
        await writer.write(out);
      }
      await writer.close();
      const data = await compressed;
      scope.postMessage({ id, data }, [data]);
    } catch (error) {
      scope.postMessage({ id, error: String(error) });
    }
  };
}

class DeflatePool {
  private readonly workers: { worker: Worker; busy: number }[] = [];
  private readonly pending = new Map<number, { resolve(data: ArrayBuffer): void; reject(error: Error): void }>();
  private nextId = 0;

  /** Whether the workers can deflate sheets; where they cannot, the canvas encodes itself. */
  readonly able: Promise<boolean>;

  constructor(readonly size: number) {
    const url = URL.createObjectURL(new Blob([`(${workerMain.toString()})()`], { type: "text/javascript" }));
    let answer!: (able: boolean) => void;
    this.able = new Promise((resolve) => (answer = resolve));
    for (let i = 0; i < size; i++) {
      const slot = { worker: new Worker(url), busy: 0 };
      slot.worker.onerror = () => answer(false);
      slot.worker.onmessage = (event: MessageEvent<Reply>) => {
        if (event.data.id === -1) {
          answer(event.data.able === true);
          return;
        }
        slot.busy--;
        const waiting = this.pending.get(event.data.id);
        if (!waiting) return;
        this.pending.delete(event.data.id);
        if (event.data.error !== undefined) waiting.reject(new Error(event.data.error));
        else waiting.resolve(event.data.data!);
      };
      this.workers.push(slot);
    }
  }

  deflate(pixels: ArrayBuffer, width: number): Promise<ArrayBuffer> {
    const slot = this.workers.reduce((a, b) => (b.busy < a.busy ? b : a));
    const id = this.nextId++;
    slot.busy++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      slot.worker.postMessage({ id, pixels, width }, [pixels]);
    });
  }
}

let pool: DeflatePool | null | undefined;

function deflatePool(): DeflatePool | null {
  if (pool !== undefined) return pool;
  try {
    pool =
      typeof Worker === "function" && typeof CompressionStream === "function"
        ? new DeflatePool(Math.max(1, globalThis.navigator?.hardwareConcurrency || 2))
        : null;
  } catch {
    pool = null;
  }
  return pool;
}

/** How many sheets can be encoded at once: one per worker (one where the canvas encodes itself). */
export function sheetEncoders(): number {
  return deflatePool()?.size ?? 1;
}

// Lets the canvas's pixels go now rather than when the element is collected.
function empty(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * The drawn sheet as an RGB PNG Blob. The canvas is taken: it is emptied as
 * soon as its pixels are copied, and the workers deflate the copy.
 */
export async function encodeSheet(canvas: HTMLCanvasElement): Promise<Blob> {
  const workers = deflatePool();
  const { width, height } = canvas;
  if (workers === null || width === 0 || height === 0 || !(await workers.able)) {
    try {
      return await encodePng(canvas);
    } finally {
      empty(canvas);
    }
  }
  let pixels: ArrayBuffer;
  try {
    pixels = await canvasPixels(canvas);
  } finally {
    empty(canvas);
  }
  return pngFile(width, height, "rgb", new Uint8Array(await workers.deflate(pixels, width)));
}
