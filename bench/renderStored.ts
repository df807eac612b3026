// Runs inside the real window: the typical card rendered from a project
// stored through the real storage and host, its pictures in Files as the
// schema stores them, right after the project is opened and then again.
import { appRenderer } from "../ui/render/appRenderer";
import {
  CloseProject,
  CreateProject,
  DeleteProject,
  LoadProject,
  LoadProjectData,
  SaveFile,
  SaveProjectData,
} from "../ui/storage";
import { ExportProject, ImportProject } from "../ui/storage/archive";
import type { Category, Project } from "../ui/storage/types";
import { artwork, symbol, typicalLayout } from "./renderCard";

const STORED = "render-stored";
let archive: Uint8Array | undefined;
let opened: { project: Project; name: string } | undefined;

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

/** Stores the project once; every cold render opens a fresh copy of it. */
export async function store(): Promise<{ pictureBytes: number }> {
  const picture = await artwork(1400, 1050, 3);
  const project = await CreateProject(STORED);
  await SaveFile(project, "art", "art.png", picture);
  await SaveFile(project, "symbol-dmg", "dmg", await symbol());
  const layout = { ...typicalLayout("art"), id: "front" };
  const category: Category = { id: "cat", name: "Creatures", abstract: false, fields: [], layoutFrontsideId: "front" };
  await SaveProjectData({
    project,
    projectName: STORED,
    categories: [category],
    layouts: [layout],
    cards: [{ id: "card-1", categoryId: "cat", name: "Fire Drake", properties: [] }],
  });
  archive = await ExportProject(project);
  await CloseProject(project);
  return { pictureBytes: picture.length };
}

async function open(name: string) {
  const project = await LoadProject(name);
  const data = await LoadProjectData(project);
  opened = { project, name };
  return data;
}

async function renderFirst(data: Awaited<ReturnType<typeof open>>): Promise<number> {
  const card = data.cards[0]!;
  const category = data.categories.find((c) => c.id === card.categoryId);
  const layout = data.layouts.find((l) => l.id === category?.layoutFrontsideId)!;
  const start = performance.now();
  const [front] = await appRenderer.generateCard(card, layout, category, {
    bleedIncluded: false,
    project: data.project,
  });
  const ms = performance.now() - start;
  if (!front.startsWith("data:image/png")) throw new Error("the render gave no image");
  return ms;
}

/**
 * First render after opening a copy of the stored project that this page has
 * never opened, then the same card again; each run's copy is removed after it.
 */
export async function renders(runs: number): Promise<{ coldMs: number; warmMs: number; encodeMs: number }> {
  const cold: number[] = [];
  const warm: number[] = [];
  const encode: number[] = [];
  for (let r = 0; r < runs; r++) {
    const name = `${STORED}-${r}`;
    await ImportProject(name, archive!);
    const data = await open(name);
    cold.push(await renderFirst(data));
    for (let i = 0; i < 3; i++) warm.push(await renderFirst(data));
    // The PNG encode of the same card's canvas, the floor a render is held to.
    const card = data.cards[0]!;
    const category = data.categories.find((c) => c.id === card.categoryId);
    const layout = data.layouts.find((l) => l.id === category?.layoutFrontsideId)!;
    const canvas = await appRenderer.generateImage(card, layout, category, {
      bleedIncluded: false,
      project: data.project,
    });
    canvas.getContext("2d")?.getImageData(0, 0, 1, 1);
    for (let i = 0; i < 3; i++) {
      const start = performance.now();
      canvas.toDataURL("image/png");
      encode.push(performance.now() - start);
    }
    await DeleteProject(opened!.project);
  }
  return { coldMs: median(cold), warmMs: median(warm), encodeMs: median(encode) };
}

/** Milliseconds of each step a stored picture takes on its way to a drawn, encoded and cached tile. */
export interface PictureProfile {
  [step: string]: number;
}

