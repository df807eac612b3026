import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";

import { Button } from "../kit/Button";
import { ColorField, sixDigitColour } from "../kit/ColorField";
import { Input } from "../kit/Input";
import { Label } from "../kit/Label";
import { ScrollArea } from "../kit/ScrollArea";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/Select";
import type { Card, FieldValue } from "../storage/types";
import { SymbolGrid } from "./SymbolGrid";
import {
  BOLD,
  DEFAULT_COLOR,
  DEFAULT_FONT_SIZE,
  ITALIC,
  colorToken,
  fontSizeToken,
  insertToken,
  symbolToken,
  wrapForShortcut,
} from "./textInsert";

interface TextEditorProps {
  selectedCard: Card;
  currentField: FieldValue | undefined;
  setCurrentField: (field: FieldValue) => void;
  handleFieldChange: (fieldName: string, newValue: string) => void;
}

interface CommandLineProps {
  onInsert: (token: string) => void;
}

/** The row of markup buttons under the text area. */
function CommandLine({ onInsert }: CommandLineProps) {
  const [fontSize, setFontSize] = useState(DEFAULT_FONT_SIZE);
  const [colour, setColour] = useState(DEFAULT_COLOR);
  const applyFontSize = () => onInsert(fontSizeToken(fontSize));
  // The buttons must not take the focus, so the caret stays where the user left it.
  const keepFocus = (event: React.MouseEvent) => event.preventDefault();

  return (
    <div data-slot="command-line" className="grid grid-cols-6 gap-2">
      <Button variant="outline" onMouseDown={keepFocus} onClick={() => onInsert(ITALIC)}>
        Italics
      </Button>
      <Button variant="outline" onMouseDown={keepFocus} onClick={() => onInsert(BOLD)}>
        Bold
      </Button>
      <div className="col-span-2 flex gap-2">
        <Button variant="outline" onMouseDown={keepFocus} onClick={applyFontSize}>
          Font Size
        </Button>
        <Input
          type="number"
          min="1"
          aria-label="Font size factor"
          value={fontSize}
          onChange={(event) => setFontSize(event.target.value)}
        />
      </div>
      <div className="col-span-2 flex gap-2">
        <Button variant="outline" onMouseDown={keepFocus} onClick={() => onInsert(colorToken(colour))}>
          Color
        </Button>
        <ColorField
          label="Text color"
          value={colour}
          pickerValue={colour}
          onPick={setColour}
          accept={sixDigitColour}
          onText={setColour}
        />
      </div>
    </div>
  );
}

/** Edits one text property of a card and writes the markup for it. */
function TextEditor({ selectedCard, currentField, setCurrentField, handleFieldChange }: TextEditorProps) {
  const textArea = useRef<HTMLTextAreaElement>(null);
  const text = currentField?.type === "text" ? (currentField.value ?? "") : "";
  const textProperties = selectedCard.properties.filter((p) => p.type === "text" && p.name !== "");

  // The caret an edit of ours asks for, placed once the text area shows that edit's text. The
  // new text arrives through the state, which may be after further renders; a key or click of
  // the user's meanwhile wins, so a late edit never moves the caret the user has just placed.
  const pendingCaret = useRef<{ text: string; start: number; end: number } | null>(null);
  const applyPendingCaret = () => {
    const area = textArea.current;
    const pending = pendingCaret.current;
    if (!area || !pending || area.value !== pending.text) return;
    pendingCaret.current = null;
    area.focus();
    area.setSelectionRange(pending.start, pending.end);
  };
  useLayoutEffect(applyPendingCaret);

  const placeCaret = (text: string, start: number, end = start) => {
    pendingCaret.current = { text, start, end };
    applyPendingCaret();
  };

  const insertTextAtCursor = (token: string) => {
    const area = textArea.current;
    if (!currentField || !area) return;
    const result = insertToken(text, area.selectionStart, area.selectionEnd, token);
    handleFieldChange(currentField.name, result.text);
    placeCaret(result.text, result.caret);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    pendingCaret.current = null;
    const area = event.currentTarget;
    const wrapped = wrapForShortcut(area.value, area.selectionStart, area.selectionEnd, event);
    if (!wrapped || !currentField) return;
    // Claiming the key also keeps the sidebar's Ctrl+B from toggling it.
    event.preventDefault();
    handleFieldChange(currentField.name, wrapped.text);
    placeCaret(wrapped.text, wrapped.selectionStart, wrapped.selectionEnd);
  };

  const handleSymbolClick = (name: string) => {
    if (currentField) insertTextAtCursor(symbolToken(name));
  };

  const chooseField = (name: string) => {
    const field = selectedCard.properties.find((p) => p.name === name && p.type === "text");
    if (field) setCurrentField(field);
  };

  return (
    <div data-slot="text-editor" className="flex h-full w-1/2 flex-col gap-6 p-6">
      <div className="flex flex-col gap-2">
        <Label>Text Element</Label>
        <Select value={currentField?.name ?? ""} onValueChange={chooseField}>
          <SelectTrigger aria-label="Text Element">
            <SelectValue placeholder="Select a field" />
          </SelectTrigger>
          <SelectContent>
            {textProperties.map((p) => (
              <SelectItem key={p.name} value={p.name}>
                {p.name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <textarea
        ref={textArea}
        aria-label="Card text"
        value={text}
        onChange={(event) => {
          if (currentField) handleFieldChange(currentField.name, event.target.value);
        }}
        onKeyDown={handleKeyDown}
        onPointerDown={() => (pendingCaret.current = null)}
        className="min-h-0 flex-1 resize-none rounded-md border bg-background p-4"
      />
      <CommandLine onInsert={insertTextAtCursor} />
      <ScrollArea type="always" className="h-64">
        <SymbolGrid handleSymbolClick={handleSymbolClick} />
      </ScrollArea>
    </div>
  );
}

export { CommandLine, TextEditor };
export type { TextEditorProps };
