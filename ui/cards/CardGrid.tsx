import { useRef, useState, type MouseEvent } from "react";
import { CardFlip } from "../kit/CardFlip";
import { RefreshCcw, Search } from "lucide-react";

import { Input } from "../kit/Input";
import { chooseByKey } from "../kit/keyboard";
import { VirtualGrid } from "../kit/VirtualGrid";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/Select";
import { CardDisplay } from "../render/CardDisplay";
import type { Priority } from "../render/renderQueue";
import { firstFrontLayout, tileHeight } from "../render/tileSize";
import type { Card, Category, ProjectData } from "../storage/types";
import { cardName, cardsLike, searchCards } from "./cardEdits";

const ANY_CATEGORY = "clear";
const BLUR_DELAY_MS = 100;
const TILE_GAP = 32;
// The face not shown renders after every shown one.
const HIDDEN_FACE = 1000;

/** Five columns on a window at least 768 pixels wide, one on a narrower one. */
const gridColumns = () => (window.innerWidth >= 768 ? 5 : 1);

interface CardGridProps {
  cards: Card[];
  appData: ProjectData;
  onCardClick: (card: Card) => void;
  /** The card the form edits, whose tile is marked as the current one. */
  currentCardId?: string;
}

/** Both faces of a card, turning between them; layouts and categories are the state's own objects. */
function CardFaces({
  card,
  appData,
  flipped,
  onClick,
  width,
  distance,
}: {
  card: Card;
  appData: ProjectData;
  flipped: boolean;
  onClick?: () => void;
  /** The width the faces are shown at, in CSS pixels; absent shows them at full size. */
  width?: number;
  /** How far the tile is from the visible ones (0 when visible). */
  distance?: () => number;
}) {
  const category = appData.categories?.find((c) => c.id === card.categoryId);
  const front = category ? appData.layouts?.find((l) => l.id === category.layoutFrontsideId) : undefined;
  const back = category ? appData.layouts?.find((l) => l.id === category.layoutBacksideId) : undefined;
  const near = distance ?? (() => 0);
  const frontPriority: Priority = () => near() + (flipped ? HIDDEN_FACE : 0);
  const backPriority: Priority = () => near() + (flipped ? 0 : HIDDEN_FACE);
  return (
    <CardFlip isFlipped={flipped} flipDirection="horizontal">
      <div data-slot="card-front" onClick={onClick}>
        <CardDisplay card={card} layout={front} category={category} width={width} priority={frontPriority} />
      </div>
      <div data-slot="card-back" onClick={onClick}>
        <CardDisplay card={card} layout={back} category={category} width={width} priority={backPriority} />
      </div>
    </CardFlip>
  );
}

