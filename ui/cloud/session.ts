import { useCallback } from "react";

import { TOKEN_KEY } from "../app/projectState";
import { useStoredValue, writeStored } from "../app/storedValue";

/** The session token; anything stored that is not a text reads as signed out. */
export function useToken(): [string, (token: string) => void] {
  const [stored] = useStoredValue<unknown>(TOKEN_KEY, "");
  const set = useCallback((token: string) => writeStored(TOKEN_KEY, token), []);
  return [typeof stored === "string" ? stored : "", set];
}
