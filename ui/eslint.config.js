// The page's lint: the recommended JavaScript and TypeScript rules and the
// rules of hooks, over the page and the end-to-end tests and benchmarks that
// drive it. Layout is Prettier's, so no rule here is about formatting.
// Patterns are from the repository's root, beside ui/, so that tests/e2e and
// bench are in reach when ESLint runs there (npm run lint).
import { dirname } from "node:path";
import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const root = dirname(import.meta.dirname);

export default defineConfig([
  {
    basePath: root,
    ignores: ["**/dist/", "**/dist-scripts/", "**/.vitest-attachments/", "**/__screenshots__/"],
  },
  {
    basePath: root,
    files: ["ui/**/*.{ts,tsx,js}", "tests/e2e/**/*.ts", "bench/**/*.ts"],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: {
      globals: { ...globals.browser, ...globals.node },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // A key taken out of an object by destructuring, or a parameter a
      // callback's signature needs, is named with a leading underscore.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
      "react-hooks/exhaustive-deps": "error",
      // The rules below check code for the React Compiler's memoizing, which
      // this page is not built with. Writing the newest props into a ref
      // during render, for handlers that finish after an await, and resetting
      // state in an effect when its input changes are deliberate here.
      "react-hooks/refs": "off",
      "react-hooks/set-state-in-effect": "off",
      "react-hooks/incompatible-library": "off",
    },
  },
  {
    // Suites set up their host services with helpers named use*, which call
    // vitest's beforeAll and afterAll, not React; test components hand what
    // they render to the test through variables outside them.
    basePath: root,
    files: ["ui/**/*.test.{ts,tsx}", "ui/**/testing/**", "tests/e2e/**", "bench/**"],
    rules: {
      "react-hooks/rules-of-hooks": "off",
      "react-hooks/globals": "off",
      "react-hooks/immutability": "off",
    },
  },
]);
