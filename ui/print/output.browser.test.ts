// The writers against the real file service: sheets drawn in Chromium, files
// written through the harness, and checked on disk with poppler, qpdf and
// unzip.
import { unzipSync, unzlibSync } from "fflate";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { save } from "../native/dialog";
import { exists, readFile } from "../native/fs";
import { defaultTransport, setTransport } from "../native/invoke";
import { downloadCard, downloadCardsPdf, downloadImagesZip } from "./output";
import { pngAsPdfImage } from "./pngStream";
import { getPDFPageAsDataURL } from "./sheet";
import { imageBytes } from "./sheetImages";
import { startHost, toBase64, type Host } from "../native/testing/hostBridge";
import { PALETTE, pixelsOf, solidCard, type Rgb } from "./testing/images";

let host: Host;

beforeAll(async () => {
  host = await startHost();
  setTransport(host.transport);
});

afterAll(async () => {
  setTransport(defaultTransport());
  await host?.stop();
});

// A path the user picked in the save dialog, which is what lets the file
// service write there.
async function picked(name: string): Promise<string> {
  const path = `${host.documents}/${name}`;
  await host.transport.invoke("harness|dialog", { answers: [path] });
  expect(await save({ defaultPath: name })).toBe(path);
  return path;
}

async function sheets(count: number, dpi: number, pageSize: [number, number]): Promise<string[]> {
  // Cards of exactly the slot size, so they fill their slots.
  const cards = Array.from({ length: count }, (_, i) => solidCard(2.5 * dpi, 3.5 * dpi, PALETTE[i % PALETTE.length]));
  const out: string[] = [];
  for (let n = 0; ; n++) {
    const sheet = await getPDFPageAsDataURL(
      cards,
      [],
      false,
      n,
      dpi,
      pageSize,
      [2.5, 3.5],
      [0, 0],
      [0.125, 0.25, 0.25, 0.125],
      true,
      [0, ""],
    );
    if (!sheet) return out;
    out.push(sheet);
  }
}

async function bytesOf(dataUrl: string): Promise<Uint8Array> {
  return new Uint8Array(await (await fetch(dataUrl)).arrayBuffer());
}

function pageSizes(info: string): string[] {
  return [...info.matchAll(/^Page +\d+ size: +(.*)$/gm)].map((m) => m[1]);
}

function near(actual: Rgb, expected: Rgb): boolean {
  return actual.every((c, i) => Math.abs(c - expected[i]) <= 12);
}

