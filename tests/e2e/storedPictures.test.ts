// Stored pictures in the real window: the host reads a file's stored text of
// byte values into bytes and hands them over through the page's file
// channel, the same bytes the rows give; the card viewer draws a stored
// picture from them, and a card whose stored picture is cut short or no
// image fails on its own while the others still show. A project made by
// another program may hold a file's bytes as a BLOB: those are handed over
// and drawn as they stand.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createTables } from "../../ui/storage/schema";
import { makeHome, startApp, waitFor, type AppSession, type Home } from "./support/app";
import { largePng } from "./support/projects";

let app: AppSession;
let home: Home;

// A gradient: red grows to the right, green downwards, blue stays (5 * 37 & 255).
const picture = largePng(1600, 1200, 1, 5);
const BLUE = 185;
const pictureText = JSON.stringify([...picture]);
// The stored text of a picture whose writing stopped part way, and bytes that are no image.
const cutText = pictureText.slice(0, 60);
const notImageText = "[1,2,3]";
const quote = (text: string) => `'${text.replace(/'/g, "''")}'`;

// Each card shows its own stored file over the whole of a 200 × 150 card.
const cards: Array<[string, string, string]> = [
  ["c1", "Gradient", "art"],
  ["c2", "Cut Short", "cut"],
  ["c3", "No Image", "junk"],
  ["c4", "As A Blob", "blob"],
];

function writeProject(): void {
  const folder = join(home.appData, "user-projects", "Pictures");
  mkdirSync(folder, { recursive: true });
  const statements = [
    ...createTables.map((sql) => sql + ";"),
    `INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor) VALUES ('front', 150, 200, 0, 0, '#000000ff');`,
    `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, fieldName)
       VALUES ('art', 'front', 0, 'image', 0, 0, 0, 200, 150, 0, 'Art');`,
    `INSERT INTO Categories (id, layoutFrontsideId, name, choices) VALUES ('cat', 'front', 'Pictures', '{}');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'image', 'Art');`,
    ...cards.flatMap(([id, name, file]) => [
      `INSERT INTO Cards (id, categoryId, name) VALUES ('${id}', 'cat', '${name}');`,
      `INSERT INTO FieldValues (cardId, name, type, imageId, imageFilename) VALUES ('${id}', 'Art', 'image', '${file}', '${file}.png');`,
    ]),
    `INSERT INTO Files (id, name, data) VALUES ('art', 'art.png', ${quote(pictureText)});`,
    `INSERT INTO Files (id, name, data) VALUES ('cut', 'cut.png', ${quote(cutText)});`,
    `INSERT INTO Files (id, name, data) VALUES ('junk', 'junk.png', ${quote(notImageText)});`,
    `INSERT INTO Files (id, name, data) VALUES ('blob', 'blob.png', X'${Buffer.from(picture).toString("hex")}');`,
  ];
  const out = spawnSync("sqlite3", [join(folder, "Pictures.db")], { input: statements.join("\n"), encoding: "utf8" });
  if (out.status !== 0) throw new Error(`sqlite3 failed: ${out.stderr}`);
}

async function waitForHash(hash: string): Promise<void> {
  await waitFor(async () => ((await app.run<string>("done(location.hash)")) === hash ? true : undefined), 30_000);
}

async function click(text: string): Promise<void> {
  const literal = JSON.stringify(text);
  const target = await app.driver.wait(
    until.elementLocated(
      By.xpath(`//*[(self::a or self::button) and normalize-space(.)=${literal} and not(@disabled)]`),
    ),
    30_000,
    `nothing to click named ${text}`,
  );
  await target.click();
}

/** The byte values the page reads for a stored file on the host's two roads: its own bytes, and the rows' text. */
async function bothRoads(file: string): Promise<{ channel: number[] | string; rows: string | null }> {
  return app.run(
    `const [file, path] = args;
     const ipc = window.__ovIpc;
     // A connection of its own to the project's file, beside the page's.
     const connection = await ipc.invoke("plugin:sql|load", { db: "sqlite:" + path });
     const query = "SELECT data FROM Files WHERE id = $1";
     let channel;
     try {
       const { value, file: fd } = await ipc.files.invoke("plugin:sql|select_bytes", { db: connection, query, values: [file] });
       if (fd < 0) channel = "no file: " + JSON.stringify(value);
       else {
         const bytes = new Uint8Array(value.size);
         ipc.files.read(fd, 0, bytes);
         ipc.files.close(fd);
         channel = Array.from(bytes);
       }
     } catch (error) { channel = "failed: " + error; }
     const rows = await ipc.invoke("plugin:sql|select", { db: connection, query, values: [file] });
     done({ channel, rows: rows.length === 1 ? rows[0].data : null });`,
    file,
    // Named otherwise than the page names it ("/./"), so the page's own connection stays.
    `${home.appData}/user-projects/./Pictures/Pictures.db`,
  );
}

