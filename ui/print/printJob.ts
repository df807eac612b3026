// What the print page prints: copies from quantities, the card images of
// those copies, the sheets made from them, the names of the written entries,
// and rebuilds of the sheets of which only the newest counts.
import { isEmptyImage, type Renderer } from "../render/renderer";
import type { Card, Category, FileEntry, Layout, ProjectData } from "../storage/types";
import type { PrintSettings } from "./printSettings";
import { checkPrintSettings } from "./printSettings";
import { planSheet, sheetCount, sheetPixels } from "./imposition";
import { sheetEncoders } from "./sheetEncoder";
import { releaseSheets } from "./sheetImages";

export interface CardQuantity {
  card: Card;
  quantity: number;
}

export type GenerateCard = Renderer["generateCard"];

export type MakeSheet = (
  cardDataUrls: readonly string[],
  cardBackDataUrls: readonly string[],
  usingCardBacks: boolean,
  pageNumber: number,
  dpi: number,
  pageSize: readonly [number, number],
  cardSize: readonly [number, number],
  spacing: readonly [number, number],
  margin: readonly [number, number, number, number],
  centered: boolean,
  border: readonly [number, string],
) => Promise<string>;

export const MAX_SHEETS = 100_000;

export function withoutQuantities(cards: readonly Card[]): CardQuantity[] {
  return cards.map((card) => ({ card, quantity: 0 }));
}

export function changeQuantity(list: readonly CardQuantity[], cardId: string, delta: number): CardQuantity[] {
  return list.map((entry) =>
    entry.card.id === cardId ? { card: entry.card, quantity: Math.max(0, entry.quantity + delta) } : entry,
  );
}

export function addAll(list: readonly CardQuantity[]): CardQuantity[] {
  return list.map((entry) => ({ card: entry.card, quantity: entry.quantity + 1 }));
}

export function removeAll(list: readonly CardQuantity[]): CardQuantity[] {
  return list.map((entry) => ({ card: entry.card, quantity: 0 }));
}

// Each card as many times as its quantity; copies of one card stand together.
export function copiesOf(list: readonly CardQuantity[]): Card[] {
  return list.flatMap((entry) => Array.from({ length: entry.quantity }, () => entry.card));
}

// Entry names for a quick print: every copy's front, and with backs its back
// right after it. A name already given, to a front or a back, moves the copy
// on to "name(1)", "name(2)"…, so no image is lost to a duplicate entry.
export function quickPrintNames(cardNames: readonly string[], withBacks: boolean): string[] {
  const given = new Set<string>();
  const names: string[] = [];
  for (const name of cardNames) {
    const taken = (base: string) => given.has(base + ".png") || (withBacks && given.has(base + "_backside.png"));
    let base = name;
    for (let k = 1; taken(base); k++) base = `${name}(${k})`;
    const entries = withBacks ? [base + ".png", base + "_backside.png"] : [base + ".png"];
    for (const entry of entries) {
      given.add(entry);
      names.push(entry);
    }
  }
  return names;
}

// Sheet entries of a printed ZIP: "Deck[1].png", "Deck[2].png", …
export function sheetNames(projectName: string | undefined, count: number): string[] {
  return Array.from({ length: count }, (_, i) => `${projectName ?? ""}[${i + 1}].png`);
}

// Only a lower-case ending picks the PDF; anything else is a ZIP of sheets.
export function isPdfPath(path: string): boolean {
  return path.endsWith(".pdf");
}

export interface CardSides {
  category: Category;
  front: Layout;
  back: Layout | undefined;
}

// The layouts a card prints with; a card that has no category or no front
// layout cannot be printed.
export function sidesOf(card: Card, data: Pick<ProjectData, "categories" | "layouts">): CardSides {
  const category = data.categories.find((c) => c.id === card.categoryId);
  if (!category) throw new Error(`The card "${card.name}" (${card.id}) has no category.`);
  const front = data.layouts.find((l) => l.id === category.layoutFrontsideId);
  if (!front) throw new Error(`The category "${category.name}" of the card "${card.name}" has no front layout.`);
  const back = data.layouts.find((l) => l.id === category.layoutBacksideId);
  return { category, front, back };
}

/** A card's render that failed, naming the card; the render's own error is its cause. */
export class CardRenderError extends Error {
  constructor(
    readonly card: Card,
    cause: unknown,
  ) {
    super(`The card "${card.name}" could not be rendered: ${failureReason(cause)}`, { cause });
    this.name = "CardRenderError";
  }
}

