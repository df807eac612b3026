// A person at the keyboard: keys pressed one at a time at a person's pace,
// Tab pressed until the focus is on what is wanted, and what has the focus and
// what alerts came up, as a screen reader would tell them.
import { Key } from "selenium-webdriver";
import type { AppSession } from "./app";

export interface Focused {
  tag: string;
  id: string;
  text: string;
  label: string;
  placeholder: string;
  role: string;
  // Whether it shows that it has the focus.
  ring: boolean;
  value: string;
  invalid: string;
  // The text of what its aria-describedby names.
  description: string;
}

const KEY_GAP_MS = 40;

export function keyboardOf(app: Pick<AppSession, "driver" | "run">) {
  const focused = () =>
    app.run<Focused>(`
      const el = document.activeElement;
      const style = el ? getComputedStyle(el) : null;
      const circle = el?.querySelector?.(":scope > circle");
      const described = (el?.getAttribute?.("aria-describedby") ?? "").split(/\\s+/).filter(Boolean)
        .map((id) => { const d = document.getElementById(id); return (d?.getAttribute("aria-label") || d?.textContent || "").trim(); }).join(" ");
      done({
        tag: el?.tagName.toLowerCase() ?? "",
        id: el?.id ?? "",
        text: (el?.textContent ?? "").trim().slice(0, 80),
        label: el?.getAttribute?.("aria-label") ?? "",
        placeholder: el?.getAttribute?.("placeholder") ?? "",
        role: el?.getAttribute?.("role") ?? "",
        ring: !!style && ((style.boxShadow !== "none" && style.boxShadow !== "") || style.outlineStyle !== "none"
          || (circle ? Number(circle.style.strokeWidth) > 1 : false)),
        value: el?.value ?? "",
        invalid: el?.getAttribute?.("aria-invalid") ?? "",
        description: described,
      });`);

  const keys = async (...sequence: string[]) => {
    const actions = app.driver.actions({ async: true });
    for (const key of sequence) actions.sendKeys(key).pause(KEY_GAP_MS);
    await actions.perform();
  };

  // Typed one key at a time, at a person's pace.
  const type = (text: string) => keys(...text.split(""));

  // Tabs forward (or back, with Shift) until the focus is on what `wanted`
  // accepts; fails when a whole round of the page never gets there.
  async function tabTo(
    what: string,
    wanted: (f: Focused) => boolean,
    { limit = 120, back = false }: { limit?: number; back?: boolean } = {},
  ): Promise<Focused> {
    for (let i = 0; i < limit; i++) {
      const now = await focused();
      if (wanted(now)) return now;
      await keys(back ? Key.chord(Key.SHIFT, Key.TAB) : Key.TAB);
    }
    throw new Error(`Tab never reached ${what}`);
  }

  // Tabs to what `wanted` accepts and presses `key` there.
  async function choose(what: string, wanted: (f: Focused) => boolean, key: string = Key.ENTER): Promise<Focused> {
    const reached = await tabTo(what, wanted);
    await keys(key);
    return reached;
  }

  // Ctrl+A, as a person presses it: the control key held down over the A.
  const selectAll = () =>
    app.driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys("a")
      .keyUp(Key.CONTROL)
      .pause(KEY_GAP_MS)
      .perform();

  // Into the category tree by Tab, then to the node named `name` by its arrow keys, from the top.
  async function treeNode(name: string): Promise<void> {
    await tabTo("the category tree", (f) => f.role === "treeitem");
    await keys(Key.HOME);
    for (let i = 0; i < 20; i++) {
      const now = await focused();
      if (now.role === "treeitem" && (now.label === name || now.text.endsWith(name))) return;
      await keys(Key.ARROW_DOWN);
    }
    throw new Error(`the arrow keys never reached the ${name} node`);
  }

  return { focused, keys, type, tabTo, choose, selectAll, treeNode };
}

/** Accepts what is named `name`, by its label or, without one, by its text. */
export const named = (name: string) => (f: Focused) => f.label === name || (f.label === "" && f.text === name);

/** Accepts the input whose placeholder or label is `placeholder`. */
export const input = (placeholder: string) => (f: Focused) =>
  f.tag === "input" && (f.placeholder === placeholder || f.label === placeholder);

/**
 * From now on, each alert put in the page is noted with the words it holds as
 * it comes: a screen reader reads an alert when it appears, so one put up
 * empty and filled afterwards is heard as nothing. Calling it again starts
 * the notes afresh.
 */
export const listenForAlerts = (app: Pick<AppSession, "run">) =>
  app.run(`
    window.__ovAlerts = [];
    if (!window.__ovAlertWatch) {
      const note = (node) => {
        if (!(node instanceof Element)) return;
        for (const alert of [node, ...node.querySelectorAll("[role=alert]")])
          if (alert.getAttribute("role") === "alert") window.__ovAlerts.push(alert.textContent.trim());
      };
      window.__ovAlertWatch = new MutationObserver((records) => records.forEach((r) => r.addedNodes.forEach(note)));
      window.__ovAlertWatch.observe(document.body, { childList: true, subtree: true });
    }
    done();`);

/** The words of each alert that came up since `listenForAlerts`, in order. */
export const alertsHeard = (app: Pick<AppSession, "run">) => app.run<string[]>("done([...(window.__ovAlerts ?? [])])");
