// A camera-sized photo picked for a card's image through the card form of a
// stored card, in the real window: the tile draws it in its element's box, the
// button names the file, and the project stores exactly the file's bytes.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createTables } from "../../ui/storage/schema";
import { makeHome, sleep, startApp, waitFor, type AppSession, type Home } from "./support/app";

let app: AppSession;
let home: Home;

// A 200x150 card whose photo element fills its left 100x100 below a white band.
function writeProject(): string {
  const folder = join(home.appData, "user-projects", "Trip");
  mkdirSync(folder, { recursive: true });
  const db = join(folder, "Trip.db");
  const statements = [
    ...createTables.map((sql) => sql + ";"),
    `INSERT INTO Layouts (id, height, width, margin, cornerRoundness, bgColor) VALUES ('front', 150, 200, 0, 0, '#ffffffff');`,
    `INSERT INTO Elements (elementId, layoutId, layer, type, angle, x, y, width, height, static, fieldName)
       VALUES ('photo', 'front', 0, 'image', 0, 0, 50, 100, 100, 0, 'Photo');`,
    `INSERT INTO Categories (id, layoutFrontsideId, name, choices) VALUES ('cat', 'front', 'Places', '{}');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'text', 'Title');`,
    `INSERT INTO Fields (categoryId, type, name) VALUES ('cat', 'image', 'Photo');`,
    `INSERT INTO Cards (id, categoryId, name) VALUES ('c1', 'cat', 'Harbour');`,
    `INSERT INTO FieldValues (cardId, name, type, textValue) VALUES ('c1', 'Title', 'text', 'Harbour');`,
    `INSERT INTO FieldValues (cardId, name, type, imageId, imageFilename) VALUES ('c1', 'Photo', 'image', '', '');`,
  ];
  const out = spawnSync("sqlite3", [db], { input: statements.join("\n"), encoding: "utf8" });
  if (out.status !== 0) throw new Error(`sqlite3 failed: ${out.stderr}`);
  return db;
}

let db: string;

beforeAll(async () => {
  home = makeHome();
  db = writeProject();
  app = await startApp({ home });
});

afterAll(async () => {
  await app?.stop();
});

// The tile's pixels at points of the card (its render is the layout's size).
async function tilePixels(points: [number, number][]): Promise<number[][]> {
  return app.run<number[][]>(
    `const img = document.querySelector('[data-slot="card-tile"] [data-slot="card-display-image"]');
     await img.decode();
     const canvas = document.createElement("canvas");
     canvas.width = img.naturalWidth;
     canvas.height = img.naturalHeight;
     const ctx = canvas.getContext("2d");
     ctx.drawImage(img, 0, 0);
     done(args[0].map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data).slice(0, 3)));`,
    points,
  );
}

describe("picking a photo for a card", () => {
  it("draws it on the card's tile and stores exactly the file's bytes", async () => {
    // A 12-megapixel photo as a camera writes it: left half red, right half blue.
    const photo = join(home.tmp, "harbour photo.jpg");
    execFileSync("convert", ["-size", "2000x3000", "xc:#e01010", "-size", "2000x3000", "xc:#1010e0", "+append", photo]);
    await app.run(`location.hash = "#/OpenProject"; done()`);
    await (
      await app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)="Trip"]`)), 30_000)
    ).click();
    await waitFor(async () =>
      (await app.run<string>("done(location.hash)")) === "#/CategoryViewer" ? true : undefined,
    );
    await app.run(`location.hash = "#/CardViewer"; done()`);
    await app.driver.wait(until.elementLocated(By.css('[data-slot="card-front"]')), 30_000);
    // The stored card's form, not the draft of a new one, which has a title
    // field too: a click on a tile the grid is still drawing can be lost.
    const storedFormShown = async () =>
      (await app.run<string | null>(`done(document.querySelector('input[aria-label="Title"]')?.value ?? null)`)) ===
      "Harbour"
        ? true
        : undefined;
    await waitFor(async () => {
      const [tile] = await app.driver.findElements(By.css('[data-slot="card-front"]'));
      await tile?.click().catch(() => undefined);
      return waitFor(storedFormShown, 5_000).catch(() => undefined);
    });
    // Its title is typed into as a person types.
    const title = await app.driver.findElement(By.css('input[aria-label="Title"]'));
    for (const key of " at dusk") {
      await title.sendKeys(key);
      await sleep(120);
    }
    await waitFor(async () =>
      (await app.run<string>(`done(document.querySelector('input[aria-label="Title"]').value)`)) === "Harbour at dusk"
        ? true
        : undefined,
    );
    const before = await app.run<string>(
      `done(document.querySelector('[data-slot="card-tile"] [data-slot="card-display-image"]')?.src ?? "")`,
    );
    expect(await app.invoke("plugin:e2e|dialog", { answers: [photo] })).toEqual({ ok: true, value: 1 });
    await (
      await app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)="Select File"]`)), 30_000)
    ).click();
    await app.driver.wait(
      until.elementLocated(By.xpath(`//button[normalize-space(.)="harbour photo.jpg"]`)),
      60_000,
      "the button never named the picked file",
    );
    // The photo's halves in the element's box (the tile may first show a
    // render of the typed title); the band above it stays white.
    const red = (rgb: number[]) => rgb[0] > 180 && rgb[2] < 60;
    const blue = (rgb: number[]) => rgb[2] > 180 && rgb[0] < 60;
    const drawn = await waitFor(async () => {
      const shown = await app.run<boolean>(
        `const img = document.querySelector('[data-slot="card-tile"] [data-slot="card-display-image"]');
         done(!!img && img.src !== args[0] && img.complete && img.naturalWidth > 0);`,
        before,
      );
      if (!shown) return undefined;
      const pixels = await tilePixels([
        [20, 100],
        [80, 100],
        [50, 20],
      ]);
      // A tile replaced while it is read answers no pixels; the next probe reads the new one.
      return Array.isArray(pixels) && red(pixels[0]) && blue(pixels[1]) ? pixels : undefined;
    }, 60_000).catch(() => {
      throw new Error("the tile never drew the photo");
    });
    expect(drawn[2]).toEqual([255, 255, 255]);
    // Stored as the text of its byte values, byte for byte the file.
    const stored = spawnSync("sqlite3", [db, "SELECT name, data FROM Files"], { encoding: "utf8", maxBuffer: 1 << 28 });
    expect(stored.status).toBe(0);
    const [name, data] = stored.stdout.trimEnd().split("|");
    expect(name).toBe("harbour photo.jpg");
    expect(data).toBe(JSON.stringify([...readFileSync(photo)]));
  });
});
