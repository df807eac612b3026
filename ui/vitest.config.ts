import { availableParallelism } from "node:os";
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

// End-to-end files at once: OV_E2E_WORKERS, else one more than the cores
// (at least 2), as each spends most of its time waiting on its window.
const e2eWorkers = Number(process.env.OV_E2E_WORKERS) || Math.max(2, availableParallelism() + 1);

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
          // Components in jsdom; files of pure logic name the node environment
          // in their first comment and skip jsdom's start-up.
          environment: "jsdom",
          setupFiles: ["./testing/setupDom.ts"],
          testTimeout: 30_000,
          include: ["**/*.test.{ts,tsx}"],
          exclude: ["node_modules/**", "dist/**", "**/*.harness.test.{ts,tsx}", "**/*.browser.test.{ts,tsx}"],
        },
      },
      {
        extends: true,
        test: {
          name: "harness",
          environment: "node",
          // Pages over the real services run in jsdom, named in their first comment.
          setupFiles: ["./testing/setupDom.ts"],
          include: ["**/*.harness.test.{ts,tsx}"],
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
          // Each file gets its own X server and window manager here.
          setupFiles: [fileURLToPath(new URL("../tests/e2e/support/setup.ts", import.meta.url))],
          // Limits for a machine whose cores are all busy; a case that passes
          // never comes near them.
          testTimeout: 300_000,
          hookTimeout: 300_000,
          // Every file has its own display, homes and application, so files run
          // side by side; most of their time is spent waiting on the window.
          maxWorkers: e2eWorkers,
        },
      },
    ],
  },
});
