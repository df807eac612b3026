import { useEffect, useRef, useState } from "react";

import { Input } from "../kit/Input";
import { Label } from "../kit/Label";
import { acceptsEdit, beginsNumber, settledText, type SettingKind } from "../print";

interface Selection {
  start: number | null;
  end: number | null;
  direction: "forward" | "backward" | "none" | null;
}

/**
 * One print setting's text field. Every edit is judged as a whole, with what
 * it replaced: a key typed over a selection replaces it, a refused edit leaves
 * the text and its selection as they were (so the next key replaces the same
 * selection), and a number only begun ("." of ".5") shows without changing the
 * setting. Leaving the field writes the setting in its settled form.
 */
export function SettingField({
  id,
  label,
  kind,
  value,
  onChange,
}: {
  id: string;
  label: string;
  kind: SettingKind;
  value: string;
  onChange: (text: string) => void;
}) {
  const [begun, setBegun] = useState<string>();
  const shown = begun ?? value;
  const input = useRef<HTMLInputElement>(null);
  // The selection before the edit under way, to put back when it is refused.
  const before = useRef<Selection>({ start: null, end: null, direction: null });
  useEffect(() => {
    const element = input.current;
    if (!element) return;
    const note = () => {
      before.current = {
        start: element.selectionStart,
        end: element.selectionEnd,
        direction: element.selectionDirection,
      };
    };
    element.addEventListener("beforeinput", note);
    return () => element.removeEventListener("beforeinput", note);
  }, []);

  return (
    <div className="grid gap-1">
      <Label htmlFor={id}>{label}</Label>
      <Input
        ref={input}
        id={id}
        value={shown}
        onChange={(event) => {
          const element = event.target;
          const text = element.value;
          if (acceptsEdit(kind, text)) {
            setBegun(undefined);
            onChange(text);
          } else if (beginsNumber(kind, text)) {
            setBegun(text);
          } else {
            // Put back at once, so that the page never redraws the text under the caret.
            element.value = shown;
            const { start, end, direction } = before.current;
            if (start !== null && end !== null) element.setSelectionRange(start, end, direction ?? undefined);
          }
          before.current = { start: null, end: null, direction: null };
        }}
        onBlur={() => {
          setBegun(undefined);
          onChange(settledText(kind, value));
        }}
      />
    </div>
  );
}
