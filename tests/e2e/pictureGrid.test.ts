// The card viewer of a project whose cards show large pictures, scrolled by
// the mouse wheel as a person scrolls it: every tile that comes into view
// shows its card, in the page and in the window's own pixels. Here the web
// view, after a while of decoding such pictures, turns every bitmap made of
// a canvas transparent, and tiles encoded from such bitmaps came out empty
// (reported as loaded, drawn as nothing), and stayed so in the image cache;
// print sheets read back so came out as blank paper.
import { spawnSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, sleep, startApp, waitFor, type AppSession } from "./support/app";
import { pageOf } from "./support/page";
import { generateProjects, LARGE_IMAGES } from "./support/projects";

const NAME = "large pictures";
let app: AppSession;

beforeAll(async () => {
  const home = makeHome();
  await generateProjects(home.appData, [{ name: NAME, images: LARGE_IMAGES }]);
  app = await startApp({ home });
}, 180_000);

afterAll(async () => {
  await app?.stop();
});

function xdotool(...args: string[]): void {
  const out = spawnSync("xdotool", args, { encoding: "utf8", timeout: 20_000 });
  if (out.status !== 0) throw new Error(`xdotool ${args.join(" ")} failed: ${out.stderr}`);
}

interface Tile {
  left: number;
  top: number;
  width: number;
  height: number;
  /** Percent of the shown image's pixels that are not transparent; -1 while it has none. */
  opaque: number;
}

// A page script's function: the RGBA pixels an image element shows.
const PIXELS_OF = `const pixelsOf = (image) => {
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  canvas.width = 0;
  return pixels;
};`;

// The tiles in the grid's visible part, each with how much of its image is drawn.
const tilesInView = () =>
  app.run<Tile[]>(
    `${PIXELS_OF}
     const viewport = document.querySelector('[data-slot="card-tile"]')?.closest('[data-slot="scroll-area-viewport"]');
     if (!viewport) { done([]); return; }
     const box = viewport.getBoundingClientRect();
     const found = [];
     for (const tile of viewport.querySelectorAll('[data-slot="card-tile"]')) {
       const r = tile.getBoundingClientRect();
       if (!(r.top >= box.top && r.bottom <= box.bottom && r.height > 0)) continue;
       const image = tile.querySelector('[data-slot="card-display-image"]');
       let opaque = -1;
       if (image && image.complete && image.naturalWidth > 0) {
         const pixels = pixelsOf(image);
         let drawn = 0;
         for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn++;
         opaque = Math.round((100 * drawn) / (pixels.length / 4));
       }
       const shown = image?.getBoundingClientRect() ?? r;
       found.push({ left: shown.left, top: shown.top, width: shown.width, height: shown.height, opaque });
     }
     done(found);`,
  );

// Every tile wholly in view has its image: minutes for a screenful of large
// pictures on a machine whose cores are all busy.
const allLoaded = () =>
  waitFor(async () => {
    const tiles = await tilesInView();
    return tiles.length > 0 && tiles.every((tile) => tile.opaque >= 0) ? tiles : undefined;
  }, 240_000);

// How much the window's picture varies inside a tile's image: a card drawn
// there varies, the grid's background behind an empty tile does not.
function spread(picture: string, tile: Tile, scale: number): number {
  const crop = `${Math.floor(tile.width * scale)}x${Math.floor(tile.height * scale)}+${Math.ceil(tile.left * scale)}+${Math.ceil(tile.top * scale)}`;
  const out = spawnSync(
    "convert",
    [picture, "-crop", crop, "+repage", "-format", "%[fx:standard_deviation]", "info:"],
    {
      encoding: "utf8",
    },
  );
  if (out.status !== 0) throw new Error(`convert failed: ${out.stderr}`);
  return Number(out.stdout.trim());
}