/**
 * Where the time of the stored picture goes, step by step, each step timed
 * on its own (median of `runs`) on a copy of the stored project opened anew:
 * the select alone (its value's length only), the select of the text's bytes
 * across the bridge, reading those bytes as the file's bytes, the whole
 * load the renderer does, the header check, the decode to the element's
 * box, drawing it, the card's encode and the cache write of the encoded card.
 * `longest_task` is the longest the page's thread was held during a cold
 * render.
 */
export async function profile(runs: number): Promise<PictureProfile> {
  const { queryFileData } = await import("../ui/storage/statements");
  const { fileBytesOfReply } = await import("../ui/storage/rows");
  const { LoadFileBytes } = await import("../ui/storage");
  const { sql } = await import("../ui/storage/bridge");
  const { detectImageType, headerSize } = await import("../ui/render/imageType");
  const { decodeDrawable } = await import("../ui/render/canvas");
  const { decodeBox, DECODED_BOX_MAX_SIDE } = await import("../ui/render/renderer");
  const { blobToDataUrl, encodePng } = await import("../ui/render/imageWorkers");
  // The cache's own write: a small JSON text around the image's data URL, put into IndexedDB.
  const cacheStore = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open("render-profile", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("CacheStore");
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const storeCardImage = (id: string, value: { hash: string; image: string }) =>
    new Promise<void>((resolve, reject) => {
      const text = JSON.stringify({ value, expiration: new Date(Date.now() + 3_600_000).toJSON() });
      const transaction = cacheStore.transaction("CacheStore", "readwrite");
      transaction.objectStore("CacheStore").put(text, id);
      transaction.oncomplete = () => resolve();
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  const steps: Record<string, number[]> = {};
  const time = async <T>(step: string, work: () => Promise<T> | T): Promise<T> => {
    const start = performance.now();
    const result = await work();
    (steps[step] ??= []).push(performance.now() - start);
    return result;
  };
  const name = `${STORED}-profile`;
  await ImportProject(name, archive!);
  const data = await open(name);
  try {
    const project = opened!.project;
    const card = data.cards[0]!;
    const category = data.categories.find((c) => c.id === card.categoryId);
    const layout = data.layouts.find((l) => l.id === category?.layoutFrontsideId)!;
    const art = layout.elements.find((e) => e.type === "image")!;
    const box = decodeBox({ width: art.pos.width, height: art.pos.height })!;
    for (let r = 0; r < runs; r++) {
      await time("select", () => sql.select(project.db!, "SELECT length(data) AS n FROM Files WHERE id = $1", ["art"]));
      const reply = await time("cross", () => queryFileData(project, "art"));
      await time("parse", () => fileBytesOfReply(reply));
      const bytes = (await time("load", () => LoadFileBytes(project, "art")))!;
      await time("check", () => headerSize(bytes) && detectImageType(bytes));
      const image = (await time("decode", () => decodeDrawable(bytes, { maxSide: DECODED_BOX_MAX_SIDE, box }, true)))!;
      const canvas = document.createElement("canvas");
      canvas.width = layout.width;
      canvas.height = layout.height;
      const ctx = canvas.getContext("2d")!;
      await time("draw", () => {
        ctx.drawImage(image.source, art.pos.x, art.pos.y, art.pos.width, art.pos.height);
        ctx.getImageData(0, 0, 1, 1);
      });
      image.close();
      const blob = await time("encode", () => encodePng(canvas));
      await time("cache", async () => storeCardImage(card.id, { hash: "profile", image: await blobToDataUrl(blob) }));
    }
  } finally {
    await DeleteProject(opened!.project);
  }
  // The longest hold of the page's thread over cold renders of fresh copies.
  let longest = 0;
  for (let r = 0; r < runs; r++) {
    const copy = `${STORED}-profile-${r}`;
    await ImportProject(copy, archive!);
    const fresh = await open(copy);
    let last = performance.now();
    let running = true;
    const watch = (async () => {
      while (running) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
      }
    })();
    await renderFirst(fresh);
    running = false;
    await watch;
    await DeleteProject(opened!.project);
  }
  const out: PictureProfile = {};
  for (const [step, values] of Object.entries(steps)) out[step] = median(values);
  out.longest_task = longest;
  return out;
}
