// A small project with something of every kind a card page shows: a root
// category and a child, each with a front and a back layout; cards with text
// (markup and a symbol), choice and image values; an image file and a symbol.
// It is written through the page's own storage code against the host's
// harness in the application's home, so the application finds it as if a
// person had made it.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { setTransport } from "../../../ui/native/invoke";
import { startHarness } from "../../../ui/native/testing/harness";
import { CreateProject, LoadProject, LoadProjectData, SaveFile, SaveProjectData } from "../../../ui/storage";
import type { Card, Category, Layout, LayoutElement, ProjectData } from "../../../ui/storage/types";
import { repoRoot, type Home } from "./app";
import type { Page } from "./page";

export const PROJECT = "Bestiary";
export const ART_ID = "art-0001";
export const SYMBOL_ID = "symbol-0f1e2d3c-4b5a-4697-8877-665544332211";
export const SYMBOL_NAME = "fire";
export const artPng = () =>
  new Uint8Array(readFileSync(join(repoRoot, "ui", "public", "assets", "ovIcon-H1S3DcSK.png")));

const box = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });
const base = { angle: 0, locked: false, inherited: false, overwritten: false };

const creatureFront: Layout = {
  id: "layout-creature-front",
  width: 250,
  height: 350,
  margin: 10,
  cornerRoundness: 12,
  bgColor: "#f4ecd8ff",
  description: "Creature front",
  elements: [
    {
      ...base,
      id: "el-title",
      type: "text",
      static: false,
      fieldName: "Title",
      pos: box(20, 12, 210, 36),
      font: "Roboto",
      fontColor: "#202020ff",
      fontSize: "24",
      justification: "center",
      spacing: 1,
    },
    {
      ...base,
      id: "el-rules",
      type: "text",
      static: false,
      fieldName: "Rules",
      pos: box(20, 220, 210, 110),
      font: "Roboto",
      fontColor: "#202020ff",
      fontSize: "16",
      justification: "left",
      spacing: 1,
    },
    { ...base, id: "el-art", type: "image", static: false, fieldName: "Art", pos: box(45, 56, 160, 140) },
    {
      ...base,
      id: "el-border",
      type: "border",
      static: true,
      staticValue: "#000000ff",
      thickness: 6,
      color: "#5a3a10ff",
      pos: box(0, 0, 250, 350),
    },
    { ...base, id: "el-band", type: "color", static: false, fieldName: "Element", pos: box(0, 200, 250, 14) },
  ] satisfies LayoutElement[],
};

const creatureBack: Layout = {
  id: "layout-creature-back",
  width: 250,
  height: 350,
  margin: 10,
  cornerRoundness: 12,
  bgColor: "#1d3557ff",
  description: "Creature back",
  elements: [
    {
      ...base,
      id: "el-back-text",
      type: "text",
      static: true,
      staticValue: "{b}BESTIARY{b}",
      pos: box(20, 150, 210, 50),
      font: "Roboto",
      fontColor: "#ffffffff",
      fontSize: "28",
      justification: "center",
      spacing: 1,
    },
  ],
};

const dragonFront: Layout = {
  ...creatureFront,
  id: "layout-dragon-front",
  bgColor: "#fde2e4ff",
  description: "Dragon front",
  elements: [
    {
      ...base,
      id: "el-lore",
      type: "text",
      static: false,
      fieldName: "Lore",
      pos: box(20, 300, 210, 40),
      font: "Roboto",
      fontColor: "#7a0010ff",
      fontSize: "14",
      justification: "center",
      spacing: 1,
    },
    ...creatureFront.elements,
  ],
};

const dragonBack: Layout = {
  ...creatureBack,
  id: "layout-dragon-back",
  bgColor: "#6a040fff",
  description: "Dragon back",
};

