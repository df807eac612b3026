// Writes a Ninja depfile that names every file of ui/ a build of the page can
// read (sources, styles, public files, configurations, the package lock), so
// the build runs again when one of them changes and at no other time. The
// public folders are named too: a file added there is copied without anything
// importing it.
//   node scripts/page-inputs.mjs <depfile> <output> <ui-dir>
import { readdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const [depfile, output, uiDir] = process.argv.slice(2);
if (!depfile || !output || !uiDir) {
  console.error("usage: page-inputs.mjs <depfile> <output> <ui-dir>");
  process.exit(2);
}
const root = resolve(uiDir);
// The packages (the lock stands for them), what builds and tests write, and hidden files.
const skipped = new Set(["node_modules", "dist", "dist-scripts", "__screenshots__", "tsconfig.tsbuildinfo"]);

const inputs = [];
function walk(dir, isPublic) {
  if (isPublic) inputs.push(dir);
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.name.startsWith(".") || skipped.has(entry.name)) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) walk(path, isPublic || (dir === root && entry.name === "public"));
    else inputs.push(path);
  }
}
walk(root, false);
inputs.sort();

// Make's and Ninja's escapes: a blank or a hash behind a backslash, a dollar doubled.
const escape = (path) => path.replace(/([ #])/g, "\\$1").replace(/\$/g, "$$$$");
writeFileSync(depfile, `${escape(resolve(output))}: \\\n${inputs.map((p) => `  ${escape(p)}`).join(" \\\n")}\n`);
