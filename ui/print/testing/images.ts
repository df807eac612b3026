// Card and sheet images for the print tests, drawn on a real canvas.

export type Rgb = [number, number, number];

export function solidCard(width: number, height: number, color: Rgb): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = `rgb(${color.join(",")})`;
  context.fillRect(0, 0, width, height);
  return canvas.toDataURL("image/png");
}

export interface Pixels {
  width: number;
  height: number;
  at(x: number, y: number): Rgb;
}

export async function pixelsOf(dataUrl: string): Promise<Pixels> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d", { willReadFrequently: true })!;
  context.drawImage(image, 0, 0);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  return {
    width: canvas.width,
    height: canvas.height,
    at(x, y) {
      const i = (y * canvas.width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    },
  };
}

// Eight clearly different colours, then repeats.
export const PALETTE: Rgb[] = [
  [200, 30, 30],
  [30, 160, 30],
  [30, 30, 200],
  [200, 200, 30],
  [30, 200, 200],
  [200, 30, 200],
  [120, 60, 0],
  [0, 90, 120],
  [90, 0, 120],
  [60, 60, 60],
];
