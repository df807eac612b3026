import { useEffect, useState, type ComponentProps } from "react";

import { Input } from "../kit/Input";

type NumberInputProps = Omit<ComponentProps<typeof Input>, "value" | "onChange" | "type"> & {
  value: number | undefined;
  /** Called with the typed number, 0 for an empty or unreadable input. */
  onValue: (value: number) => void;
  /** How the stored value follows from the typed one (for instance an angle brought into range). */
  normalise?: (value: number) => number;
};

function parse(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/**
 * A number input that keeps what is being typed while it stands for the
 * stored value: a half-typed "-" or an emptied field would otherwise be
 * replaced by the stored 0 under the user's cursor.
 */
export function NumberInput({ value, onValue, normalise = (v) => v, onBlur, ...props }: NumberInputProps) {
  const shown = value === undefined ? "" : String(value);
  const [text, setText] = useState(shown);

  useEffect(() => {
    setText((typed) => (value !== undefined && normalise(parse(typed)) === value ? typed : shown));
    // Only a new stored value decides; the normaliser is a fixed rule.
  }, [value]);

  return (
    <Input
      type="number"
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        onValue(parse(event.target.value));
      }}
      onBlur={(event) => {
        setText(shown);
        onBlur?.(event);
      }}
      {...props}
    />
  );
}
