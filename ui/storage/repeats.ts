// Names a record may hold only once: a category's field names and a card's
// field value names. The planned save and the statement-by-statement save
// refuse a repeat with the same error and the same console line.

/** A save's refusal: the error it rejects with and the console lines before it. */
export interface PlannedFailure {
  error: Error;
  logs: unknown[][];
}

/** The first name that comes a second time, or undefined. */
export function firstRepeat(names: readonly unknown[]): unknown {
  const n = names.length;
  // Most records hold a handful of names: comparing them beats building a set.
  if (n <= 16) {
    for (let i = 1; i < n; i++) for (let j = 0; j < i; j++) if (names[i] === names[j]) return names[i];
    return undefined;
  }
  const seen = new Set<unknown>();
  for (const name of names) {
    if (seen.has(name)) return name;
    seen.add(name);
  }
  return undefined;
}

function refusal(record: "Category" | "Card", names: string, id: unknown, repeated: unknown): PlannedFailure {
  const problem = `contains multiple ${names} with the same name`;
  return {
    error: new Error(`${record} ${String(id)} ${problem}`),
    logs: [[`${record} with ${record.toLowerCase()} id:`, id, `${problem}: `, repeated]],
  };
}

/** The refusal of a category whose fields repeat a name, or undefined. */
export function repeatedFieldName(id: unknown, fieldNames: readonly unknown[]): PlannedFailure | undefined {
  const repeated = firstRepeat(fieldNames);
  return repeated === undefined ? undefined : refusal("Category", "fields", id, repeated);
}

/** The refusal of a card whose field values repeat a name, or undefined. */
export function repeatedValueName(id: unknown, valueNames: readonly unknown[]): PlannedFailure | undefined {
  const repeated = firstRepeat(valueNames);
  return repeated === undefined ? undefined : refusal("Card", "field values", id, repeated);
}