const categories: Category[] = [
  {
    id: "cat-creature",
    name: "Creature",
    description: "Anything that walks",
    abstract: false,
    layoutFrontsideId: creatureFront.id,
    layoutBacksideId: creatureBack.id,
    fields: [
      { fieldName: "Title", type: "text", description: "Shown on top" },
      { fieldName: "Rules", type: "text", description: "What it does" },
      { fieldName: "Element", type: "choice", description: "Its colour band" },
      { fieldName: "Art", type: "image", description: "Its picture" },
    ],
    choices: {
      Element: {
        Fire: { "el-band": "#d00000ff" },
        Water: { "el-band": "#0077b6ff" },
      },
    },
  },
  {
    id: "cat-dragon",
    name: "Dragon",
    description: "A creature with wings",
    abstract: false,
    parentCategoryId: "cat-creature",
    layoutFrontsideId: dragonFront.id,
    layoutBacksideId: dragonBack.id,
    // A child starts with copies of its parent's fields and options.
    fields: [
      { fieldName: "Title", type: "text", description: "Shown on top" },
      { fieldName: "Rules", type: "text", description: "What it does" },
      { fieldName: "Element", type: "choice", description: "Its colour band" },
      { fieldName: "Art", type: "image", description: "Its picture" },
      { fieldName: "Lore", type: "text", description: "A line of story" },
    ],
    choices: {
      Element: {
        Fire: { "el-band": "#e85d04ff" },
        Water: { "el-band": "#0077b6ff" },
      },
    },
  },
];

function creature(
  id: string,
  name: string,
  title: string,
  rules: string,
  element: string,
  categoryId = "cat-creature",
): Card {
  return {
    id,
    categoryId,
    name,
    description: `${name} card`,
    properties: [
      { name: "Title", type: "text", value: title },
      { name: "Rules", type: "text", value: rules },
      { name: "Element", type: "choice", chosen: element },
      { name: "Art", type: "image", id: ART_ID, filename: "ovIcon.png" },
    ],
  };
}

const cards: Card[] = [
  creature("1700000000001", "Salamander", "Salamander", `Deals 2 {$${SYMBOL_NAME}} damage. {i}Hot.{i}`, "Fire"),
  creature("1700000000002", "Otter", "Otter", "{b}Swims{b} fast.", "Water"),
  {
    ...creature("1700000000003", "Wyrm", "Wyrm", `Breathes {$${SYMBOL_NAME}} on everything.`, "Fire", "cat-dragon"),
    properties: [
      ...creature("", "", "Wyrm", `Breathes {$${SYMBOL_NAME}} on everything.`, "Fire").properties,
      { name: "Lore", type: "text", value: "Old as the hills" },
    ],
  },
];

export const fixtureCards = cards;
export const fixtureCategories = categories;

export interface ExtraSymbol {
  name: string;
  bytes: Uint8Array;
}

/**
 * Writes the project into `home` (the application must not have it open) and
 * returns what storage loads back, which is what the application will show.
 * `symbols` join the library beside the fixture's own.
 */
export async function writeFixtureProject(home: Home, symbols: readonly ExtraSymbol[] = []): Promise<ProjectData> {
  const harness = await startHarness({ home: home.root });
  setTransport(harness.transport);
  try {
    const project = await CreateProject(PROJECT);
    await SaveFile(project, ART_ID, "ovIcon.png", artPng());
    await SaveFile(project, SYMBOL_ID, SYMBOL_NAME, artPng());
    for (const [i, symbol] of symbols.entries())
      await SaveFile(
        project,
        `symbol-${String(i).padStart(8, "0")}-0000-4000-8000-000000000000`,
        symbol.name,
        symbol.bytes,
      );
    await SaveProjectData({
      project,
      projectName: PROJECT,
      categories,
      layouts: [creatureFront, creatureBack, dragonFront, dragonBack],
      cards,
    });
    return await LoadProjectData(project);
  } finally {
    await harness.stop();
  }
}

/** Changes what the project holds, through storage (the application must not have it open). */
export async function editStoredProject(home: Home, edit: (data: ProjectData) => ProjectData): Promise<void> {
  const harness = await startHarness({ home: home.root });
  setTransport(harness.transport);
  try {
    await SaveProjectData(edit(await LoadProjectData(await LoadProject(PROJECT))));
  } finally {
    await harness.stop();
  }
}

/** What the project holds now, read through storage beside the running application. */
export async function loadStoredProject(home: Home): Promise<ProjectData> {
  const harness = await startHarness({ home: home.root });
  setTransport(harness.transport);
  try {
    return await LoadProjectData(await LoadProject(PROJECT));
  } finally {
    await harness.stop();
  }
}

/** From the start page into the project, as a person opens it. */
export async function openFixtureProject(page: Page): Promise<void> {
  await page.waitForHash("#/mainpage");
  await page.click("Open Project");
  await page.click(PROJECT);
  await page.waitForHash("#/CategoryViewer");
  await page.waitForText("Creature");
}
