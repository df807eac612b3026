import { useCallback } from "react";

import { useStoredValue, writeStored } from "../prefs/storedValue";

export const TOKEN_KEY = "account-token";

// The one reading of the stored token: anything stored that is not a text
// (a number, a record, unparsable text) reads as signed out, for the views
// and for automatic backups alike.
const asToken = (stored: unknown): string => (typeof stored === "string" ? stored : "");

/** The session token as React state, following every write at once. */
export function useToken(): [string, (token: string) => void] {
  const [stored] = useStoredValue<unknown>(TOKEN_KEY, "");
  const set = useCallback((token: string) => writeStored(TOKEN_KEY, token), []);
  return [asToken(stored), set];
}
