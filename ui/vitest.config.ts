import { fileURLToPath } from "node:url";
import { searchForWorkspaceRoot } from "vite";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { playwright } from "@vitest/browser-playwright";
import { hostCommands } from "./native/testing/hostCommands.ts";
import { chromiumLaunch } from "./testing/chromium.ts";
import { SYSTEM_FONTS } from "./systemFonts.ts";

// Four layers: pure logic and components in Node, storage against the real
// host services through the harness, canvas and layout in a real Chromium,
// and the real application under Xvfb.
// Tests that start the harness find the host's build here unless told otherwise.
process.env.OV_BUILD_DIR ??= fileURLToPath(new URL("../build", import.meta.url));

export default defineConfig({
  // Tailwind builds the style sheet so browser tests measure the real styles.
  plugins: [react(), tailwindcss()],
  resolve: { alias: { "@system-fonts": SYSTEM_FONTS } },
  server: { fs: { allow: [searchForWorkspaceRoot(process.cwd()), SYSTEM_FONTS] } },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: "unit",
          environment: "jsdom",
          setupFiles: ["./testing/setupDom.ts"],
          // Component tests drive the real host services through the harness.
          testTimeout: 30_000,
          include: ["**/*.test.{ts,tsx}"],
          exclude: ["node_modules/**", "dist/**", "**/*.harness.test.ts", "**/*.browser.test.{ts,tsx}"],
        },
      },
      {
        extends: true,
        test: {
          name: "harness",
          environment: "node",
          include: ["**/*.harness.test.ts"],
          exclude: ["node_modules/**", "dist/**"],
          testTimeout: 60_000,
        },
      },
      {
        extends: true,
        test: {
          name: "browser",
          include: ["**/*.browser.test.{ts,tsx}"],
          exclude: ["node_modules/**", "dist/**"],
          browser: {
            enabled: true,
            headless: true,
            provider: playwright({
              launchOptions: chromiumLaunch,
            }),
            instances: [{ browser: "chromium" }],
            // Real host services and file checkers for tests of written files.
            commands: hostCommands,
          },
        },
      },
      {
        extends: true,
        test: {
          name: "e2e",
          environment: "node",
          dir: fileURLToPath(new URL("../tests/e2e", import.meta.url)),
          include: ["**/*.test.ts"],
          exclude: ["**/node_modules/**"],
          testTimeout: 120_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
