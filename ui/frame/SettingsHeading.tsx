import type { ReactNode } from "react";

/**
 * The heading of the settings page's own sections. The underline is white in
 * every theme.
 */
export function SettingsHeading({ children }: { children?: ReactNode }) {
  return <h2 className="mb-0 w-full border-b-2 border-white pr-20 pb-2 text-5xl font-bold">{children}</h2>;
}
