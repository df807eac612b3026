import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { Palette } from "lucide-react";

import { Nav } from "../frame/Nav";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { chooseByKey } from "../kit/keyboard";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/Dialog";
import { Input } from "../kit/Input";
import { CardDisplay } from "../render/CardDisplay";
import type { Card } from "../storage/types";
import { CardComponent } from "./CardComponent";
import {
  backOf,
  coveredCards,
  DECK_CARD,
  TABLE_CARD,
  DEFAULT_BACKGROUND,
  deckPositionFor,
  drawTop,
  FLIGHT_CLEAR_MS,
  FLIGHT_MS,
  landingPosition,
  moveTableCard,
  onTable,
  shuffle,
  type Point,
  type RandomSource,
  type Size,
  type TableCard,
} from "./deck";

interface AnimatingCard {
  id: string;
  card: Card;
  startPosition: Point;
  endPosition: Point;
  categoryId: string;
}

const overlayButton = "z-10 border border-gray-400 bg-white/70 text-black hover:bg-white/90";

export function CardTableSimulator({ random = Math.random }: { random?: RandomSource }) {
  const { appData } = useUserContext();
  const cards = appData.cards;
  const categories = appData.categories ?? [];
  const layouts = appData.layouts ?? [];
  const table = useRef<HTMLDivElement>(null);

  const [cardsInDeck, setCardsInDeck] = useState<Card[]>([]);
  const [tableCards, setTableCards] = useState<TableCard[]>([]);
  const [deckPosition, setDeckPosition] = useState<Point>({ x: 0, y: 0 });
  const [animatingCard, setAnimatingCard] = useState<AnimatingCard | undefined>(undefined);
  const [backgroundImage, setBackgroundImage] = useState<string | undefined>(undefined);
  const [showBgPopup, setShowBgPopup] = useState(false);
  const [selectedFile, setSelectedFile] = useState<File | undefined>(undefined);

  // Inside the border, which is where every position on the table is measured from.
  const innerSize = (): Size | undefined => {
    const element = table.current;
    return element ? { width: element.clientWidth, height: element.clientHeight } : undefined;
  };

  const updateDeckPosition = useCallback(() => {
    const element = table.current;
    if (!element) return;
    setDeckPosition(deckPositionFor({ width: element.clientWidth, height: element.clientHeight }));
  }, []);

  useEffect(() => {
    updateDeckPosition();
    window.addEventListener("resize", updateDeckPosition);
    return () => window.removeEventListener("resize", updateDeckPosition);
  }, [updateDeckPosition]);

  // A new card list, or a table of a new width, gets a freshly shuffled deck.
  useEffect(() => {
    if (cards.length === 0 || deckPosition.x === 0) return;
    setCardsInDeck(shuffle(cards, random));
    setTableCards([]);
  }, [cards, deckPosition.x, random]);

  useEffect(() => {
    if (!animatingCard) return;
    const timer = setTimeout(() => setAnimatingCard(undefined), FLIGHT_CLEAR_MS);
    return () => clearTimeout(timer);
  }, [animatingCard]);

  // Keeps the background's object URL alive exactly as long as it is shown.
  useEffect(() => {
    if (!backgroundImage) return;
    return () => URL.revokeObjectURL(backgroundImage);
  }, [backgroundImage]);

  const resetTable = () => {
    if (cards.length === 0) return;
    setCardsInDeck(shuffle(cards, random));
    setTableCards([]);
    setAnimatingCard(undefined);
  };

  const drawCard = () => {
    if (animatingCard) return;
    const drawn = drawTop(cardsInDeck);
    if (!drawn) return;
    const endPosition = landingPosition(innerSize());
    setCardsInDeck(drawn.rest);
    setAnimatingCard({
      id: drawn.card.id,
      card: drawn.card,
      startPosition: deckPosition,
      endPosition,
      categoryId: drawn.card.categoryId,
    });
    // The flying card lies above its table card until it lands on it.
    setTableCards((current) => [...current, onTable(drawn.card, endPosition)]);
  };

  const getDeckCardBack = () => backOf(cardsInDeck[0], categories, layouts);

  const handleCardDrag = (id: string, position: Point) =>
    setTableCards((current) => moveTableCard(current, id, position));

  const toggleBackgroundPopup = () => setShowBgPopup((open) => !open);

  const handleFileChange = (files: FileList | null) => {
    const file = files?.[0];
    if (file) setSelectedFile(file);
  };

  const setCustomBackground = () => {
    if (!selectedFile) return;
    setBackgroundImage(URL.createObjectURL(selectedFile));
    setShowBgPopup(false);
  };

  const resetToDefaultBackground = () => {
    setBackgroundImage(undefined);
    setSelectedFile(undefined);
    setShowBgPopup(false);
  };

  const tableStyle: CSSProperties = backgroundImage
    ? {
        backgroundImage: `url("${backgroundImage}")`,
        backgroundSize: "cover",
        backgroundPosition: "center",
        backgroundRepeat: "no-repeat",
      }
    : { backgroundColor: DEFAULT_BACKGROUND };

  const deckBack = getDeckCardBack();
  const covered = useMemo(() => coveredCards(tableCards), [tableCards]);
  const flyingBack = animatingCard ? backOf(animatingCard.card, categories, layouts) : undefined;

  return (
    <div
      ref={table}
      data-testid="card-table"
      className="relative h-full min-h-0 w-full overflow-hidden rounded-[0.75rem] border-4 border-border"
      style={tableStyle}
    >
      <Button
        variant="outline"
        size="icon"
        aria-label="Change table background"
        className={`absolute left-2 top-2 ${overlayButton}`}
        onClick={toggleBackgroundPopup}
      >
        <Palette />
      </Button>
      <div
        className={`absolute left-14 top-2 rounded-md px-3 py-1.5 text-sm ${overlayButton}`}
        data-testid="deck-count"
      >
        Cards: {cardsInDeck.length}
      </div>
      <Button variant="outline" className={`absolute right-2 top-2 ${overlayButton}`} onClick={resetTable}>
        Reset Table
      </Button>

      {deckPosition.x !== 0 && cardsInDeck.length > 0 && (
        <div
          role="button"
          aria-label="Deck"
          tabIndex={0}
          data-testid="deck"
          className="absolute z-[2] cursor-pointer overflow-hidden rounded-md shadow-lg"
          style={{ left: deckPosition.x, top: deckPosition.y, width: DECK_CARD.width, height: DECK_CARD.height }}
          onClick={drawCard}
          onKeyDown={(event) => chooseByKey(event, drawCard)}
        >
          {deckBack ? (
            <div className="h-full w-full rounded-md border-2 border-gray-300 [&_img]:max-w-full">
              <CardDisplay
                card={cardsInDeck[0]}
                layout={deckBack.layout}
                category={deckBack.category}
                width={DECK_CARD.width}
              />
            </div>
          ) : (
            <div className="flex h-full w-full items-center justify-center rounded-md border-2 border-gray-300 bg-white text-center text-sm text-gray-700">
              Deck ({cardsInDeck.length})
            </div>
          )}
        </div>
      )}

      {tableCards.map((card) => (
        <CardComponent
          key={card.id}
          covered={covered.has(card.id)}
          card={card}
          initialPosition={card.position}
          layouts={layouts}
          categories={categories}
          onDrag={handleCardDrag}
        />
      ))}

      {animatingCard && appData.categories && (
        <div
          key={animatingCard.id}
          data-testid="flying-card"
          className="absolute left-0 top-0 z-50 overflow-hidden rounded-md border-2 border-gray-300 shadow-2xl"
          style={
            {
              "--start-x": `${animatingCard.startPosition.x}px`,
              "--start-y": `${animatingCard.startPosition.y}px`,
              "--end-x": `${animatingCard.endPosition.x}px`,
              "--end-y": `${animatingCard.endPosition.y}px`,
              animation: `slideAndGrowCard ${FLIGHT_MS}ms ease-out forwards`,
            } as CSSProperties
          }
        >
          {flyingBack && (
            <div className="h-full w-full bg-white [&_img]:max-w-full">
              <CardDisplay
                card={animatingCard.card}
                layout={flyingBack.layout}
                category={flyingBack.category}
                width={TABLE_CARD.width}
              />
            </div>
          )}
        </div>
      )}

      <Dialog open={showBgPopup} onOpenChange={setShowBgPopup}>
        <DialogContent className="max-w-[28rem]">
          <DialogHeader>
            <DialogTitle>Change Table Background</DialogTitle>
            <DialogDescription>Select an image file to use as the table background.</DialogDescription>
          </DialogHeader>
          <Input
            type="file"
            accept="image/*"
            aria-label="Background image"
            onChange={(event) => handleFileChange(event.target.files)}
          />
          {selectedFile && <p className="text-sm text-muted-foreground">Selected: {selectedFile.name}</p>}
          <DialogFooter>
            <Button variant="outline" onClick={resetToDefaultBackground}>
              Reset to Default
            </Button>
            <Button disabled={!selectedFile} onClick={setCustomBackground}>
              Apply Background
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}

export function CardTable() {
  return (
    <Nav title="Card Table">
      <div className="flex h-full min-h-0 flex-1 flex-col gap-4 p-4">
        <CardTableSimulator />
      </div>
    </Nav>
  );
}