/** What went wrong, in the words of the error itself. */
export function failureReason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

const isAbort = (error: unknown) => error instanceof Error && error.name === "AbortError";

export class Superseded extends Error {
  constructor() {
    super("The print was superseded.");
    this.name = "AbortError";
  }
}

function stopIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new Superseded();
}

export interface CopyOptions {
  backs: boolean;
  bleed: boolean;
  /** The project's stored files, read once for every render of the job; without it each render lists them. */
  files?: () => Promise<readonly FileEntry[]>;
}

export interface CopyImages {
  fronts: string[];
  backs: string[];
}

// Card renders and sheets made at once: each one's encode (in a worker)
// overlaps the drawing of the next.
export const PRINT_RENDERS_AT_ONCE = 3;

// `make` for every item, at most `limit` at a time, results in item order.
// Once `signal` is aborted, or an item has failed, no further item is started.
async function inOrder<T, R>(
  items: readonly T[],
  limit: number,
  make: (item: T) => Promise<R>,
  signal: AbortSignal | undefined,
): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  // After a failure no lane starts another item.
  let failed = false;
  const lane = async () => {
    while (next < items.length && !failed) {
      stopIfAborted(signal);
      const at = next++;
      try {
        results[at] = await make(items[at]);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
  return results;
}

// A promise settled from outside, its failure seen even when no one waits on it.
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  promise.catch(() => undefined);
  return { promise, resolve, reject };
}

/** Copy images still being rendered: entries are filled in as their renders end. */
export interface RenderingCopies {
  images: CopyImages;
  /** Settles once copy n's front (and back) are in `images`, or rejects with the renders' failure. */
  ready(copy: number): Promise<void>;
  /** Settles with `images` once every render has ended. */
  all: Promise<CopyImages>;
}

// Front (and back) images of every copy, started at once and handed over as
// each one ends, so the first sheets need not wait for the last cards. Each
// card is rendered once however many copies it has; its copies share the
// image. Every card is checked before any is rendered.
export async function startCopies(
  copies: readonly Card[],
  data: ProjectData,
  options: CopyOptions,
  generateCard: GenerateCard,
  signal?: AbortSignal,
): Promise<RenderingCopies> {
  const distinct = [...new Set(copies)];
  const sides = distinct.map((card) => sidesOf(card, data));
  const files = options.files && distinct.length > 0 ? await options.files() : undefined;
  const project = data.project;
  const images: CopyImages = { fronts: new Array<string>(copies.length).fill(""), backs: [] };
  if (options.backs) images.backs = new Array<string>(copies.length).fill("");
  const copiesOfCard = new Map<Card, number[]>();
  copies.forEach((card, i) => {
    const list = copiesOfCard.get(card);
    if (list) list.push(i);
    else copiesOfCard.set(card, [i]);
  });
  const rendered = distinct.map(() => deferred<void>());
  // Held renders (see sheetImages.ts) are let go when the whole set fails.
  const made: string[] = [];
  let failed = false;
  // The front is the first of its pair, the back the second.
  const render = async (side: 0 | 1, card: Card, layout: Layout, category: Category | undefined) => {
    const image = (
      await generateCard(card, layout, category, { bleedIncluded: options.bleed, project, signal, files })
    )[side];
    // A render still running when another failed is let go as it ends.
    if (failed) releaseSheets([image]);
    else made.push(image);
    return image;
  };
  const all = inOrder(
    distinct.map((card, i) => ({ card, i, ...sides[i] })),
    PRINT_RENDERS_AT_ONCE,
    async ({ card, i, category, front, back }) => {
      try {
        const frontImage = await render(0, card, front, category);
        stopIfAborted(signal);
        let backImage = "";
        if (options.backs) {
          // A category without a back layout prints its front on the back.
          backImage = await render(1, card, back ?? front, category);
          stopIfAborted(signal);
        }
        for (const copy of copiesOfCard.get(card)!) {
          images.fronts[copy] = frontImage;
          if (options.backs) images.backs[copy] = backImage;
        }
        rendered[i].resolve();
      } catch (error) {
        throw isAbort(error) ? error : new CardRenderError(card, error);
      }
    },
    signal,
  ).then(
    () => images,
    (error: unknown) => {
      failed = true;
      releaseSheets(made);
      for (const each of rendered) each.reject(error);
      throw error;
    },
  );
  all.catch(() => undefined);
  const indexOf = new Map(distinct.map((card, i) => [card, i]));
  return { images, ready: (copy) => rendered[indexOf.get(copies[copy])!].promise, all };
}

// Front (and back) images of every copy, once all are rendered.
export async function renderCopies(
  copies: readonly Card[],
  data: ProjectData,
  options: CopyOptions,
  generateCard: GenerateCard,
  signal?: AbortSignal,
): Promise<CopyImages> {
  return (await startCopies(copies, data, options, generateCard, signal)).all;
}

// The bytes of sheets being drawn and encoded at once may take about this
// much: each one is its canvas, the copy a worker reads and the worker's own.
const SHEETS_IN_FLIGHT_BYTES = 384 * 2 ** 20;

function sheetsAtOnce(settings: PrintSettings): number {
  const { width, height } = sheetPixels(settings.sheet);
  const fit = Math.floor(SHEETS_IN_FLIGHT_BYTES / (3 * 4 * width * height));
  return Math.max(1, Math.min(sheetEncoders(), fit));
}

export interface SheetOptions {
  /** Waits until copy n's images are in the lists; without it they all are. */
  ready?: (copy: number) => Promise<void>;
  /** Given the sheets made so far, first to last, each time one more is ready. */
  onSheets?: (pages: readonly string[]) => void;
}

// Every sheet, each drawn as soon as its own cards are rendered, several at
// once, in order; a sheet that comes back holding no card ends the list.
export async function makeSheets(
  images: CopyImages,
  backs: boolean,
  settings: PrintSettings,
  makeSheet: MakeSheet,
  signal?: AbortSignal,
  options: SheetOptions = {},
): Promise<string[]> {
  const { sheet, border } = settings;
  const count = Math.min(MAX_SHEETS, sheetCount(images.fronts.length, images.backs.length, backs, sheet));
  const made: (string | undefined)[] = new Array(count);
  const pages: string[] = [];
  let ended = false;
  const make = async (n: number) => {
    const plan = planSheet(images.fronts.length, images.backs.length, backs, n, sheet);
    if (options.ready && plan) await Promise.all(plan.slots.map((slot) => options.ready!(slot.image)));
    stopIfAborted(signal);
    made[n] = await makeSheet(
      images.fronts,
      images.backs,
      backs,
      n,
      sheet.dpi,
      sheet.pageSize,
      sheet.cardSize,
      sheet.spacing,
      sheet.margin,
      sheet.centered,
      border,
    );
    stopIfAborted(signal);
    const before = pages.length;
    while (!ended && pages.length < count && made[pages.length] !== undefined) {
      const page = made[pages.length]!;
      if (page === "") ended = true;
      else pages.push(page);
    }
    if (pages.length > before) options.onSheets?.(pages.slice());
  };
  await inOrder(
    Array.from({ length: count }, (_, n) => n),
    sheetsAtOnce(settings),
    make,
    signal,
  );
  return pages;
}

export interface SheetJob {
  data: ProjectData;
  quantities: readonly CardQuantity[];
  settings: PrintSettings;
  backs: boolean;
  bleed: boolean;
  files?: CopyOptions["files"];
}

// Every sheet of the given quantities and settings. No copies, no sheets;
// settings that cannot make a sheet are refused before anything is rendered.
export async function buildSheets(
  job: SheetJob,
  generateCard: GenerateCard,
  makeSheet: MakeSheet,
  signal?: AbortSignal,
  onSheets?: SheetOptions["onSheets"],
): Promise<string[]> {
  const copies = copiesOf(job.quantities);
  if (copies.length === 0) return [];
  checkPrintSettings(job.settings.sheet);
  const rendering = await startCopies(
    copies,
    job.data,
    { backs: job.backs, bleed: job.bleed, files: job.files },
    generateCard,
    signal,
  );
  try {
    const pages = await makeSheets(rendering.images, job.backs, job.settings, makeSheet, signal, {
      ready: (copy) => rendering.ready(copy),
      onSheets,
    });
    await rendering.all;
    return pages;
  } finally {
    // The sheets hold their cards now; held card renders are done with.
    // Renders still running when the sheets failed are let go as they end.
    void rendering.all.then(releaseCopyImages, () => undefined);
  }
}

/** Lets go of the held renders among copy images; data URLs are left alone. */
export function releaseCopyImages(images: CopyImages): void {
  releaseSheets([...new Set([...images.fronts, ...images.backs])]);
}

// A quick print's images in entry order: each front, then its back.
export function quickPrintImages(images: CopyImages, withBacks: boolean): string[] {
  return withBacks ? images.fronts.flatMap((front, i) => [front, images.backs[i]]) : [...images.fronts];
}

export interface QuickPrintEntries {
  images: string[];
  names: string[];
  // Names of the cards left out, each once, in print order.
  leftOut: string[];
}

// A quick print's entries without the images of layouts that have no
// pixels: such an image is no PNG file at all, so its entry is left out and
// its card named instead. `images` and `names` are in entry order, each copy's
// front followed by its back when backs are printed.
export function leaveOutEmptyImages(
  images: readonly string[],
  names: readonly string[],
  copies: readonly Card[],
  withBacks: boolean,
): QuickPrintEntries {
  const perCopy = withBacks ? 2 : 1;
  const kept: QuickPrintEntries = { images: [], names: [], leftOut: [] };
  images.forEach((image, i) => {
    if (!isEmptyImage(image)) {
      kept.images.push(image);
      kept.names.push(names[i]);
      return;
    }
    const name = copies[Math.floor(i / perCopy)].name;
    if (!kept.leftOut.includes(name)) kept.leftOut.push(name);
  });
  return kept;
}

export function leftOutMessage(cardNames: readonly string[]): string {
  return `Left out, because the layout has no width or height: ${cardNames.map((name) => `"${name}"`).join(", ")}.`;
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

export interface RebuildOutcome {
  pages: readonly string[];
  // The page size the sheets were made for.
  pageSize?: readonly [number, number];
  error?: string;
}

// Sheet rebuilds, one after another change: starting one aborts the one
// before, whose result is then dropped, so what is applied always belongs to
// the newest settings and quantities. A rebuild may show the sheets it has
// made so far before it ends.
export class SheetRebuilds {
  private generation = 0;
  private controller: AbortController | undefined;
  private running: Promise<void> | undefined;
  private outcome: RebuildOutcome = { pages: [] };
  // The newest rebuild's sheets shown so far, and who waits for the first.
  private shown: Omit<RebuildOutcome, "error"> | undefined;
  private waitingForFirst: (() => void)[] = [];

  /**
   * `apply` is given each outcome shown, `fresh` when it is the first of its
   * rebuild; `discard` each finished outcome that is dropped instead.
   */
  constructor(
    private readonly apply: (outcome: RebuildOutcome, fresh: boolean) => void,
    private readonly discard: (outcome: RebuildOutcome) => void = () => {},
  ) {}

  start(
    job: (
      signal: AbortSignal,
      // Whether the sheets were shown: not once the rebuild is replaced.
      show: (partial: Omit<RebuildOutcome, "error">) => boolean,
    ) => Promise<Omit<RebuildOutcome, "error">>,
  ): void {
    this.controller?.abort();
    const controller = new AbortController();
    this.controller = controller;
    const generation = ++this.generation;
    this.shown = undefined;
    let fresh = true;
    const show = (outcome: RebuildOutcome) => {
      this.apply(outcome, fresh);
      fresh = false;
    };
    const run = (async () => {
      let outcome: RebuildOutcome;
      try {
        outcome = await job(controller.signal, (partial) => {
          if (generation !== this.generation) return false;
          if (partial.pages.length === 0) return true;
          this.shown = partial;
          show(partial);
          this.wakeFirst();
          return true;
        });
      } catch (error) {
        outcome = { pages: [], error: errorText(error) };
      }
      if (generation !== this.generation) {
        this.discard(outcome);
        return;
      }
      this.outcome = outcome;
      this.shown = undefined;
      show(outcome);
    })();
    this.running = run;
    void run.finally(() => {
      if (this.running === run) this.running = undefined;
      this.wakeFirst();
    });
  }

  private wakeFirst(): void {
    const waiting = this.waitingForFirst;
    this.waitingForFirst = [];
    for (const wake of waiting) wake();
  }

  // The outcome of the newest rebuild, once it has ended; a rebuild started
  // while waiting is waited for too.
  async settled(): Promise<RebuildOutcome> {
    for (;;) {
      const run = this.running;
      if (!run) return this.outcome;
      await run;
      if (this.running === run) return this.outcome;
    }
  }

  // The newest rebuild's first sheets as soon as it has shown some, else its
  // outcome once it has ended.
  async firstShown(): Promise<RebuildOutcome> {
    for (;;) {
      if (this.shown) return this.shown;
      if (!this.running) return this.outcome;
      await new Promise<void>((wake) => this.waitingForFirst.push(wake));
    }
  }

  stop(): void {
    this.generation++;
    this.controller?.abort();
    this.controller = undefined;
    this.running = undefined;
    this.shown = undefined;
    this.wakeFirst();
  }
}