describe("PDF of sheets", () => {
  it.each<[string, [number, number], number, string]>([
    ["letter portrait", [8.5, 11], 3, "612 x 792 pts (letter)"],
    ["letter landscape", [11, 8.5], 2, "792 x 612 pts (letter)"],
    ["square", [8, 8], 1, "576 x 576 pts"],
  ])("%s: one page per sheet, each exactly the page size", async (_name, pageSize, count, size) => {
    const pages = await sheets(count * 9 - 4, 30, pageSize);
    expect(pages).toHaveLength(count);
    const path = await picked(`sheets-${pageSize.join("x")}.pdf`);
    await downloadCardsPdf(pages, path, pageSize);

    expect((await host.tool("qpdf", "--check", path)).code).toBe(0);
    const info = await host.tool("pdfinfo", "-f", "1", "-l", "99", path);
    expect(info.stdout).toMatch(new RegExp(`^Pages: +${count}$`, "m"));
    expect(pageSizes(info.stdout)).toEqual(Array(count).fill(size));
  });

  it("covers each page with its sheet, slot corners where the geometry puts them", async () => {
    const pages = await sheets(10, 50, [8.5, 11]);
    const path = await picked("pixels.pdf");
    await downloadCardsPdf(pages, path, [8.5, 11]);
    await host.tool("pdftoppm", "-r", "50", "-png", path, `${host.documents}/page`);

    const first = await pixelsOf(
      "data:image/png;base64," + toBase64(await host.readFile(`${host.documents}/page-1.png`)),
    );
    expect([first.width, first.height]).toEqual([425, 550]);
    // At 50 dpi slot 0 spans x 28.125..153.125, y 6.25..181.25; slot 8 ends at 403.125, 531.25.
    expect(near(first.at(30, 8), PALETTE[0])).toBe(true);
    expect(near(first.at(151, 179), PALETTE[0])).toBe(true);
    expect(near(first.at(401, 529), PALETTE[8])).toBe(true);
    expect(near(first.at(26, 8), [255, 255, 255])).toBe(true);
    expect(near(first.at(405, 533), [255, 255, 255])).toBe(true);
    const second = await pixelsOf(
      "data:image/png;base64," + toBase64(await host.readFile(`${host.documents}/page-2.png`)),
    );
    expect(near(second.at(30, 8), PALETTE[9])).toBe(true);
    expect(near(second.at(160, 8), [255, 255, 255])).toBe(true);
  });

  it("puts each sheet's deflated rows into its page unchanged, and the page is the sheet pixel for pixel", async () => {
    const pages = await sheets(12, 40, [8.5, 11]);
    expect(pages).toHaveLength(2);
    const pngs = await Promise.all(pages.map(imageBytes));
    // 8-bit RGB: what a PDF image reads with the PNG predictor.
    for (const png of pngs) expect([png[24], png[25]]).toEqual([8, 2]);
    const path = await picked("streams.pdf");
    await downloadCardsPdf(pages, path, [8.5, 11]);
    expect((await host.tool("qpdf", "--check", path)).code).toBe(0);
    const latin1 = new TextDecoder("latin1");
    const pdf = latin1.decode(await host.readFile(path));
    for (const png of pngs) expect(pdf.includes(latin1.decode(pngAsPdfImage(png)!.data))).toBe(true);

    await host.tool("pdftoppm", "-r", "40", "-png", path, `${host.documents}/exact`);
    for (const [i, sheet] of pages.entries()) {
      const drawn = await pixelsOf(sheet);
      // The page image's own rows, inflated, are the sheet's pixels exactly.
      const rows = unzlibSync(pngAsPdfImage(pngs[i])!.data);
      const stride = 1 + drawn.width * 3;
      expect(rows.length).toBe(stride * drawn.height);
      // Each row is the difference from the row above (PNG filter "Up").
      let unequal = 0;
      const above = new Uint8Array(drawn.width * 3);
      for (let y = 0; y < drawn.height; y++) {
        expect(rows[y * stride]).toBe(2);
        for (let x = 0; x < drawn.width; x++) {
          const at = y * stride + 1 + x * 3;
          const value = [0, 1, 2].map((k) => (above[x * 3 + k] = (rows[at + k] + above[x * 3 + k]) & 255));
          if (drawn.at(x, y).some((c, k) => c !== value[k])) unequal++;
        }
      }
      expect(unequal).toBe(0);
      // As poppler shows the page: the sheet, but where poppler's sampling
      // meets a card's edge.
      const page = await pixelsOf(
        "data:image/png;base64," + toBase64(await host.readFile(`${host.documents}/exact-${i + 1}.png`)),
      );
      expect([page.width, page.height]).toEqual([drawn.width, drawn.height]);
      const edge = (x: number, y: number) =>
        [-1, 0, 1].some((dy) =>
          [-1, 0, 1].some((dx) => {
            const [nx, ny] = [
              Math.min(drawn.width - 1, Math.max(0, x + dx)),
              Math.min(drawn.height - 1, Math.max(0, y + dy)),
            ];
            return !near(drawn.at(nx, ny), drawn.at(x, y));
          }),
        );
      let differing = 0;
      for (let y = 0; y < page.height; y++)
        for (let x = 0; x < page.width; x++) if (!near(page.at(x, y), drawn.at(x, y)) && !edge(x, y)) differing++;
      expect(differing).toBe(0);
    }
  });

  it("takes sheets with transparency too, seen on white", async () => {
    // A canvas that keeps alpha encodes as RGBA; half of this one is transparent.
    const canvas = document.createElement("canvas");
    canvas.width = 85;
    canvas.height = 110;
    const context = canvas.getContext("2d")!;
    context.fillStyle = "rgb(30, 160, 30)";
    context.fillRect(0, 0, 85, 55);
    const path = await picked("alpha.pdf");
    await downloadCardsPdf([canvas.toDataURL("image/png")], path, [8.5, 11]);
    expect((await host.tool("qpdf", "--check", path)).code).toBe(0);
    await host.tool("pdftoppm", "-r", "10", "-png", path, `${host.documents}/alpha`);
    const pixels = await pixelsOf(
      "data:image/png;base64," + toBase64(await host.readFile(`${host.documents}/alpha-1.png`)),
    );
    expect(near(pixels.at(40, 20), [30, 160, 30])).toBe(true);
    expect(near(pixels.at(40, 90), [255, 255, 255])).toBe(true);
  });

  it("writes nothing without a path, and rejects with the file service's message", async () => {
    const pages = await sheets(1, 20, [8.5, 11]);
    await downloadCardsPdf(pages, null, [8.5, 11]);
    await expect(downloadCardsPdf(pages, "/etc/ombrelvistan-print.pdf", [8.5, 11])).rejects.toBe(
      "forbidden path: /etc/ombrelvistan-print.pdf",
    );
  });
});