/** The project's cards as a grid of rendered tiles, searchable by name and filtered by category. */
function CardGrid({ cards, appData, onCardClick, currentCardId }: CardGridProps) {
  const [searchQuery, setSearchQuery] = useState("");
  const [displayedCards, setDisplayedCards] = useState(cards);
  const [suggestions, setSuggestions] = useState<Card[]>([]);
  const [selectedCategory, setSelectedCategory] = useState<Category>();
  const [flippedCards, setFlippedCards] = useState<Map<string, boolean>>(() => new Map());
  const [shownCards, setShownCards] = useState(cards);
  const blurTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  // A new card list (every change of the project's cards) shows every card again.
  if (shownCards !== cards) {
    setShownCards(cards);
    setDisplayedCards(cards);
  }

  const cardSearch = (text: string) => {
    const query = text.toLowerCase();
    setSearchQuery(query);
    const found = searchCards(cards, query, selectedCategory);
    setDisplayedCards(found);
    setSuggestions(found);
  };

  const handleSuggestionClick = (name: string) => {
    setSearchQuery(name);
    setDisplayedCards(cardsLike(cards, name));
    setSuggestions([]);
  };

  const handleBlur = () => {
    clearTimeout(blurTimer.current);
    blurTimer.current = setTimeout(() => setSuggestions([]), BLUR_DELAY_MS);
  };

  const chooseCategory = (value: string) => {
    const category = value === ANY_CATEGORY ? undefined : appData.categories?.find((c) => c.name === value);
    setSelectedCategory(category);
    setDisplayedCards(searchCards(cards, searchQuery, category));
    setSuggestions([]);
  };

  const handleFlip = (event: MouseEvent, cardId: string) => {
    event.stopPropagation();
    setFlippedCards((flipped) => new Map(flipped).set(cardId, !flipped.get(cardId)));
  };

  return (
    <div data-slot="card-grid" className="flex h-full min-h-0 flex-col gap-4">
      <div className="flex gap-2">
        <div className="relative flex-1">
          <Search className="pointer-events-none absolute left-2 top-1/2 size-4 -translate-y-1/2 text-muted-foreground" />
          <Input
            placeholder="Search"
            aria-label="Search"
            className="pl-8"
            value={searchQuery}
            onChange={(event) => cardSearch(event.target.value)}
            onBlur={handleBlur}
          />
          {suggestions.length > 0 && (
            <ul
              role="listbox"
              aria-label="Suggestions"
              className="absolute left-0 right-0 top-full z-20 max-h-60 overflow-y-auto rounded-md bg-neutral-900 text-white shadow-md"
            >
              {suggestions.map((card) => (
                <li
                  key={card.id}
                  role="option"
                  aria-selected={false}
                  className="cursor-pointer px-3 py-1 hover:bg-neutral-700"
                  onClick={() => handleSuggestionClick(card.name)}
                >
                  {card.name}
                </li>
              ))}
            </ul>
          )}
        </div>
        <Select value={selectedCategory ? selectedCategory.name : ""} onValueChange={chooseCategory}>
          <SelectTrigger className="w-56" aria-label="Category filter">
            <SelectValue placeholder="Select Category" />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value={ANY_CATEGORY}>Any Category</SelectItem>
            {(appData.categories ?? [])
              .filter((c) => c.name !== "")
              .map((c) => (
                <SelectItem key={c.id} value={c.name}>
                  {c.name}
                </SelectItem>
              ))}
          </SelectContent>
        </Select>
      </div>
      <VirtualGrid
        type="always"
        items={displayedCards}
        columns={gridColumns}
        gap={TILE_GAP}
        rowHeight={(columnWidth) => tileHeight(firstFrontLayout(displayedCards, appData), columnWidth)}
        itemKey={(card) => card.id}
        data-slot="card-grid-tiles"
        renderItem={(card, place) => (
          <div
            data-slot="card-tile"
            data-card-id={card.id}
            className="group relative flex justify-center hover:outline-2 hover:outline-sidebar-ring [&_img]:h-auto [&_img]:max-w-full"
          >
            <div
              role="button"
              tabIndex={0}
              aria-label={cardName(card)}
              aria-current={card.id === currentCardId ? "true" : undefined}
              className="rounded-md"
              onKeyDown={(event) => chooseByKey(event, () => onCardClick(card))}
            >
              <CardFaces
                card={card}
                appData={appData}
                flipped={flippedCards.get(card.id) === true}
                onClick={() => onCardClick(card)}
                width={place.width}
                distance={place.distance}
              />
            </div>
            <button
              type="button"
              aria-label={`Flip card ${cardName(card)}`}
              onClick={(event) => handleFlip(event, card.id)}
              className="pointer-events-none absolute right-1 top-1 rounded-full bg-background/80 p-1 opacity-0 group-hover:pointer-events-auto group-hover:opacity-100 group-focus-within:pointer-events-auto group-focus-within:opacity-100"
            >
              <RefreshCcw className="size-4" />
            </button>
          </div>
        )}
      />
    </div>
  );
}

export { CardFaces, CardGrid };
export type { CardGridProps };
