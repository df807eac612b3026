import type { KeyboardEvent } from "react";

/** Enter and Space choose a focused item that is not a native button, as a button's click would. */
export function chooseByKey(event: KeyboardEvent, choose: () => void): void {
  if (event.defaultPrevented || event.target !== event.currentTarget) return;
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  choose();
}
