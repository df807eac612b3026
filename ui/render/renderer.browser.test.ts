import { afterEach, describe, expect, it, vi } from "vitest";

import type { Card, Category, LayoutElement } from "../storage/types";
import { ImageLoadError } from "./canvas";
import { DecodedImageCache } from "./decodedImages";
import { EMPTY_IMAGE, createRenderer } from "./renderer";
import {
  border,
  card,
  colorBlock,
  imageBlock,
  layout,
  memoryStore,
  pixel,
  pngBytes,
  project,
  quadrantPng,
  textBlock,
} from "./testing/fixtures";

const WHITE = [255, 255, 255, 255];
const RED = [255, 0, 0, 255];
const BLUE = [0, 0, 255, 255];
const GREEN = [0, 255, 0, 255];

async function render(
  elements: LayoutElement[],
  options: {
    margin?: number;
    bleed?: boolean;
    files?: Parameters<typeof memoryStore>[0];
    of?: Card;
    category?: Category;
  } = {},
) {
  const { store } = memoryStore(options.files);
  const renderer = createRenderer(store);
  return renderer.generateImage(options.of ?? card, layout(400, 300, elements, options.margin), options.category, {
    bleedIncluded: options.bleed,
    project,
  });
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("geometry", () => {
  it("a layout without elements is a plain rectangle of its background", async () => {
    const canvas = await render([]);
    expect([canvas.width, canvas.height]).toEqual([400, 300]);
    expect(pixel(canvas, 0, 0)).toEqual(WHITE);
    expect(pixel(canvas, 399, 299)).toEqual(WHITE);
  });

  it("rotates by 90 degrees about the box centre", async () => {
    const canvas = await render([colorBlock("a", { x: 100, y: 50, width: 200, height: 100 }, "#ff0000ff", 90)]);
    // Centred at (200, 100), now 100 wide and 200 tall: x 150..250, y 0..200.
    expect(pixel(canvas, 152, 2)).toEqual(RED);
    expect(pixel(canvas, 247, 197)).toEqual(RED);
    expect(pixel(canvas, 147, 100)).toEqual(WHITE);
    expect(pixel(canvas, 253, 100)).toEqual(WHITE);
    expect(pixel(canvas, 200, 203)).toEqual(WHITE);
    expect(pixel(canvas, 110, 100)).toEqual(WHITE);
  });

  it("bleed enlarges the image and shifts every element by the margin", async () => {
    const block = colorBlock("a", { x: 0, y: 0, width: 10, height: 10 }, "#ff0000ff");
    const { store } = memoryStore();
    const renderer = createRenderer(store);
    const withBleed = await renderer.generateImage(card, layout(750, 1050, [block], 5), undefined, {
      bleedIncluded: true,
      project,
    });
    expect([withBleed.width, withBleed.height]).toEqual([760, 1060]);
    expect(pixel(withBleed, 2, 2)).toEqual(WHITE);
    expect(pixel(withBleed, 5, 5)).toEqual(RED);
    expect(pixel(withBleed, 14, 14)).toEqual(RED);
    expect(pixel(withBleed, 15, 15)).toEqual(WHITE);
    expect(pixel(withBleed, 759, 1059)).toEqual(WHITE);

    const noMargin = await renderer.generateImage(card, layout(750, 1050, [block], 0), undefined, {
      bleedIncluded: true,
      project,
    });
    expect([noMargin.width, noMargin.height]).toEqual([750, 1050]);
    const notAsked = await renderer.generateImage(card, layout(750, 1050, [block], 5), undefined, {
      bleedIncluded: false,
      project,
    });
    expect([notAsked.width, notAsked.height]).toEqual([750, 1050]);
    expect(pixel(notAsked, 0, 0)).toEqual(RED);
  });

  it("a fractional size loses its fraction", async () => {
    const { store } = memoryStore();
    const canvas = await createRenderer(store).generateImage(card, layout(100.7, 50.2, []), undefined, {
      bleedIncluded: false,
      project,
    });
    expect([canvas.width, canvas.height]).toEqual([100, 50]);
  });

  it("a 3 pixel border drawn with 5 pixels of bleed is 8 pixels wide, inside its box", async () => {
    const canvas = await render([border("b", { x: 20, y: 20, width: 100, height: 100 }, 3, "#0000ffff")], {
      margin: 5,
      bleed: true,
    });
    // The box sits at 25..125 after the bleed shift.
    for (const [x, y] of [
      [25, 75],
      [32, 75],
      [117, 75],
      [124, 75],
      [75, 25],
      [75, 32],
      [75, 117],
      [75, 124],
    ])
      expect(pixel(canvas, x, y), `${x},${y}`).toEqual(BLUE);
    for (const [x, y] of [
      [24, 75],
      [33, 75],
      [116, 75],
      [125, 75],
      [75, 33],
      [75, 116],
      [75, 75],
    ])
      expect(pixel(canvas, x, y), `${x},${y}`).toEqual(WHITE);
  });

  it("the first element lies on top", async () => {
    const canvas = await render([
      colorBlock("a", { x: 0, y: 0, width: 50, height: 50 }, "#ff0000ff"),
      colorBlock("b", { x: 25, y: 25, width: 50, height: 50 }, "#0000ffff"),
    ]);
    expect(pixel(canvas, 40, 40)).toEqual(RED);
    expect(pixel(canvas, 60, 60)).toEqual(BLUE);
  });

  it("refuses an element of a kind it does not know instead of drawing it as text", async () => {
    const sticker = { ...textBlock("s", { x: 0, y: 0, width: 10, height: 10 }, "hi"), type: "sticker" };
    await expect(render([sticker as unknown as LayoutElement])).rejects.toThrow("Unexpected kind: sticker");
  });

  it("never changes the layout it is given", async () => {
    const elements = [colorBlock("a", { x: 1, y: 2, width: 3, height: 4 }, "#ff0000ff", 45)];
    const given = layout(10, 10, elements);
    const before = structuredClone(given);
    const { store } = memoryStore();
    await createRenderer(store).generateImage(card, given, undefined, { bleedIncluded: true, project });
    expect(given).toEqual(before);
  });
});

describe("colours", () => {
  it("a refused colour fills with the background; a refused background fills black", async () => {
    const block = colorBlock("a", { x: 0, y: 0, width: 10, height: 10 }, "");
    const { store } = memoryStore();
    const renderer = createRenderer(store);
    const blue = await renderer.generateImage(card, { ...layout(20, 20, [block]), bgColor: "#0000ffff" }, undefined, {
      bleedIncluded: false,
      project,
    });
    expect(pixel(blue, 5, 5)).toEqual(BLUE);
    const bad = await renderer.generateImage(card, { ...layout(20, 20, [block]), bgColor: "nonsense" }, undefined, {
      bleedIncluded: false,
      project,
    });
    expect(pixel(bad, 5, 5)).toEqual([0, 0, 0, 255]);
  });

  it("without its background a render leaves the canvas clear, and a refused colour still takes the background's", async () => {
    const refused = colorBlock("a", { x: 0, y: 0, width: 10, height: 10 }, "");
    const red = colorBlock("b", { x: 10, y: 10, width: 10, height: 10 }, "#ff0000ff");
    const renderer = createRenderer(memoryStore().store);
    const clear = await renderer.generateImage(
      card,
      { ...layout(30, 30, [refused, red]), bgColor: "#0000ffff" },
      undefined,
      { project, background: false },
    );
    expect(pixel(clear, 5, 5)).toEqual(BLUE);
    expect(pixel(clear, 15, 15)).toEqual(RED);
    expect(pixel(clear, 25, 25)).toEqual([0, 0, 0, 0]);
  });

  it("drawn at a scale, on a canvas of its size times the scale rounded up", async () => {
    const red = colorBlock("b", { x: 100, y: 100, width: 100, height: 50 }, "#ff0000ff");
    const renderer = createRenderer(memoryStore().store);
    const half = await renderer.generateImage(card, layout(401, 301, [red]), undefined, { project, scale: 0.5 });
    expect([half.width, half.height]).toEqual([201, 151]);
    expect(pixel(half, 51, 51)).toEqual(RED);
    expect(pixel(half, 98, 73)).toEqual(RED);
    expect(pixel(half, 101, 76)).toEqual(WHITE);
    expect(pixel(half, 48, 48)).toEqual(WHITE);
  });

  it("a chosen option that was deleted fills a colour block with black; '-' draws nothing", async () => {
    const field = {
      ...colorBlock("a", { x: 0, y: 0, width: 10, height: 10 }, "x"),
      static: false as const,
      staticValue: undefined,
      fieldName: "Kind",
    };
    const category: Category = { id: "cat", name: "Cat", abstract: false, fields: [], choices: { Kind: {} } };
    const deleted = await render([field], {
      of: { ...card, properties: [{ name: "Kind", type: "choice", chosen: "gone" }] },
      category,
    });
    expect(pixel(deleted, 5, 5)).toEqual([0, 0, 0, 255]);
    const none = await render([field], {
      of: { ...card, properties: [{ name: "Kind", type: "choice", chosen: "-" }] },
      category,
    });
    expect(pixel(none, 5, 5)).toEqual(WHITE);
  });
});

describe("images", () => {
  it("stretches an image to its box without keeping its aspect ratio", async () => {
    const data = await quadrantPng();
    const canvas = await render([imageBlock("i", { x: 100, y: 100, width: 100, height: 60 }, "f1")], {
      files: [{ id: "f1", name: "q.png", data: [...data] }],
    });
    expect(pixel(canvas, 110, 110)).toEqual(RED);
    expect(pixel(canvas, 190, 110)).toEqual(GREEN);
    expect(pixel(canvas, 110, 150)).toEqual(BLUE);
    expect(pixel(canvas, 190, 150)).toEqual(WHITE);
    expect(pixel(canvas, 99, 130)).toEqual(WHITE);
    expect(pixel(canvas, 201, 130)).toEqual(WHITE);
  });

  it("draws SVG text", async () => {
    const svg =
      '<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#00ff00"/></svg>';
    const canvas = await render([imageBlock("i", { x: 0, y: 0, width: 40, height: 40 }, "s")], {
      files: [{ id: "s", name: "s.svg", data: new TextEncoder().encode(svg) }],
    });
    expect(pixel(canvas, 20, 20)).toEqual(GREEN);
  });

  it("an image whose file no longer exists draws nothing and the render succeeds", async () => {
    const canvas = await render([imageBlock("i", { x: 0, y: 0, width: 40, height: 40 }, "gone")]);
    expect(pixel(canvas, 20, 20)).toEqual(WHITE);
  });

  it.each([
    ["damaged PNG", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4, 5]],
    ["bytes of no image type", [1, 2, 3, 4, 5, 6, 7, 8]],
    ["broken SVG", [...new TextEncoder().encode("<svg><rect")]],
  ])("%s fails the render with 'failed to load image'", async (_, data) => {
    const error = await render([imageBlock("i", { x: 0, y: 0, width: 40, height: 40 }, "bad")], {
      files: [{ id: "bad", name: "bad.png", data }],
    }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ImageLoadError);
    expect(error).toMatchObject({ message: "failed to load image", value: data });
    expect((error as ImageLoadError).err).toBeDefined();
  });
});

