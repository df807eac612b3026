import { message } from "../native/dialog";

/** The page's alert: a native message box that the page does not wait for. */
export function pageAlert(text: string): void {
  message(text, { title: "ombrelvistan", kind: "info" }).catch((error: unknown) => {
    console.error("Could not show the message box:", error);
  });
}
