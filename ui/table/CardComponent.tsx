import { useEffect, useRef, useState } from "react";
import { DraggableCore, type DraggableData, type DraggableEventHandler } from "react-draggable";
import { CardFlip } from "../kit/CardFlip";
import { chooseByKey } from "../kit/keyboard";

import { CardDisplay } from "../render/CardDisplay";
import type { Category, Layout } from "../storage/types";
import { cardName } from "../cards/cardEdits";
import { DECK_CARD, FLIP_DELAY_MS, isClick, TABLE_CARD, tableTileOf, type Point, type TableCard } from "./deck";

type PointerEvent = MouseEvent | TouchEvent;

function pressPoint(event: PointerEvent): Point {
  if ("touches" in event) {
    const touch = event.touches[0] ?? event.changedTouches[0];
    return { x: touch?.clientX ?? 0, y: touch?.clientY ?? 0 };
  }
  return { x: event.clientX, y: event.clientY };
}

function releasePoint(event: PointerEvent): Point {
  if ("changedTouches" in event) {
    const touch = event.changedTouches[0];
    return { x: touch?.clientX ?? 0, y: touch?.clientY ?? 0 };
  }
  return { x: event.clientX, y: event.clientY };
}

/** Keeps the whole card on the table, its top left corner first where it cannot fit. */
function withinTable(card: HTMLElement | null, at: Point): Point {
  const table = card?.parentElement;
  if (!card || !table) return at;
  const right = table.clientWidth - card.offsetWidth;
  const bottom = table.clientHeight - card.offsetHeight;
  return { x: Math.max(0, Math.min(at.x, right)), y: Math.max(0, Math.min(at.y, bottom)) };
}

interface CardComponentProps {
  card: TableCard;
  initialPosition: Point;
  layouts: readonly Layout[];
  categories: readonly Category[];
  onDrag: (id: string, position: Point) => void;
  /** Lies wholly under another card: its faces are not rendered until it shows. */
  covered?: boolean;
}

// The face not shown renders after the shown one.
const HIDDEN_FACE = 1000;

/** One card on the table: dragged anywhere on it, turned over by a click. */
export function CardComponent({
  card,
  initialPosition,
  layouts,
  categories,
  onDrag,
  covered = false,
}: CardComponentProps) {
  const node = useRef<HTMLDivElement>(null);
  // A drawn card lies face down.
  const [isFlipped, setIsFlipped] = useState(true);
  const press = useRef<{ at: Point; time: number }>({ at: { x: 0, y: 0 }, time: 0 });
  const grip = useRef<{ from: Point; pointer: Point }>(undefined);
  const [dragAt, setDragAt] = useState<Point>();
  const flipTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(flipTimer.current), []);

  const tile = tableTileOf(card, categories, layouts);

  // A press is timed by when its events happened, not by when the page got
  // to them: on a busy machine a quick click reaches a late handler, and the
  // clock read there would call it a long press.
  const handleDragStart: DraggableEventHandler = (event, data) => {
    event.preventDefault();
    press.current = { at: pressPoint(event as PointerEvent), time: event.timeStamp };
    grip.current = { from: initialPosition, pointer: { x: data.x, y: data.y } };
  };

  // Where the card is follows from where the pointer is now against where it
  // was pressed, never from adding up moves: a busy page takes several moves
  // before it draws again, and a sum kept in state would drop all but the last.
  const placeFor = (data: DraggableData): Point => {
    if (!grip.current) return initialPosition;
    const { from, pointer } = grip.current;
    return withinTable(node.current, { x: from.x + data.x - pointer.x, y: from.y + data.y - pointer.y });
  };

  const handleDrag: DraggableEventHandler = (_event, data) => {
    setDragAt(placeFor(data));
  };

  const turnOver = () => {
    if (tile.kind === "missing") return;
    clearTimeout(flipTimer.current);
    flipTimer.current = setTimeout(() => setIsFlipped((flipped) => !flipped), FLIP_DELAY_MS);
  };

  const handleDragStop: DraggableEventHandler = (event, data) => {
    onDrag(card.id, placeFor(data));
    grip.current = undefined;
    setDragAt(undefined);
    const release = releasePoint(event as PointerEvent);
    if (!isClick(press.current.at, press.current.time, release, event.timeStamp)) return;
    turnOver();
  };

  const at = dragAt ?? initialPosition;
  return (
    <DraggableCore nodeRef={node} onStart={handleDragStart} onDrag={handleDrag} onStop={handleDragStop}>
      <div
        ref={node}
        style={{ transform: `translate(${at.x}px,${at.y}px)` }}
        className="absolute left-0 top-0 z-[5] cursor-pointer rounded-md"
        role="button"
        tabIndex={0}
        aria-label={cardName(card)}
        onKeyDown={(event) => chooseByKey(event, turnOver)}
        data-testid="table-card"
        data-card-id={card.id}
        data-face={tile.kind === "missing" ? undefined : isFlipped ? "back" : "front"}
      >
        {tile.kind === "missing" ? (
          <div
            className="flex items-center justify-center rounded-md bg-gray-300 p-1 text-center text-xs text-gray-600"
            style={{ width: DECK_CARD.width, height: DECK_CARD.height }}
          >
            Missing data for card {card.id}
          </div>
        ) : covered ? (
          <div className="rounded-md bg-white" style={{ width: TABLE_CARD.width, height: TABLE_CARD.height }} />
        ) : (
          <div className="[&_img]:max-w-full" style={{ width: TABLE_CARD.width, height: TABLE_CARD.height }}>
            <CardFlip isFlipped={isFlipped} flipDirection="horizontal">
              <CardDisplay
                card={card}
                layout={tile.front}
                category={tile.category}
                width={TABLE_CARD.width}
                priority={isFlipped ? HIDDEN_FACE : 0}
              />
              {tile.back ? (
                <CardDisplay
                  card={card}
                  layout={tile.back}
                  category={tile.category}
                  width={TABLE_CARD.width}
                  priority={isFlipped ? 0 : HIDDEN_FACE}
                />
              ) : (
                // A category without a back layout gives a plain back.
                <div
                  data-testid="plain-back"
                  className="rounded-md border-2 border-gray-300 bg-white"
                  style={{ width: TABLE_CARD.width, height: TABLE_CARD.height }}
                />
              )}
            </CardFlip>
          </div>
        )}
      </div>
    </DraggableCore>
  );
}
