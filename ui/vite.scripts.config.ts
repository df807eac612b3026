import { defineConfig, type EnvironmentOptions } from "vite";

// The scripts the host runs in the page before the page's own (native/host/),
// each built into one classic script with what it takes from the page's
// modules; the host embeds them beside dist/. A classic script shares no code
// with another, so each is a build of its own (`vite build --app` runs them all).
const SCRIPTS = ["bridge", "dialogs", "links"];

function script(name: string): EnvironmentOptions {
  return {
    consumer: "client",
    build: {
      outDir: "dist-scripts",
      emptyOutDir: false,
      copyPublicDir: false,
      // Left readable: the host replaces the key's marker in the text, which a
      // minifier could fold away.
      minify: false,
      rolldownOptions: {
        input: `native/host/entries/${name}.js`,
        // Module code is strict; the scripts stay so.
        output: { format: "iife", entryFileNames: `${name}.js`, codeSplitting: false, intro: '"use strict";' },
      },
    },
  };
}

export default defineConfig({
  publicDir: false,
  environments: Object.fromEntries(SCRIPTS.map((name) => [name, script(name)])),
  builder: {
    // These alone: the page itself is built by vite.config.ts.
    async buildApp(builder) {
      for (const name of SCRIPTS) await builder.build(builder.environments[name]);
    },
  },
});
