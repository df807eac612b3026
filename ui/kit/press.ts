// One intent, one action. A person who double-clicks a button means to press
// it once; the second click must not confirm a delete the first one armed,
// delete the row that moved up under the pointer, or open a second dialog.
import { useRef, useState } from "react";

interface Press {
  /** The click count: 1 for a single click, 2 and more for the later clicks of a double or triple click, 0 for a key. */
  detail: number;
}

/** The second and later clicks of a double (or triple) click. A key press counts 0 and is never one. */
export function isRepeatedClick(event: Press): boolean {
  return event.detail > 1;
}

/** A click handler that drops the repeated clicks of a double click. */
export function oneClick<E extends Press>(handler: (event: E) => void): (event: E) => void {
  return (event) => {
    if (!isRepeatedClick(event)) handler(event);
  };
}

/** Wraps an action into a click handler; `busy` while one it started runs. */
export interface OneAtATime {
  (action: () => Promise<unknown>): (event: Press) => void;
  /**
   * An action started through this hook is running: its buttons say so
   * (`aria-disabled`) while they ignore presses, so a press is never dropped
   * without a sign.
   */
  busy: boolean;
}

/**
 * For buttons whose action waits (on a native dialog, a render, a write):
 * wraps an action into a click handler that drops the repeated clicks of a
 * double click and every press while an action started through the same hook
 * is still running. One hook may serve a whole list of buttons, so that one
 * of them runs at a time.
 */
export function useOneAtATime(): OneAtATime {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const wrap = (action: () => Promise<unknown>) => (event: Press) => {
    if (running.current || isRepeatedClick(event)) return;
    running.current = true;
    setBusy(true);
    // A throw before the action's first wait is caught like a rejection.
    new Promise((resolve) => resolve(action()))
      .catch((error: unknown) => console.error(error))
      .finally(() => {
        running.current = false;
        setBusy(false);
      });
  };
  return Object.assign(wrap, { busy });
}
