// The typical card both render benchmarks draw: a title, rules text with
// markup and an inline symbol, a cost, a picture, a panel and a frame.
import type { Layout } from "../ui/storage/types";
import { border, colorBlock, imageBlock, layout, pngBytes, textBlock } from "../ui/render/testing/fixtures";

/**
 * A photo-like picture: gradients and noise, so PNG has real work; noise in
 * all three colours makes a file about as large as a photograph's.
 */
export const artwork = (width = 600, height = 450, channels = 1) =>
  pngBytes(width, height, (ctx) => {
    const gradient = ctx.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, "#884422");
    gradient.addColorStop(1, "#2266aa");
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, width, height);
    const noise = ctx.getImageData(0, 0, width, height);
    let seed = 7;
    for (let i = 0; i < noise.data.length; i += 4) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      noise.data[i] = (noise.data[i]! + (seed & 31)) & 255;
      for (let c = 1; c < channels; c++) noise.data[i + c] = (noise.data[i + c]! + ((seed >> (6 * c)) & 63)) & 255;
    }
    ctx.putImageData(noise, 0, 0);
  });

export const symbol = () =>
  pngBytes(64, 64, (ctx) => {
    ctx.fillStyle = "#cc0000";
    ctx.beginPath();
    ctx.arc(32, 32, 30, 0, Math.PI * 2);
    ctx.fill();
  });

const BODY =
  "{b}Flying.{b} When Fire Drake enters, deal 3 {$dmg} damage to any target. " +
  "{i}Burn{i} {h#ffff0080}2{n}{fs0.8}{#444444ff}Ancient flames remember every name they have ever eaten.";

export const font = { font: "DejaVu Sans", fontColor: "#111111ff" };

/** The card's layout; its picture is the stored file `artId`, its symbol "dmg". */
export function typicalLayout(artId: string): Layout {
  return layout(750, 1050, [
    textBlock("title", { x: 60, y: 40, width: 630, height: 70 }, "{b}Fire Drake", {
      ...font,
      fontSize: "48",
      justification: "top-center",
    }),
    textBlock("body", { x: 60, y: 640, width: 630, height: 300 }, BODY, { ...font, fontSize: "30" }),
    textBlock("cost", { x: 620, y: 960, width: 90, height: 60 }, "{bo3}{bo#000000ff}{#ffcc00ff}7", {
      ...font,
      fontSize: "44",
      justification: "bottom-right",
    }),
    imageBlock("art", { x: 50, y: 130, width: 650, height: 480 }, artId),
    border("frame", { x: 0, y: 0, width: 750, height: 1050 }, 24, "#3a2a1aff"),
    colorBlock("panel", { x: 40, y: 620, width: 670, height: 340 }, "#f4ecd8ff"),
  ]);
}
