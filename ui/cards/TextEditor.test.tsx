import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { Card, FieldValue } from "../storage/types";
import { TextEditor } from "./TextEditor";

vi.mock("./SymbolGrid", () => ({ SymbolGrid: () => null }));

// The editor's text comes back through the state a while after each edit, as a save does.
function EditorWithLateState({ later }: { later: (apply: () => void) => void }) {
  const [value, setValue] = useState("Deals 2 damage.");
  const field: FieldValue = { name: "Rules", type: "text", value };
  const card: Card = { id: "1", categoryId: "c", name: "Salamander", properties: [field] };
  return (
    <TextEditor
      selectedCard={card}
      currentField={field}
      setCurrentField={() => {}}
      handleFieldChange={(_name, next) => later(() => setValue(next))}
    />
  );
}

afterEach(cleanup);

describe("the caret after a shortcut whose text arrives late", () => {
  const bolded = "{b}Deals{b} 2 damage.";

  it.each([
    ["nobody touched it", false, [3, 8]],
    ["the user clicked into the text meanwhile", true, [bolded.length, bolded.length]],
  ])("%s", (_case, userMoved, [start, end]) => {
    const waiting: (() => void)[] = [];
    render(<EditorWithLateState later={(apply) => waiting.push(apply)} />);
    const area = screen.getByLabelText<HTMLTextAreaElement>("Card text");
    area.focus();
    area.setSelectionRange(0, 5);
    fireEvent.keyDown(area, { key: "b", ctrlKey: true });
    if (userMoved) {
      fireEvent.pointerDown(area);
      area.setSelectionRange(area.value.length, area.value.length);
    }
    act(() => waiting.forEach((apply) => apply()));
    expect(area.value).toBe(bolded);
    expect([area.selectionStart, area.selectionEnd]).toEqual([start, end]);
  });
});
