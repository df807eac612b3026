import { createContext, useContext, useMemo, type ReactNode } from "react";

import { useStoredValue } from "../prefs/storedValue";

export interface LayoutDefaults {
  height: number;
  width: number;
  margin: number;
  cornerRoundness: number;
  bgColor: string;
}

export const DEFAULT_LAYOUT_SETTINGS: LayoutDefaults = {
  height: 1050,
  width: 750,
  margin: 5,
  cornerRoundness: 5,
  bgColor: "#ffffffff",
};

export const LAYOUT_DEFAULTS_KEY = "layout-defaults";

interface LayoutDefaultsState {
  layoutDefaults: LayoutDefaults;
  setLayoutDefaults: (defaults: LayoutDefaults) => void;
}

export const LayoutDefaultsContext = createContext<LayoutDefaultsState | undefined>(undefined);

// The stored record is used as it stands (no member-by-member merging), but a
// stored value that is no record at all (null, a number, a list) would give
// layouts without any size, so it reads as the defaults.
function usable(value: unknown): LayoutDefaults {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return DEFAULT_LAYOUT_SETTINGS;
  return value as LayoutDefaults;
}

export function LayoutDefaultsProvider({ children }: { children?: ReactNode }) {
  const [stored, setLayoutDefaults] = useStoredValue<unknown>(LAYOUT_DEFAULTS_KEY, DEFAULT_LAYOUT_SETTINGS);
  const layoutDefaults = usable(stored);
  const value = useMemo(() => ({ layoutDefaults, setLayoutDefaults }), [layoutDefaults, setLayoutDefaults]);
  return <LayoutDefaultsContext.Provider value={value}>{children}</LayoutDefaultsContext.Provider>;
}

export function useLayoutDefaults(): LayoutDefaultsState {
  const state = useContext(LayoutDefaultsContext);
  if (!state) throw new Error("useLayoutDefaults must be used within a LayoutDefaultsProvider");
  return state;
}