describe("text", () => {
  const box = { x: 0, y: 0, width: 300, height: 100 };

  it("draws text in its colour, highlights words and places symbols at the line top", async () => {
    const dot = await pngBytes(1, 1, (ctx) => {
      ctx.fillStyle = "#00ff00";
      ctx.fillRect(0, 0, 1, 1);
    });
    const canvas = await render([textBlock("t", box, "{$dot} {h#ff0000ff}{#0000ffff}WWW", { fontSize: "20" })], {
      files: [{ id: "symbol-1", name: "dot", data: dot }],
    });
    expect(pixel(canvas, 10, 10)).toEqual(GREEN);
    // "WWW" starts after the symbol and one space; its highlight fills the line height.
    const row = [...Array(300).keys()].map((x) => pixel(canvas, x, 1));
    expect(row.filter(([r, g, b]) => r === 255 && g === 0 && b === 0).length).toBeGreaterThan(20);
    const body = [...Array(300).keys()].map((x) => pixel(canvas, x, 10));
    expect(body.some(([r, g, b]) => r === 0 && g === 0 && b === 255)).toBe(true);
  });

  it("a font that cannot be loaded falls back without an error", async () => {
    for (const font of ["No Such Font", "Font 12345 with a number"]) {
      const canvas = await render([textBlock("t", box, "Hello", { font, fontColor: "#000000ff" })]);
      const { data } = canvas.getContext("2d")!.getImageData(0, 0, 100, 30);
      const dark = data.filter((v, i) => i % 4 === 0 && v < 100).length;
      expect(dark, font).toBeGreaterThan(20);
    }
  });

  it.each([
    ["a{b}b{i}c", ", sans-serif"],
    // Only a text with emoji loads the large emoji font.
    ["a{b}b{i}c ❤️", ', sans-serif, "Noto Color Emoji"'],
  ])("loads every face %j uses before measuring", async (value, fallback) => {
    const load = vi.spyOn(document.fonts, "load");
    await render([textBlock("t", box, value, { font: "DejaVu Sans", fontSize: "20" })]);
    expect(load.mock.calls.map(([font]) => font).sort()).toEqual(
      ["20px DejaVu Sans", "bold 20px DejaVu Sans", "italic bold 20px DejaVu Sans"]
        .map((font) => `${font}${fallback}`)
        .sort(),
    );
    // The faces are chosen by the characters the text holds.
    for (const [, text] of load.mock.calls) expect(text).toContain(value);
  });

  it("outlines text in the outline colour", async () => {
    const canvas = await render([textBlock("t", box, "{bo6}{bo#ff0000ff}{#ffffffff}WWW", { fontSize: "40" })]);
    const reds = [...Array(100).keys()]
      .flatMap((x) => [10, 20, 30].map((y) => pixel(canvas, x, y)))
      .filter(([r, g, b]) => r > 200 && g < 60 && b < 60);
    expect(reds.length).toBeGreaterThan(5);
  });
});

