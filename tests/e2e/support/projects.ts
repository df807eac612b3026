// Generated projects for the end-to-end tests and the scale benchmark,
// written through the real host services (the harness) and then moved into
// the application's data folder.
import { cpSync } from "node:fs";
import { join } from "node:path";
import { deflateSync, crc32 } from "node:zlib";
import { setTransport } from "../../../ui/native/invoke";
import { startHarness } from "../../../ui/native/testing/harness";
import { CreateProject, SaveFile, SaveProjectData } from "../../../ui/storage/index";
import type { Card, Category, Layout, LayoutElement, ProjectData } from "../../../ui/storage/types";

const base = { angle: 0, locked: false, inherited: false, overwritten: false };
const fields = Array.from({ length: 10 }, (_, i) => ({
  fieldName: `field ${i}`,
  type: "text" as const,
  description: `about ${i}`,
}));

function text(id: string, field: number, y: number): LayoutElement {
  return {
    ...base,
    id,
    type: "text",
    static: false,
    fieldName: `field ${field}`,
    pos: { x: 40, y, width: 670, height: 60 },
    font: "sans-serif",
    fontColor: "#000000ff",
    fontSize: "32",
    justification: "center",
    spacing: 1,
  };
}

const color = (id: string, y: number, rgba: string): LayoutElement => ({
  ...base,
  id,
  type: "color",
  static: true,
  staticValue: rgba,
  pos: { x: 20, y, width: 710, height: 80 },
});

function layout(id: string, elements: LayoutElement[]): Layout {
  return { id, width: 750, height: 1050, margin: 5, cornerRoundness: 5, bgColor: "#f4efe1ff", elements };
}

// Ten values per card: a title band, text lines and colour bands, as a typical card.
function textLayouts(): Layout[] {
  const front = layout("front", [
    ...Array.from({ length: 10 }, (_, i) => text(`t${i}`, i, 60 + i * 95)),
    ...Array.from({ length: 5 }, (_, i) =>
      color(`c${i}`, 40 + i * 200, `#${(0x3355aa + i * 0x101010).toString(16)}55`),
    ),
    {
      ...base,
      id: "frame",
      type: "border",
      static: true,
      thickness: 12,
      color: "#222222ff",
      pos: { x: 0, y: 0, width: 750, height: 1050 },
    },
  ]);
  const back = layout("back", [color("b0", 0, "#552233ff"), text("bt", 0, 480)]);
  return [front, back];
}

function textProject(count: number, name: string): Omit<ProjectData, "project"> {
  const categories: Category[] = [
    {
      id: "cat",
      name: "Cards",
      abstract: false,
      fields,
      choices: {},
      layoutFrontsideId: "front",
      layoutBacksideId: "back",
    },
  ];
  const cards: Card[] = Array.from({ length: count }, (_, c) => ({
    id: String(1_700_000_000_000 + c),
    categoryId: "cat",
    name: `Card ${c}`,
    properties: fields.map((field, v) => ({
      name: field.fieldName,
      type: "text",
      value: `Card ${c}, value ${v}: gain ${c % 7} gold`,
    })),
  }));
  return { projectName: name, categories, layouts: textLayouts(), cards };
}

function chunk(type: string, data: Uint8Array): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

