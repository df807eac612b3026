import { useState, type ComponentProps } from "react";

import { Input } from "./Input";

type NumberInputProps = Omit<ComponentProps<typeof Input>, "value" | "onChange" | "type"> & {
  value: number | undefined;
  /** Called with the typed number as `read` makes it. */
  onValue: (value: number) => void;
  /**
   * The number a text stands for; by default the whole text as a number, 0
   * for an empty or unreadable one. An input whose text is invalid as a
   * number (a lone "-", "1e") hands it over as the empty text.
   */
  read?: (text: string) => number;
};

function parse(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/**
 * A number input that keeps what is being typed while it reads as the stored
 * value: a half-typed "-" or an emptied field would otherwise be replaced by
 * the stored 0 under the user's cursor. Once the stored value is another
 * number (brought into range, say "-90" stored as 270), the input shows it;
 * leaving the field shows the stored value as written by the page.
 */
export function NumberInput({ value, onValue, onBlur, read = parse, ...props }: NumberInputProps) {
  const stored = value === undefined ? "" : String(value);
  const [typed, setTyped] = useState<string>();
  const text = typed !== undefined && value !== undefined && read(typed) === value ? typed : stored;

  return (
    <Input
      type="number"
      value={text}
      onChange={(event) => {
        setTyped(event.target.value);
        onValue(read(event.target.value));
      }}
      onBlur={(event) => {
        setTyped(undefined);
        onBlur?.(event);
      }}
      {...props}
    />
  );
}
