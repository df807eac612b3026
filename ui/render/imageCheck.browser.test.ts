// The picked-image check with the browser's own decoder and canvas.
import { describe, expect, it } from "vitest";

import { dataUrlBytes } from "../print/dataUrl";
import { decodeImage, imageTaints } from "./canvas";
import { DecodedImageCache } from "./decodedImages";
import { NOT_AN_IMAGE, pickedImageProblem } from "./imageCheck";
import { adoptPickedPicture, createRenderer, forgetDecodedFile } from "./renderer";
import { card, imageBlock, layout, memoryStore, pixel, project } from "./testing/fixtures";
import cutShortUrl from "./testing/cut-short.jpg?url";
import wholeUrl from "./testing/whole.jpg?url";

const PNG_URL =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
const png = dataUrlBytes(PNG_URL);
const text = (s: string) => new TextEncoder().encode(s);
const svg = (inner: string, attributes = "") =>
  text(
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="4" height="4"${attributes}>${inner}</svg>`,
  );

describe("picked images", () => {
  it.each([
    ["a PNG", png],
    ["a PNG as a byte list", Array.from(png)],
    ["an SVG", svg('<rect width="4" height="4"/>')],
    [
      "an SVG with a gradient used by fragment",
      svg('<defs><linearGradient id="g"/></defs><rect fill="url(#g)" width="4" height="4"/>'),
    ],
    [
      "an SVG using its own symbol",
      svg('<symbol id="s"><rect width="1" height="1"/></symbol><use href="#s"/><use xlink:href="#s"/>'),
    ],
    ["an SVG with an embedded PNG", svg(`<image width="4" height="4" href="${PNG_URL}"/>`)],
    [
      "an SVG drawn by Inkscape",
      svg(
        '<sodipodi:namedview xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"/><rect width="4" height="4"/>',
      ),
    ],
  ])("%s is taken", async (_what, bytes) => {
    expect(await pickedImageProblem(bytes)).toBeUndefined();
  });

  it.each([
    ["text", text("not an image")],
    ["a PNG signature and nothing after it", png.slice(0, 12)],
    ["a PNG with its data cut off", png.slice(0, 40)],
    ["a broken SVG", text("<svg><rect")],
    ["no bytes", new Uint8Array(0)],
  ])("%s is not an image", async (_what, bytes) => {
    expect(await pickedImageProblem(bytes)).toBe(NOT_AN_IMAGE);
  });

  it.each([
    [
      "embedded web content",
      svg('<foreignObject width="4" height="4"><div xmlns="http://www.w3.org/1999/xhtml">hi</div></foreignObject>'),
      "embedded web content (foreignObject)",
    ],
    [
      "embedded web content in other letter case",
      svg('<FOREIGNOBJECT width="4" height="4"/>'),
      "embedded web content (foreignObject)",
    ],
    [
      "a bare XHTML element",
      svg('<h:p xmlns:h="http://www.w3.org/1999/xhtml">hi</h:p>'),
      "embedded web content (foreignObject)",
    ],
    ["a script", svg("<script>alert(1)</script>"), "a script"],
    [
      "a script in its own namespace prefix",
      svg('<s:script xmlns:s="http://www.w3.org/2000/svg">alert(1)</s:script>'),
      "a script",
    ],
    [
      "an event handler on the root",
      svg('<rect width="4" height="4"/>', ' onload="alert(1)"'),
      "an event handler (onload)",
    ],
    [
      "an event handler in capitals",
      svg('<rect width="4" height="4" ONCLICK="alert(1)"/>'),
      "an event handler (ONCLICK)",
    ],
    [
      "a link to another file",
      svg('<image width="4" height="4" href="file:///etc/passwd"/>'),
      "a reference to another file (file:///etc/passwd)",
    ],
    [
      "an old-style link to the web",
      svg('<use xlink:href="https://example.org/x.svg#a"/>'),
      "a reference to another file (https://example.org/x.svg#a)",
    ],
    [
      "a javascript link",
      svg('<a href="javascript:alert(1)"><rect width="4" height="4"/></a>'),
      "a reference to another file (javascript:alert(1))",
    ],
    [
      "an embedded SVG image",
      svg('<image href="data:image/svg+xml;base64,PHN2Zy8+"/>'),
      "a reference to another file (data:image/svg+xml;base64,PHN2Zy8+)",
    ],
    [
      "a fill from another file",
      svg('<rect width="4" height="4" fill="url(other.svg#g)"/>'),
      "a reference to another file (url(other.svg#g))",
    ],
    [
      "a style attribute reaching out",
      svg('<rect width="4" height="4" style="fill: url(&quot;https://example.org/p.png&quot;)"/>'),
      'a reference to another file (url("https://example.org/p.png"))',
    ],
    ["a style sheet import", svg("<style>@import url(#a);</style>"), "a style sheet import"],
    [
      "a style sheet reaching out",
      svg("<style>rect { fill: url(https://example.org/p.png) }</style>"),
      "a reference to another file (url(https://example.org/p.png))",
    ],
    [
      "an animated reference",
      svg('<a href="#a"><set attributeName="href" to="javascript:alert(1)"/></a>'),
      "an animated reference",
    ],
    [
      "entity declarations",
      text('<!DOCTYPE svg [<!ENTITY e "x">]><svg xmlns="http://www.w3.org/2000/svg">&e;</svg>'),
      "entity declarations",
    ],
  ])("an SVG holding %s is refused, naming it", async (_what, bytes, hazard) => {
    expect(await pickedImageProblem(bytes)).toBe(`The chosen SVG image holds ${hazard}, which a card cannot show.`);
  });

  it("tells tainting images apart without tainting anything else", async () => {
    const plain = await decodeImage(svg('<rect width="4" height="4"/>'));
    expect(imageTaints(plain)).toBe(false);
    const raster = await decodeImage(png);
    expect(imageTaints(raster)).toBe(false);
    raster.close();
    // Embedded web content taints; the probe it tainted is replaced, so a clean image still reads as clean.
    const web = await decodeImage(
      svg('<foreignObject width="4" height="4"><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject>'),
    );
    expect(imageTaints(web)).toBe(true);
    expect(imageTaints(plain)).toBe(false);
  });
});

// A photo whose file was cut off halfway through its pixels: every web view
// shows some part of it or none, and a card must either draw what the check
// took or the check must refuse it.
describe("a JPEG cut short", () => {
  const bytesOf = async (url: string) => new Uint8Array(await (await fetch(url)).arrayBuffer());

  it("is refused as undecodable bytes, while the whole file is taken and draws opaque", async () => {
    expect(await pickedImageProblem(await bytesOf(cutShortUrl))).toBe(NOT_AN_IMAGE);
    const whole = await bytesOf(wholeUrl);
    expect(await pickedImageProblem(whole)).toBeUndefined();
    const image = await decodeImage(whole, { maxSide: 4096, box: { width: 32, height: 24 } }, true);
    try {
      const canvas = document.createElement("canvas");
      canvas.width = 64;
      canvas.height = 48;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.drawImage(image.source, 0, 0, 64, 48);
      const alpha = ctx.getImageData(0, 0, 64, 48).data.filter((_, i) => i % 4 === 3);
      expect(alpha.every((a) => a === 255)).toBe(true);
    } finally {
      image.close();
    }
  });
});

// A photo as big as a camera's: its check decodes it in a worker, which keeps
// that decode for the renders that follow, and those get each picture's own
// pixels at the size they ask for.
describe("a photo's check", () => {
  const photo = async (left: string, right: string, width = 1600, height = 1200) => {
    const canvas = new OffscreenCanvas(width, height);
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = left;
    ctx.fillRect(0, 0, width / 2, height);
    ctx.fillStyle = right;
    ctx.fillRect(width / 2, 0, width / 2, height);
    return new Uint8Array(await (await canvas.convertToBlob({ type: "image/jpeg", quality: 0.9 })).arrayBuffer());
  };
  const drawn = async (bytes: Uint8Array) => {
    const image = await decodeImage(bytes, { maxSide: 4096, box: { width: 40, height: 30 } }, true);
    try {
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.drawImage(image.source, 0, 0);
      const at = (x: number) => Array.from(ctx.getImageData(x, 15, 1, 1).data.slice(0, 3));
      return { width: image.width, height: image.height, left: at(5), right: at(35) };
    } finally {
      image.close();
    }
  };
  const near = (rgb: number[], want: number[]) => rgb.every((v, i) => Math.abs(v - want[i]) < 40);

  it("decodes nothing on the page's thread, and a render then draws each picture as it is", async () => {
    const redBlue = await photo("#ff0000", "#0000ff");
    const green = await photo("#00ff00", "#00ff00");
    const pageDecode = globalThis.createImageBitmap;
    const pageCalls: unknown[] = [];
    globalThis.createImageBitmap = ((...args: Parameters<typeof createImageBitmap>) => {
      pageCalls.push(args);
      return pageDecode(...args);
    }) as typeof createImageBitmap;
    try {
      expect(await pickedImageProblem(redBlue)).toBeUndefined();
    } finally {
      globalThis.createImageBitmap = pageDecode;
    }
    expect(pageCalls).toEqual([]);
    for (const [bytes, left, right] of [
      [redBlue, [255, 0, 0], [0, 0, 255]],
      [green, [0, 255, 0], [0, 255, 0]],
      [redBlue, [255, 0, 0], [0, 0, 255]],
    ] as const) {
      const seen = await drawn(bytes);
      expect([seen.width, seen.height]).toEqual([40, 30]);
      expect(near(seen.left, [...left]) && near(seen.right, [...right])).toBe(true);
    }
  });

  it("hands the tiles of the card a picture was picked for its checked decode, without reading the stored file back", async () => {
    const redBlue = await photo("#ff0000", "#0000ff");
    const green = await photo("#00ff00", "#00ff00");
    const files = [{ id: "picked", name: "picked.jpg", data: redBlue as Uint8Array }];
    const { store, calls } = memoryStore(files);
    const images = new DecodedImageCache(64 * 2 ** 20);
    const renderer = createRenderer(store, { images });
    const tile = layout(80, 60, [imageBlock("i", { x: 0, y: 0, width: 80, height: 60 }, "picked")]);
    const colours = async () => {
      const canvas = await renderer.generateImage(card, tile, undefined, { project, files: [] });
      return [pixel(canvas, 10, 30).slice(0, 3), pixel(canvas, 70, 30).slice(0, 3)];
    };

    expect(await pickedImageProblem(redBlue)).toBeUndefined();
    // Another array of the same bytes is not the one checked: only the checked one is taken.
    adoptPickedPicture(project, "picked", redBlue.slice());
    expect(near((await colours())[0], [255, 0, 0])).toBe(true);
    expect(calls.load).toBe(1);

    images.clear();
    expect(await pickedImageProblem(redBlue)).toBeUndefined();
    adoptPickedPicture(project, "picked", redBlue);
    calls.load = 0;
    const [left, right] = await colours();
    expect(near(left, [255, 0, 0]) && near(right, [0, 0, 255])).toBe(true);
    expect(calls.load).toBe(0);

    // Written anew, the file is read and drawn as it is now stored.
    files[0].data = green;
    forgetDecodedFile(images, "picked");
    const [after] = await colours();
    expect(near(after, [0, 255, 0])).toBe(true);
    expect(calls.load).toBe(1);
  });

  it("draws a picture wider than a card ever needs at every size it is asked for", async () => {
    const wide = await photo("#ff0000", "#0000ff", 5000, 1000);
    expect(await pickedImageProblem(wide)).toBeUndefined();
    expect(await drawn(wide)).toMatchObject({ width: 40, height: 30 });
    const whole = await decodeImage(wide, { maxSide: Infinity }, true);
    try {
      expect([whole.width, whole.height]).toEqual([5000, 1000]);
    } finally {
      whole.close();
    }
  });
});
