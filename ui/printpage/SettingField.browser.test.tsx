// A print setting typed with real keys in Chromium: every edit is judged with
// the selection it replaces, and a refused key changes neither the text nor
// the selection.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { useState } from "react";
import { userEvent } from "vitest/browser";
import { afterEach, describe, expect, it } from "vitest";

import type { SettingKind } from "../print";
import { SettingField } from "./SettingField";

afterEach(cleanup);

// The setting as the page holds it, beside the field.
function Setting({ kind, initial }: { kind: SettingKind; initial: string }) {
  const [text, setText] = useState(initial);
  return (
    <>
      <SettingField id="setting" label="Page Width" kind={kind} value={text} onChange={setText} />
      <output data-testid="setting">{text}</output>
      <button>elsewhere</button>
    </>
  );
}

const field = () => document.getElementById("setting") as HTMLInputElement;
const setting = () => document.querySelector("output")!.textContent;

describe("a print setting", () => {
  it.each<[string, SettingKind, string, string[], string, string, string]>([
    // case, kind, first text, keys, shown, setting while typing, shown once left
    [
      "a point over a selection begins a number",
      "decimal",
      "8.5",
      ["{Control>}a{/Control}", ".", "5"],
      ".5",
      ".5",
      "0.5",
    ],
    [
      "letters over a selection are refused and keep it",
      "decimal",
      "8.5",
      ["{Control>}a{/Control}", "a", "b", "c"],
      "8.5",
      "8.5",
      "8.5",
    ],
    [
      "a refused key keeps the selection for the next",
      "decimal",
      "8.5",
      ["{Control>}a{/Control}", "a", "7"],
      "7",
      "7",
      "7",
    ],
    ["a refused key keeps the caret where it was", "decimal", "8.5", ["{Home}", "x", "1"], "18.5", "18.5", "18.5"],
    [
      "text after a number is taken and dropped once left",
      "decimal",
      "8.5",
      ["{Control>}a{/Control}", "9", "x"],
      "9x",
      "9x",
      "9",
    ],
    [
      "a sign alone shows, the setting waits for a digit",
      "decimal",
      "8.5",
      ["{Control>}a{/Control}", "-"],
      "-",
      "8.5",
      "8.5",
    ],
    ["a field cannot be emptied", "decimal", "8.5", ["{Control>}a{/Control}", "{Backspace}"], "8.5", "8.5", "8.5"],
    ["a whole field takes no point before a digit", "whole", "100", ["{Control>}a{/Control}", ".", "5"], "5", "5", "5"],
    ["a whole field settles to its whole number", "whole", "100", ["{End}", ".", "7"], "100.7", "100.7", "100"],
    ["a text field takes anything", "text", "#000f", ["{Control>}a{/Control}", "r", "e", "d"], "red", "red", "red"],
  ])("%s", async (_case, kind, initial, keys, shown, typing, left) => {
    render(<Setting kind={kind} initial={initial} />);
    await userEvent.click(field());
    for (const key of keys) await userEvent.keyboard(key);
    expect(field().value).toBe(shown);
    expect(setting()).toBe(typing);
    await userEvent.click(document.querySelector("button")!);
    expect(field().value).toBe(left);
    expect(setting()).toBe(left);
  });
});
