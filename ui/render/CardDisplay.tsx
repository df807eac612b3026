import { createContext, useContext, useEffect, useEffectEvent, useRef, useState, type ReactNode } from "react";

import type { Card, Category, FileEntry, Layout, Project } from "../storage/types";
import { lookupCardImage, lookupCardImageEntry, renderHash, storeCardImage, sweepImageCacheOnce } from "./imageCache";
import { blobToDataUrl } from "./imageWorkers";
import type { Renderer } from "./renderer";
import type { Priority, RenderQueue } from "./renderQueue";

/** What card displays need from the application: the open project and a renderer bound to its storage. */
export interface CardRenderEnvironment {
  project: Project | undefined;
  generateCard: Renderer["generateCard"];
  /** Draws a render onto a canvas without encoding it (the layout preview draws over it). */
  generateImage?: Renderer["generateImage"];
  /** Renders images at the size they are shown, as Blobs; without it displays take `generateCard`'s images. */
  renderBlob?: Renderer["renderBlob"];
  /** The open project's stored files, shared by the displays' renders; without it each render lists them. */
  files?: (project: Project) => Promise<readonly FileEntry[]>;
  /** Where display renders wait their turn; without it they start at once. */
  queue?: RenderQueue;
}

const CardRenderContext = createContext<CardRenderEnvironment | undefined>(undefined);

function CardRenderProvider({ value, children }: { value: CardRenderEnvironment; children?: ReactNode }) {
  return <CardRenderContext.Provider value={value}>{children}</CardRenderContext.Provider>;
}

function useCardRenderEnvironment(): CardRenderEnvironment {
  const environment = useContext(CardRenderContext);
  if (environment === undefined) throw new Error("CardDisplay must be inside a CardRenderProvider");
  return environment;
}

interface CardDisplayProps {
  card: Card;
  layout?: Layout;
  category?: Category;
  /** The width, in CSS pixels, the image is shown at (at most its layout's); absent shows it at full size. */
  width?: number;
  /** The display's place in the render queue: lower renders sooner. */
  priority?: Priority;
}

/** An image shown from a Blob: its object URL lives exactly as long as it is shown. */
interface Shown {
  src: string;
  width?: number;
}

const queued = <T,>(
  environment: CardRenderEnvironment,
  task: (signal: AbortSignal) => Promise<T>,
  signal: AbortSignal,
  priority: Priority | undefined,
): Promise<T> => (environment.queue ? environment.queue.run(() => task(signal), { signal, priority }) : task(signal));

// The shared file list when the environment keeps one; otherwise the render lists the files itself.
const filesOf = (environment: CardRenderEnvironment): Promise<readonly FileEntry[] | undefined> | undefined =>
  environment.project && environment.files?.(environment.project);