// A photo-sized RGB PNG of about `target` bytes: smooth gradient rows
// (which deflate to almost nothing) mixed with rows of noise (which do not).
export function largePng(width: number, height: number, target: number, seed: number): Uint8Array {
  let state = seed >>> 0 || 1;
  const random = () => (state = (state * 1664525 + 1013904223) >>> 0) >>> 24;
  const row = width * 3 + 1;
  const raw = Buffer.alloc(row * height);
  const noiseRows = Math.min(height, Math.ceil(target / (width * 3)));
  const every = height / noiseRows;
  let nextNoise = 0;
  for (let y = 0; y < height; y++) {
    const at = y * row;
    raw[at] = 0;
    const noisy = y >= nextNoise;
    if (noisy) nextNoise += every;
    for (let x = 0; x < width; x++) {
      const p = at + 1 + x * 3;
      raw[p] = noisy ? random() : (x * 255) / width;
      raw[p + 1] = noisy ? random() : (y * 255) / height;
      raw[p + 2] = noisy ? random() : (seed * 37) & 255;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return new Uint8Array(
    Buffer.concat([
      signature,
      chunk("IHDR", header),
      chunk("IDAT", deflateSync(raw, { level: 1 })),
      chunk("IEND", new Uint8Array()),
    ]),
  );
}

export interface ImageSet {
  count: number;
  /** Sides of the first image; each next one is 1/30 larger. */
  width: number;
  height: number;
  /** File sizes from the first image's to the last's. */
  bytes: [number, number];
}

/** Twenty photo-sized images of 1 to 5 MB. */
export const LARGE_IMAGES: ImageSet = { count: 20, width: 2400, height: 1800, bytes: [1_000_000, 5_000_000] };

// `cards` cards, each showing one of the images beside its text, over a
// shared background image; the back is another of the images.
function imageProject(
  name: string,
  cardCount: number,
  set: ImageSet,
): { data: Omit<ProjectData, "project">; images: { id: string; bytes: Uint8Array }[] } {
  const IMAGE_COUNT = set.count;
  const grow = (side: number, k: number) => Math.round(side * (1 + k / 30));
  const images = Array.from({ length: IMAGE_COUNT }, (_, k) => ({
    id: `art-${k}`,
    bytes: largePng(
      grow(set.width, k),
      grow(set.height, k),
      set.bytes[0] + Math.round((k * (set.bytes[1] - set.bytes[0])) / Math.max(1, IMAGE_COUNT - 1)),
      k + 1,
    ),
  }));
  const art: LayoutElement = {
    ...base,
    id: "art",
    type: "image",
    static: false,
    fieldName: "art",
    pos: { x: 50, y: 120, width: 650, height: 480 },
  };
  const background: LayoutElement = {
    ...base,
    id: "bg",
    type: "image",
    static: true,
    staticValue: { id: "art-0", fileName: "art-0.png" },
    pos: { x: 0, y: 0, width: 750, height: 1050 },
  };
  const front = layout("front", [
    art,
    ...Array.from({ length: 4 }, (_, i) => text(`t${i}`, i, 640 + i * 95)),
    background,
  ]);
  const back = layout("back", [
    { ...background, id: "back-art", staticValue: { id: `art-${IMAGE_COUNT - 1}`, fileName: "back.png" } },
  ]);
  const imageFields = [...fields, { fieldName: "art", type: "image" as const, description: "art" }];
  const categories: Category[] = [
    {
      id: "cat",
      name: "Art",
      abstract: false,
      fields: imageFields,
      choices: {},
      layoutFrontsideId: "front",
      layoutBacksideId: "back",
    },
  ];
  const cards: Card[] = Array.from({ length: cardCount }, (_, c) => ({
    id: String(1_700_000_000_000 + c),
    categoryId: "cat",
    name: `Art ${c}`,
    properties: [
      ...fields.map((field, v) => ({ name: field.fieldName, type: "text" as const, value: `Art ${c}, value ${v}` })),
      { name: "art", type: "image" as const, id: `art-${c % IMAGE_COUNT}`, filename: `art-${c % IMAGE_COUNT}.png` },
    ],
  }));
  return { data: { projectName: name, categories, layouts: [front, back], cards }, images };
}

export interface Generated {
  name: string;
  cards: number;
  imageBytes: number;
}

/** Writes the projects into `appData`/user-projects. */
export interface Wanted {
  name: string;
  cards?: number;
  /** With images: each card shows one of them. */
  images?: ImageSet;
  /** A project made by the caller, stored as it is. */
  data?: Omit<ProjectData, "project" | "projectName">;
}

export async function generateProjects(appData: string, wanted: Wanted[]): Promise<Generated[]> {
  const harness = await startHarness();
  setTransport(harness.transport);
  const made: Generated[] = [];
  try {
    for (const want of wanted) {
      const project = await CreateProject(want.name);
      let imageBytes = 0;
      if (want.data) {
        await SaveProjectData({ ...want.data, projectName: want.name, project });
        made.push({ name: want.name, cards: want.data.cards.length, imageBytes });
      } else if (want.images) {
        const { data, images } = imageProject(want.name, want.cards ?? 100, want.images);
        await SaveProjectData({ ...data, project });
        for (const image of images) {
          await SaveFile(project, image.id, `${image.id}.png`, image.bytes);
          imageBytes += image.bytes.length;
        }
        made.push({ name: want.name, cards: data.cards.length, imageBytes });
      } else {
        await SaveProjectData({ ...textProject(want.cards ?? 100, want.name), project });
        made.push({ name: want.name, cards: want.cards ?? 100, imageBytes });
      }
      cpSync(join(harness.dataDir, "user-projects", want.name), join(appData, "user-projects", want.name), {
        recursive: true,
      });
    }
  } finally {
    await harness.stop();
  }
  return made;
}
