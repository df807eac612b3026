import * as React from "react";

import { Input } from "./Input";
import { cn } from "./utils";

/** Takes "#" and six hexadecimal digits, in lower case as a colour picker gives them. */
export function sixDigitColour(typed: string): string | undefined {
  return /^#[0-9a-f]{6}$/i.test(typed) ? typed.toLowerCase() : undefined;
}

/** Takes "#" and six or eight hexadecimal digits (the last two the alpha), in lower case. */
export function sixOrEightDigitColour(typed: string): string | undefined {
  return /^#(?:[0-9a-f]{6}|[0-9a-f]{8})$/i.test(typed) ? typed.toLowerCase() : undefined;
}

interface ColorFieldProps {
  /** The picker's name; its text beside it is named this followed by " text". */
  label: string;
  /** The picker's id, for a `Label` that names it. */
  id?: string;
  /** The whole stored text, which the text input shows. */
  value: string;
  /** "#" and six digits: what the picker shows. */
  pickerValue: string;
  /** A colour picked: "#" and six lower-case digits. */
  onPick: (picked: string) => void;
  /** A text typed that `accept` took, as it made it. */
  onText: (taken: string) => void;
  /** What a typed text becomes, or undefined while it is no colour this value holds. */
  accept: (typed: string) => string | undefined;
  className?: string;
  pickerClassName?: string;
}

/**
 * A colour as a picker and, beside it, its text. This engine leaves a colour
 * picker out of the Tab order, so the text is where the keyboard reaches and
 * sets the colour and where a screen reader hears its value. A text that is
 * no colour yet (one typed half-way) stays in the input, marked invalid, and
 * changes nothing; leaving the input shows the value again.
 */
function ColorField({
  label,
  id,
  value,
  pickerValue,
  onPick,
  onText,
  accept,
  className,
  pickerClassName,
}: ColorFieldProps) {
  const [draft, setDraft] = React.useState<string | null>(null);
  const shown = draft ?? value;
  return (
    <div data-slot="color-field" className={cn("flex w-full items-center gap-2", className)}>
      <Input
        id={id}
        type="color"
        aria-label={id ? undefined : label}
        className={cn("h-9 w-12 shrink-0 p-1", pickerClassName)}
        value={pickerValue}
        onChange={(event) => onPick(event.target.value)}
      />
      <Input
        aria-label={`${label} text`}
        autoComplete="off"
        spellCheck={false}
        className="min-w-0 flex-1"
        value={shown}
        aria-invalid={draft !== null && accept(draft) === undefined ? true : undefined}
        onChange={(event) => {
          const typed = event.target.value;
          setDraft(typed);
          const taken = accept(typed);
          if (taken !== undefined) onText(taken);
        }}
        onBlur={() => setDraft(null)}
      />
    </div>
  );
}

export { ColorField };
export type { ColorFieldProps };
