// What a press outside an open dialog or sheet means. It dismisses the
// overlay, but for two presses: the second press of the double click whose
// first press opened it (a double click is one intent, and the overlay that
// appeared under the pointer must not take its second click for a dismissal),
// and a press on what stands above every overlay (the save notice).

/** Marks an element that stands above the overlays and may be used while one is open. */
export const ABOVE_OVERLAYS = "data-above-overlays";

// The longest time between the two presses of a double click on the desktops
// this runs on, and how far apart they may be.
const DOUBLE_CLICK_MS = 500;
const DOUBLE_CLICK_PX = 8;

interface Press {
  time: number;
  x: number;
  y: number;
}

// The two latest presses anywhere in the page. The listener catches each
// press before any overlay hears of it, so when an overlay asks, the press
// before the one at hand is the one that opened it, if a press did: any
// earlier press outside it would have dismissed it.
let lastPress: Press | undefined;
let pressBefore: Press | undefined;
if (typeof document !== "undefined")
  document.addEventListener(
    "pointerdown",
    (event) => {
      pressBefore = lastPress;
      lastPress = { time: event.timeStamp, x: event.clientX, y: event.clientY };
    },
    true,
  );

/** The second press of a double click whose first press was `first`. */
export function isSecondPress(first: Press | undefined, second: Press): boolean {
  return (
    first !== undefined &&
    second.time - first.time >= 0 &&
    second.time - first.time < DOUBLE_CLICK_MS &&
    Math.hypot(second.x - first.x, second.y - first.y) <= DOUBLE_CLICK_PX
  );
}

type OutsideEvent = CustomEvent<{ originalEvent: PointerEvent | FocusEvent }>;
type Handler<E> = ((event: E) => void) | undefined;

/** Handlers for an overlay's content that keep it open for those two presses. */
export function outsidePressHandlers(
  onPointerDownOutside: Handler<CustomEvent<{ originalEvent: PointerEvent }>>,
  onInteractOutside: Handler<OutsideEvent>,
) {
  return {
    onPointerDownOutside(event: CustomEvent<{ originalEvent: PointerEvent }>) {
      onPointerDownOutside?.(event);
      const press = event.detail.originalEvent;
      if (isSecondPress(pressBefore, { time: press.timeStamp, x: press.clientX, y: press.clientY }))
        event.preventDefault();
    },
    onInteractOutside(event: OutsideEvent) {
      onInteractOutside?.(event);
      if (event.target instanceof Element && event.target.closest(`[${ABOVE_OVERLAYS}]`)) event.preventDefault();
    },
  };
}
