import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

import { syncUrlProblem } from "./cloud/syncUrl.ts";
import { SYSTEM_FONTS } from "./systemFonts.ts";

// The host embeds dist/ as a table; one bundle and one style sheet keep that
// table small and the start page's requests few.
export default defineConfig(({ command }) => {
  if (command === "build") {
    // The page talks to one service, compiled in; a build without it, or with an
    // address that would send tokens in the clear, is refused.
    const problem = syncUrlProblem(process.env.VITE_OV_SYNC_URL);
    if (problem) throw new Error(problem + " (scripts/build passes the CMake setting OV_SYNC_URL)");
  }
  return {
    plugins: [react(), tailwindcss()],
    resolve: { alias: { "@system-fonts": SYSTEM_FONTS } },
    build: {
      outDir: "dist",
      emptyOutDir: true,
      assetsInlineLimit: 0,
      cssCodeSplit: false,
      chunkSizeWarningLimit: 4096,
      rolldownOptions: {
        output: { codeSplitting: false },
      },
    },
  };
});
