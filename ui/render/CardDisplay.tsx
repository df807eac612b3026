import { createContext, useContext, useEffect, useEffectEvent, useState, type ReactNode } from "react";

import type { Card, Category, Layout, Project } from "../storage/types";
import { lookupCardImage, renderHash, storeCardImage, sweepImageCacheOnce } from "./imageCache";
import type { Renderer } from "./renderer";

/** What card displays need from the application: the open project and a renderer bound to its storage. */
export interface CardRenderEnvironment {
  project: Project | undefined;
  generateCard: Renderer["generateCard"];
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
}

/** One side of one card, from the image cache or freshly rendered. */
function CardDisplay({ card, layout, category }: CardDisplayProps) {
  const environment = useCardRenderEnvironment();
  const [image, setImage] = useState<string>();

  // Reads the category and environment of the moment the run starts: only
  // the card and the layout start a new run; a changed category shows in the hash.
  const run = useEffectEvent(async (card: Card, layout: Layout, signal: AbortSignal) => {
    void sweepImageCacheOnce();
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
      setImage(cached);
      return;
    }
    let rendered: string;
    try {
      [rendered] = await environment.generateCard(card, layout, category, false, environment.project, signal);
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
    setImage(rendered);
  });

  useEffect(() => {
    if (layout === undefined) {
      setImage(undefined);
      return;
    }
    const controller = new AbortController();
    void run(card, layout, controller.signal);
    return () => controller.abort();
  }, [card, layout]);

  return (
    <div id={card.id} data-slot="card-display">
      {image !== undefined && <img src={image} alt={card.name} data-slot="card-display-image" />}
    </div>
  );
}

export { CardDisplay, CardRenderProvider, useCardRenderEnvironment };
export type { CardDisplayProps };