describe("an image that would taint the canvas", () => {
  // Embedded web content makes the web view refuse to read the canvas back;
  // stored before images were checked, or brought in by an archive.
  const tainting = new TextEncoder().encode(
    '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><foreignObject width="10" height="10"><div xmlns="http://www.w3.org/1999/xhtml" style="background:red;width:10px;height:10px"></div></foreignObject></svg>',
  );

  it("is drawn as missing, for its own element only, in elements and in text", async () => {
    const { store } = memoryStore([
      { id: "web", name: "web", data: tainting },
      { id: "q", name: "q", data: await quadrantPng() },
    ]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const l = layout(40, 20, [
      imageBlock("bad", { x: 0, y: 0, width: 10, height: 10 }, "web"),
      textBlock("symbol", { x: 10, y: 0, width: 10, height: 10 }, "{$web}"),
      colorBlock("blue", { x: 20, y: 0, width: 10, height: 10 }, "#0000ffff"),
      imageBlock("good", { x: 30, y: 0, width: 10, height: 20 }, "q"),
    ]);
    const [url] = await createRenderer(store).generateCard(card, l, undefined, { bleedIncluded: false, project });
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = 40;
    canvas.height = 20;
    canvas.getContext("2d")!.drawImage(image, 0, 0);
    expect(pixel(canvas, 5, 5)).toEqual(WHITE);
    expect(pixel(canvas, 15, 5)).toEqual(WHITE);
    expect(pixel(canvas, 25, 5)).toEqual(BLUE);
    expect(pixel(canvas, 31, 1)).not.toEqual(WHITE);
    expect(warn).toHaveBeenCalled();
  });
});

describe("generateCard", () => {
  it("lists the files once and returns the same PNG data URL twice", async () => {
    const data = await quadrantPng();
    const { store, calls } = memoryStore([{ id: "f1", name: "q.png", data }]);
    const l = layout(
      30,
      20,
      [
        imageBlock("i", { x: 0, y: 0, width: 30, height: 20 }, "f1"),
        textBlock("t", { x: 0, y: 0, width: 30, height: 20 }, "x"),
      ],
      5,
    );
    const [front, back] = await createRenderer(store).generateCard(card, l, undefined, {
      bleedIncluded: true,
      project,
      signal: new AbortController().signal,
    });
    expect(front).toMatch(/^data:image\/png;base64,/);
    expect(back).toBe(front);
    expect(calls.list).toBe(1);
    const image = new Image();
    image.src = front;
    await image.decode();
    expect([image.naturalWidth, image.naturalHeight]).toEqual([40, 30]);
  });

  it("a render never shows what an earlier render of the same size drew", async () => {
    const { store } = memoryStore();
    const renderer = createRenderer(store);
    const decode = async (url: string) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      canvas.getContext("2d")!.drawImage(image, 0, 0);
      return canvas;
    };
    await renderer.generateCard(
      card,
      {
        ...layout(20, 20, [colorBlock("a", { x: 0, y: 0, width: 20, height: 20 }, "#ff0000ff", 30)]),
        bgColor: "#00ff00ff",
      },
      undefined,
      { bleedIncluded: false, project },
    );
    const [clear] = await renderer.generateCard(card, { ...layout(20, 20, []), bgColor: "#00000000" }, undefined, {
      bleedIncluded: false,
      project,
    });
    expect(pixel(await decode(clear), 10, 10)).toEqual([0, 0, 0, 0]);
    const [refused] = await renderer.generateCard(card, { ...layout(20, 20, []), bgColor: "nonsense" }, undefined, {
      bleedIncluded: false,
      project,
    });
    expect(pixel(await decode(refused), 10, 10)).toEqual([0, 0, 0, 255]);
  });

  it.each<[string, number, number, number, boolean]>([
    ["no width", 0, 300, 5, false],
    ["no height", 400, 0, 5, false],
    ["a negative width", -20, 300, 5, true],
    ["a width that is not a number", Number.NaN, 300, 0, false],
    ["an endless height", 400, Number.POSITIVE_INFINITY, 0, false],
    ["a negative size that bleed does not make up", -12, 300, 5, true],
  ])(
    "a layout of %s renders as the empty image, without drawing or failing",
    async (_, width, height, margin, bleed) => {
      const { store, calls } = memoryStore();
      const l = {
        ...layout(width, height, [
          imageBlock("i", { x: 0, y: 0, width: 10, height: 10 }, "missing"),
          textBlock("t", { x: 0, y: 0, width: 10, height: 10 }, "x"),
        ]),
        margin,
      };
      expect(await createRenderer(store).generateCard(card, l, undefined, { bleedIncluded: bleed, project })).toEqual([
        EMPTY_IMAGE,
        EMPTY_IMAGE,
      ]);
      expect(calls.load).toBe(0);
    },
  );

  it("a controller aborted before the first render ends gives ('aborted', 'aborted')", async () => {
    const { store } = memoryStore();
    const controller = new AbortController();
    const pending = createRenderer(store).generateCard(
      card,
      layout(10, 10, [colorBlock("a", { x: 0, y: 0, width: 5, height: 5 }, "red")]),
      undefined,
      { bleedIncluded: false, project, signal: controller.signal },
    );
    controller.abort();
    expect(await pending).toEqual(["aborted", "aborted"]);
  });

  it("stops drawing after the element during which it was aborted", async () => {
    const controller = new AbortController();
    const { store } = memoryStore();
    const slow = { ...store, loadFile: async () => (controller.abort(), undefined) };
    const canvas = await createRenderer(slow).generateImage(
      card,
      layout(20, 20, [
        colorBlock("top", { x: 0, y: 0, width: 20, height: 20 }, "#ff0000ff"),
        imageBlock("i", { x: 0, y: 0, width: 5, height: 5 }, "f"),
      ]),
      undefined,
      { bleedIncluded: false, project, signal: controller.signal },
    );
    expect(pixel(canvas, 10, 10)).toEqual(WHITE);
  });

  it("lets the page's events run between elements once a slice is used up, and stops there when superseded", async () => {
    const controller = new AbortController();
    const { store } = memoryStore();
    // Every element seems to take 20 ms.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 20));
    // A drag step waiting behind the render supersedes it.
    const events = new MessageChannel();
    events.port1.onmessage = () => controller.abort();
    events.port2.postMessage(undefined);
    const canvas = await createRenderer(store).generateImage(
      card,
      layout(20, 20, [
        colorBlock("top", { x: 0, y: 0, width: 20, height: 20 }, "#ff0000ff"),
        colorBlock("under", { x: 0, y: 0, width: 20, height: 20 }, "#0000ffff"),
      ]),
      undefined,
      { bleedIncluded: false, project, signal: controller.signal },
    );
    events.port1.close();
    expect(pixel(canvas, 10, 10)).toEqual(BLUE);
  });

  it("fails with 'Unable to get canvas context' when the canvas has no 2D context", async () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const { store } = memoryStore();
    await expect(
      createRenderer(store).generateCard(card, layout(10, 10, []), undefined, { bleedIncluded: false, project }),
    ).rejects.toThrow("Unable to get canvas context");
  });

  it("fails when the file list cannot be read", async () => {
    const { store } = memoryStore();
    const broken = { ...store, listFiles: () => Promise.reject(new Error("Error listing files")) };
    await expect(
      createRenderer(broken).generateCard(card, layout(10, 10, []), undefined, { bleedIncluded: false, project }),
    ).rejects.toThrow("Error listing files");
  });
});