describe("ZIP of images", () => {
  const red = solidCard(4, 4, [200, 30, 30]);
  const green = solidCard(5, 5, [30, 160, 30]);
  const blue = solidCard(6, 6, [30, 30, 200]);

  async function listing(path: string): Promise<{ method: string; size: number; name: string }[]> {
    const { stdout, code } = await host.tool("unzip", "-v", path);
    expect(code).toBe(0);
    return [...stdout.matchAll(/^ *(\d+) +(\w+) +\d+ +\S+ +\S+ +\S+ +[0-9a-f]{8} +(.+)$/gm)].map((m) => ({
      size: Number(m[1]),
      method: m[2],
      name: m[3],
    }));
  }

  it("stores the images in list order, with folder entries and the last bytes of a repeated name", async () => {
    const path = await picked("images.zip");
    await downloadImagesZip(
      [red, green, blue, blue],
      ["Deck[1].png", "art/backs/Goblin.png", "Orc.png", "Deck[1].png"],
      path,
    );
    const entries = await listing(path);
    expect(entries.map((e) => e.name)).toEqual([
      "Deck[1].png",
      "art/",
      "art/backs/",
      "art/backs/Goblin.png",
      "Orc.png",
    ]);
    expect(entries.every((e) => e.method === "Stored")).toBe(true);
    expect((await host.tool("unzip", "-tq", path)).code).toBe(0);

    // Bytes unchanged, the repeated name holding the last image.
    const files = unzipSync(await host.readFile(path));
    expect(files["Deck[1].png"]).toEqual(await bytesOf(blue));
    expect(files["art/backs/Goblin.png"]).toEqual(await bytesOf(green));
    expect(files["Orc.png"]).toEqual(await bytesOf(blue));
  });

  it.each<[string, string[], string[]]>([
    ["different lengths", [red, green], ["a.png"]],
    ["no images", [], []],
  ])("writes nothing for %s", async (_name, images, names) => {
    const path = await picked(`nothing-${names.length}.zip`);
    await downloadImagesZip(images, names, path);
    expect(await exists(path)).toBe(false);
  });

  it.each(["../x.png", "/abs.png", "\\abs.png", "a//b.png", "a/../../b.png", "a\\..\\b.png", "dir/"])(
    "refuses the entry name %j and writes nothing",
    async (name) => {
      const path = await picked("hostile.zip");
      await expect(downloadImagesZip([red, green], ["fine.png", name], path)).rejects.toThrow(/is not allowed/);
      expect(await exists(path)).toBe(false);
    },
  );
});

describe("single card image", () => {
  it("writes the PNG of the data URL byte for byte", async () => {
    const card = solidCard(25, 35, [120, 60, 0]);
    const path = await picked("card.png");
    await downloadCard(card, path);
    const written = await readFile(path);
    expect(written).toEqual(await bytesOf(card));
    await downloadCard(card, undefined);
  });
});