beforeAll(async () => {
  home = makeHome();
  writeProject();
  app = await startApp({ home });
});

afterAll(async () => {
  await app?.stop();
});

describe("stored pictures in the real window", () => {
  it("opens the project", async () => {
    await waitForHash("#/mainpage");
    await click("Open Project");
    await click("Pictures");
    await waitForHash("#/CategoryViewer");
  });

  it("hands a stored picture's bytes over through the file channel, the same as the rows give", async () => {
    const art = await bothRoads("art");
    expect(art.rows).toBe(pictureText);
    expect(Array.isArray(art.channel) && art.channel.length).toBe(picture.length);
    expect(JSON.stringify(art.channel)).toBe(pictureText);
    // Texts that are no list of byte values stay with the rows, which the page reads as it always has.
    for (const [file, text] of [
      ["cut", cutText],
      ["junk", notImageText],
    ]) {
      const road = await bothRoads(file);
      expect(road.rows).toBe(text);
      if (file === "cut") expect(road.channel).toBe('no file: {"rows":1}');
      else expect(road.channel).toEqual([1, 2, 3]);
    }
    expect(await bothRoads("none")).toEqual({ channel: 'no file: {"rows":0}', rows: null });
    // A BLOB's bytes go over as they stand; as rows, they are the list of its byte values.
    const blob = await bothRoads("blob");
    expect(JSON.stringify(blob.channel)).toBe(pictureText);
    expect(JSON.stringify(blob.rows)).toBe(pictureText);
  });

  it("draws the stored picture on its tile, and the broken ones fail on their own", async () => {
    await app.run(`location.hash = "#/CardViewer"; done()`);
    await app.driver.wait(until.elementLocated(By.css('[data-slot="card-tile"]')), 30_000);
    const shown = await waitFor(async () => {
      const tiles = await app.run<Array<{ id: string; src: string | null }>>(
        `done([...document.querySelectorAll('[data-slot="card-tile"]')].map((tile) => ({
           id: tile.dataset.cardId,
           src: tile.querySelector('[data-slot="card-display-image"]')?.getAttribute("src") ?? null,
         })))`,
      );
      const drawn = ["c1", "c4"].map((id) => tiles.find((t) => t.id === id)?.src);
      return drawn.every(Boolean) ? { tiles, sources: drawn as string[] } : undefined;
    }, 60_000).catch(() => {
      throw new Error("the stored pictures' cards were never shown");
    });
    // At a quarter and three quarters across and down, the gradient's colours at those places.
    for (const src of shown.sources) {
      const pixels = await app.run<number[][]>(
        `const image = new Image();
       image.src = args[0];
       await image.decode();
       const canvas = document.createElement("canvas");
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const ctx = canvas.getContext("2d");
       ctx.drawImage(image, 0, 0);
       done([[0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]].map(([fx, fy]) =>
         Array.from(ctx.getImageData(Math.floor(fx * canvas.width), Math.floor(fy * canvas.height), 1, 1).data)));`,
        src,
      );
      const expected = [
        [0.25, 0.25],
        [0.75, 0.25],
        [0.25, 0.75],
        [0.75, 0.75],
      ].map(([fx, fy]) => [fx * 255, fy * 255, BLUE, 255]);
      pixels.forEach((pixel, i) =>
        pixel.forEach((value, c) => expect(Math.abs(value - expected[i][c])).toBeLessThan(6)),
      );
    }
    // The cards whose stored file is no picture show no image, as a failed render does.
    const broken = shown.tiles.filter((t) => t.id !== "c1" && t.id !== "c4");
    expect(broken).toHaveLength(2);
    for (const tile of broken) expect(tile.src).toBeNull();
  });

  it("narrows the grid to the picture's card as its name is typed, and the tile still shows it", async () => {
    const search = await app.driver.wait(until.elementLocated(By.css('input[aria-label="Search"]')), 30_000);
    await search.click();
    // At a person's speed.
    for (const key of "Gradient") {
      await search.sendKeys(key);
      await new Promise((resolve) => setTimeout(resolve, 90));
    }
    const left = await waitFor(async () => {
      const tiles = await app.run<Array<{ id: string; src: string | null }>>(
        `done([...document.querySelectorAll('[data-slot="card-tile"]')].map((tile) => ({
           id: tile.dataset.cardId,
           src: tile.querySelector('[data-slot="card-display-image"]')?.getAttribute("src") ?? null,
         })))`,
      );
      return tiles.length === 1 && tiles[0].src ? tiles : undefined;
    }, 30_000);
    expect(left.map((t) => t.id)).toEqual(["c1"]);
    // The search keeps what was typed, in its own lower case.
    expect((await search.getAttribute("value"))?.toLowerCase()).toBe("gradient");
  });
});
