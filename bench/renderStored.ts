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
