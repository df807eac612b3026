import * as React from "react";

// The order is the one the settings page lists them in.
const THEMES = [
  "dark",
  "light",
  "system",
  "rose",
  "blue",
  "green",
  "cyberpunk",
  "midnight",
  "dracula",
  "nordic",
  "sunset",
  "forest",
  "candy",
  "ocean",
  "hacker",
  "galaxy",
  "retro",
] as const;

type Theme = (typeof THEMES)[number];

// Every theme class the style sheet knows; "system" resolves to one of them.
const THEME_CLASSES: readonly string[] = THEMES.filter((name) => name !== "system");

// Plain text under its own key: the stored value is the bare theme name.
const THEME_STORAGE_KEY = "ui-theme";

function isTheme(value: unknown): value is Theme {
  return typeof value === "string" && (THEMES as readonly string[]).includes(value);
}

type ThemeProviderState = {
  theme: Theme;
  setTheme: (theme: string) => void;
};

const ThemeProviderContext = React.createContext<ThemeProviderState>({
  theme: "system",
  setTheme: () => {},
});

function readStoredTheme(storageKey: string): string | null {
  try {
    return window.localStorage.getItem(storageKey);
  } catch {
    // Storage can be unavailable (privacy settings); the default then stands.
    return null;
  }
}

function ThemeProvider({
  children,
  defaultTheme = "system",
  storageKey = THEME_STORAGE_KEY,
  ...props
}: {
  children?: React.ReactNode;
  defaultTheme?: Theme;
  storageKey?: string;
}) {
  const [theme, setThemeState] = React.useState<Theme>(() => {
    const stored = readStoredTheme(storageKey);
    return isTheme(stored) ? stored : defaultTheme;
  });

  React.useEffect(() => {
    const root = window.document.documentElement;
    root.classList.remove(...THEME_CLASSES);
    if (theme === "system") {
      // Read at this moment only: a later desktop change shows at the next switch.
      const prefersDark = window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
      root.classList.add(prefersDark ? "dark" : "light");
    } else {
      root.classList.add(theme);
    }
  }, [theme]);

  const setTheme = React.useCallback(
    (name: string) => {
      if (!isTheme(name)) {
        return;
      }
      try {
        window.localStorage.setItem(storageKey, name);
      } catch {
        // Still switch for this session even if the choice cannot be kept.
      }
      setThemeState(name);
    },
    [storageKey],
  );

  const value = React.useMemo(() => ({ theme, setTheme }), [theme, setTheme]);

  return (
    <ThemeProviderContext.Provider {...props} value={value}>
      {children}
    </ThemeProviderContext.Provider>
  );
}

function useTheme() {
  return React.useContext(ThemeProviderContext);
}

export { ThemeProvider, ThemeProviderContext, useTheme, isTheme, THEMES, THEME_STORAGE_KEY };
export type { Theme };
