// Colours as the browser draws them, for tests that measure contrast in a real browser.

/** sRGB bytes and an alpha of 0 to 1. */
export type Rgba = [number, number, number, number];

let ctx: CanvasRenderingContext2D | undefined;

/**
 * Any colour syntax the browser reports (rgb, oklch, color()) as sRGB:
 * painting one pixel turns any of them into bytes.
 */
export function srgb(colour: string): Rgba {
  if (!ctx) {
    const canvas = document.createElement("canvas");
    canvas.width = 1;
    canvas.height = 1;
    ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  }
  ctx.clearRect(0, 0, 1, 1);
  ctx.fillStyle = "#000";
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, 1, 1);
  const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
  return [r!, g!, b!, a! / 255];
}

/** `top` drawn over `under` at `alpha` times its own alpha. */
export const over = (top: Rgba, under: Rgba, alpha = 1): Rgba => {
  const a = top[3] * alpha;
  return [0, 1, 2].map((i) => top[i]! * a + under[i]! * (1 - a)).concat(1) as Rgba;
};

function luminance([r, g, b]: Rgba) {
  const lin = (c: number) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

/** The contrast ratio of two opaque colours, 1 to 21. */
export function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}