/** One side of one card, from the image cache or freshly rendered. */
function CardDisplay({ card, layout, category, width, priority }: CardDisplayProps) {
  const environment = useCardRenderEnvironment();
  const [image, setImage] = useState<Shown>();
  const priorityRef = useRef(priority);
  priorityRef.current = priority;
  const currentPriority: Priority = () => {
    const p = priorityRef.current;
    return typeof p === "function" ? p() : (p ?? 0);
  };

  // Pixels the image needs: its shown width on this screen, never more than the layout's own.
  const pixelWidth = (layout: Layout) => {
    const full = Math.max(1, Math.trunc(layout.width));
    if (width === undefined || !(width > 0)) return full;
    return Math.min(full, Math.ceil(width * (globalThis.devicePixelRatio || 1)));
  };

  const showBlob = (blob: Blob, shownWidth: number | undefined) =>
    setImage({ src: URL.createObjectURL(blob), width: shownWidth });

  // Images at the shown size, as Blobs behind object URLs.
  const runBlob = async (
    renderBlob: Renderer["renderBlob"],
    card: Card,
    layout: Layout,
    signal: AbortSignal,
  ): Promise<void> => {
    const hash = renderHash(card, layout, category);
    const pixels = pixelWidth(layout);
    const full = Math.max(1, Math.trunc(layout.width));
    const shownWidth = pixels < full ? Math.min(full, width ?? full) : undefined;
    let cached: string | undefined;
    try {
      const entry = await lookupCardImageEntry(card.id, hash);
      if (entry !== undefined && (entry.width ?? full) >= pixels) cached = entry.image;
    } catch (err) {
      console.error("Failed to read the card image cache", err);
    }
    if (signal.aborted) return;
    if (cached !== undefined) {
      try {
        const blob = await (await fetch(cached)).blob();
        if (signal.aborted) return;
        showBlob(blob, shownWidth);
        return;
      } catch {
        // An unreadable entry is rendered again.
      }
    }
    let blob: Blob | undefined;
    try {
      blob = await renderBlob(card, layout, category, {
        project: environment.project,
        scale: pixels / full,
        signal,
        files: await filesOf(environment),
      });
    } catch (err) {
      if (signal.aborted) return;
      console.error("Failed to render card", card.id, err);
      setImage(undefined);
      return;
    }
    if (signal.aborted || blob === undefined) return;
    showBlob(blob, shownWidth);
    try {
      const entry = { hash, image: await blobToDataUrl(blob), ...(pixels < full ? { width: pixels } : {}) };
      await storeCardImage(card.id, entry);
    } catch (err) {
      console.error("Failed to write the card image cache", err);
    }
  };

  // Reads the category and environment of the moment the run starts: only
  // the card and the layout start a new run; a changed category shows in the hash.
  const runOnce = async (card: Card, layout: Layout, signal: AbortSignal) => {
    void sweepImageCacheOnce();
    if (environment.renderBlob) return runBlob(environment.renderBlob, card, layout, signal);
    const hash = renderHash(card, layout, category);
    let cached: string | undefined;
    try {
      cached = await lookupCardImage(card.id, hash);
    } catch (err) {
      // An unreadable cache is only a lost shortcut.
      console.error("Failed to read the card image cache", err);
    }
    if (signal.aborted) return;
    if (cached !== undefined) {
      setImage({ src: cached });
      return;
    }
    let rendered: string;
    try {
      [rendered] = await environment.generateCard(card, layout, category, {
        bleedIncluded: false,
        project: environment.project,
        signal,
        files: await filesOf(environment),
      });
    } catch (err) {
      if (signal.aborted) return;
      console.error("Failed to render card", card.id, err);
      setImage(undefined);
      return;
    }
    if (signal.aborted) return;
    try {
      await storeCardImage(card.id, { hash, image: rendered });
    } catch (err) {
      console.error("Failed to write the card image cache", err);
    }
    if (signal.aborted) return;
    setImage({ src: rendered });
  };

  // A whole run (cache, render, store) waits its turn in the page's queue,
  // so the displays mounted together are ranked together.
  const run = useEffectEvent((card: Card, layout: Layout, signal: AbortSignal) =>
    queued(environment, () => runOnce(card, layout, signal), signal, currentPriority).catch(() => {
      // Cancelled while waiting: nothing ran, nothing changes.
    }),
  );

  useEffect(() => {
    if (layout === undefined) {
      setImage(undefined);
      return;
    }
    const controller = new AbortController();
    void run(card, layout, controller.signal);
    return () => controller.abort();
  }, [card, layout]);

  // An object URL is let go as soon as its image is replaced or the display goes.
  const src = image?.src;
  useEffect(() => {
    if (src === undefined || !src.startsWith("blob:")) return;
    return () => URL.revokeObjectURL(src);
  }, [src]);

  // A display of known width keeps the card's place while its image is on its way.
  const reserved =
    width !== undefined && layout !== undefined && layout.width > 0 && image === undefined
      ? { width: Math.min(width, layout.width), height: (Math.min(width, layout.width) * layout.height) / layout.width }
      : undefined;

  return (
    <div id={card.id} data-slot="card-display" style={reserved}>
      {image !== undefined && (
        <img
          src={image.src}
          alt={card.name}
          data-slot="card-display-image"
          style={image.width !== undefined ? { width: image.width } : undefined}
        />
      )}
    </div>
  );
}

export { CardDisplay, CardRenderProvider, useCardRenderEnvironment };
export type { CardDisplayProps };