describe("shared decoded images and shown-size renders", () => {
  const shared = async () => {
    const data = await quadrantPng();
    const memory = memoryStore([{ id: "f1", name: "q.png", data }]);
    const images = new DecodedImageCache(64 * 2 ** 20);
    return { ...memory, images, renderer: createRenderer(memory.store, { images }) };
  };
  const twice = layout(400, 300, [
    imageBlock("a", { x: 0, y: 0, width: 100, height: 60 }, "f1"),
    imageBlock("b", { x: 200, y: 100, width: 100, height: 60 }, "f1"),
  ]);

  it("reads and decodes a stored image once for every element and render of the project", async () => {
    const { renderer, calls, images } = await shared();
    const canvases = await Promise.all(
      [1, 2, 3].map(() => renderer.generateImage(card, twice, undefined, { bleedIncluded: false, project })),
    );
    await renderer.generateCard(card, twice, undefined, { bleedIncluded: false, project });
    expect(calls.load).toBe(1);
    expect(images.heldBytes).toBeGreaterThan(0);
    for (const canvas of canvases) {
      expect(pixel(canvas, 10, 10)).toEqual(RED);
      expect(pixel(canvas, 290, 150)).toEqual(WHITE);
      expect(pixel(canvas, 210, 110)).toEqual(RED);
    }
    // Another open project never draws this one's decoded file.
    await renderer.generateImage(card, twice, undefined, { bleedIncluded: false, project: { ...project } });
    expect(calls.load).toBe(2);
  });

  it("still fails a render on bytes that do not decode", async () => {
    const images = new DecodedImageCache(2 ** 20);
    const { store } = memoryStore([
      { id: "bad", name: "bad.png", data: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3] },
    ]);
    const error = await createRenderer(store, { images })
      .generateImage(card, layout(40, 40, [imageBlock("i", { x: 0, y: 0, width: 40, height: 40 }, "bad")]), undefined, {
        bleedIncluded: false,
        project,
      })
      .catch((e: unknown) => e);
    expect(error).toMatchObject({ message: "failed to load image" });
  });

  it("reads the next stored images while two decode, and holds the bytes of at most three", async () => {
    const data = await quadrantPng();
    const ids = ["f1", "f2", "f3", "f4"];
    const asked: string[] = [];
    const answers = new Map<string, () => void>();
    const store = {
      listFiles: async () => ids.map((id) => ({ fileId: id, fileName: `${id}.png` })),
      loadFile: (_project: unknown, fileId: string) => {
        asked.push(fileId);
        return new Promise<Uint8Array>((resolve) => answers.set(fileId, () => resolve(data)));
      },
    };
    const images = new DecodedImageCache(64 * 2 ** 20);
    const four = layout(
      530,
      300,
      ids.map((id, i) => imageBlock(id, { x: i * 130, y: 0, width: 100, height: 60 }, id)),
    );
    const rendered = createRenderer(store, { images }).generateImage(card, four, undefined, {
      bleedIncluded: false,
      project,
    });
    const settle = () => new Promise((resolve) => setTimeout(resolve, 50));
    await settle();
    // Reads are under way before the first file has come: the decodes will not wait on them.
    expect(asked).toEqual(["f1", "f2", "f3"]);
    answers.get("f1")!();
    await settle();
    // The fourth read waited for a place: the first file's load, read and decoded, gave up its own.
    expect(asked).toEqual(["f1", "f2", "f3", "f4"]);
    for (const id of ["f2", "f3", "f4"]) answers.get(id)!();
    const canvas = await rendered;
    for (const x of [10, 140, 270, 400]) expect(pixel(canvas, x, 10)).toEqual(RED);
  });

  it("renders at the shown size, and encodes nothing once aborted", async () => {
    const { renderer } = await shared();
    const blob = await renderer.renderBlob(card, twice, undefined, { project, scale: 0.5 });
    const bitmap = await createImageBitmap(blob!);
    expect([bitmap.width, bitmap.height]).toEqual([200, 150]);
    const canvas = document.createElement("canvas");
    canvas.width = 200;
    canvas.height = 150;
    canvas.getContext("2d")!.drawImage(bitmap, 0, 0);
    expect(pixel(canvas, 5, 5)).toEqual(RED);
    expect(pixel(canvas, 105, 55)).toEqual(RED);
    expect(pixel(canvas, 145, 75)).toEqual(WHITE);
    const controller = new AbortController();
    controller.abort();
    expect(
      await renderer.renderBlob(card, twice, undefined, { project, scale: 0.5, signal: controller.signal }),
    ).toBeUndefined();
  });
});