describe("a grid of large pictures scrolled by the wheel", () => {
  it("shows every card in view, before and after the scroll, in the page and in the window", async () => {
    await app.run(`location.hash = "#/OpenProject"; done()`);
    await waitFor(
      async () =>
        (await app.run<boolean>(
          `const b = [...document.querySelectorAll('button, a')].find((e) => e.textContent.trim() === args[0]);
           if (b) b.click(); done(!!b);`,
          NAME,
        )) || undefined,
      60_000,
    );
    await waitFor(
      async () => ((await app.run<string>("done(location.hash)")) === "#/CategoryViewer" ? true : undefined),
      60_000,
    );
    await app.run(`location.hash = "#/CardViewer"; done()`);
    const first = await allLoaded();
    expect(first.filter((tile) => tile.opaque < 50)).toEqual([]);

    // Twelve notches of the wheel over the grid, a person's pace apart.
    const centre = first[Math.floor(first.length / 2)];
    xdotool(
      "mousemove",
      "--window",
      app.windowId(),
      String(Math.round(centre.left + centre.width / 2)),
      String(Math.round(centre.top + centre.height / 2)),
    );
    for (let notch = 0; notch < 12; notch++) {
      xdotool("click", "5");
      await sleep(150);
    }
    await waitFor(
      async () =>
        (await app.run<number>(
          `done(document.querySelector('[data-slot="card-tile"]').closest('[data-slot="scroll-area-viewport"]').scrollTop)`,
        )) >
        first[0].height * 2
          ? true
          : undefined,
      30_000,
    );
    const after = await allLoaded();
    expect(after.filter((tile) => tile.opaque < 50)).toEqual([]);

    // The window shows them too, once it has painted the last of them: on a
    // busy machine a tile can be loaded a frame or more before it is painted.
    const scale = await app.run<number>("done(devicePixelRatio || 1)");
    await pageOf(app).settle(300);
    let flat: Tile[] = [];
    await waitFor(async () => {
      const picture = await app.screenshot("picture-grid-after-scroll");
      flat = after.filter((tile) => spread(picture, tile, scale) < 0.02);
      return flat.length === 0 ? true : undefined;
    }, 30_000).catch(() => undefined);
    expect(flat).toEqual([]);
  }, 600_000);

  it("previews the cards on the first print sheet, not blank paper", async () => {
    await app.run(`location.hash = "#/printpage"; done()`);
    await waitFor(
      async () =>
        (await app.run<boolean>(
          `const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === "Add All" && !e.disabled);
           if (b) b.click(); done(!!b);`,
        )) || undefined,
      60_000,
    );
    await app.run(
      `[...document.querySelectorAll('button')].find((e) => e.textContent.trim() === "Print Preview").click(); done()`,
    );
    // Percent of the sheet's pixels that are not white paper; a rebuild still
    // under way can swap the sheet while it is read, so it is read until it holds cards.
    const inked = await waitFor(async () => {
      const read = await app.run<number | null>(
        `${PIXELS_OF}
         const image = document.querySelector('img[alt="Sheet 1"]');
         if (!image) { done(null); return; }
         await image.decode().catch(() => {});
         if (!image.complete || image.naturalWidth === 0) { done(null); return; }
         const pixels = pixelsOf(image);
         let inked = 0;
         for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 720) inked++;
         done(Math.round((100 * inked) / (pixels.length / 4)));`,
      );
      return read !== null && read > 20 ? read : undefined;
    }, 240_000).catch(() => -1);
    expect(inked).toBeGreaterThan(20);
    // And the window shows it, once the dialog has faded in and painted it.
    await pageOf(app).settle(300);
    const sheet = await waitFor(async () => {
      const box = await app.run<Tile & { opacity: number }>(
        `const image = document.querySelector('img[alt="Sheet 1"]');
         const r = image.getBoundingClientRect();
         done({ left: r.left, top: r.top, width: r.width, height: r.height, opaque: 100,
                opacity: Number(getComputedStyle(image.closest('[data-slot="dialog-content"]')).opacity) });`,
      );
      return box.opacity === 1 && box.width > 0 ? box : undefined;
    }, 30_000);
    await pageOf(app).settle(300);
    const picture = await app.screenshot("picture-grid-print-preview");
    expect(spread(picture, sheet, await app.run<number>("done(devicePixelRatio || 1)"))).toBeGreaterThan(0.02);
  }, 600_000);
});
