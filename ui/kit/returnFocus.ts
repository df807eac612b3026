import * as React from "react";

type AutoFocusHandler = ((event: Event) => void) | undefined;

/**
 * Gives the keyboard focus back to whatever opened an overlay once it closes.
 * The primitives only do this for their own trigger; our dialogs are mostly opened
 * from state, from a menu item or from a button elsewhere, and focus would fall to the
 * page body, so a keyboard user would start again from the top.
 */
export function useReturnFocus(onOpenAutoFocus: AutoFocusHandler, onCloseAutoFocus: AutoFocusHandler) {
  const opener = React.useRef<HTMLElement | null>(null);
  return {
    onOpenAutoFocus(event: Event) {
      // Focus has not moved into the overlay yet: the active element opened it.
      const active = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      opener.current = menuButtonOf(active) ?? active;
      onOpenAutoFocus?.(event);
    },
    onCloseAutoFocus(event: Event) {
      onCloseAutoFocus?.(event);
      if (event.defaultPrevented) return;
      const target = focusTarget(opener.current);
      opener.current = null;
      if (!target) return;
      event.preventDefault();
      target.focus();
    },
  };
}

function focusTarget(opener: HTMLElement | null): HTMLElement | null {
  if (!opener || opener === document.body) return null;
  if (opener.isConnected) return opener;
  return null;
}

/** A menu item that opens an overlay is gone once the menu closes; its menu's button stands in. */
export function menuButtonOf(element: Element | null): HTMLElement | null {
  const menu = element?.closest('[role="menu"]');
  const id = menu?.getAttribute("aria-labelledby");
  const button = id ? document.getElementById(id) : null;
  return button instanceof HTMLElement ? button : null;
}
