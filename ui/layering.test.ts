// @vitest-environment node
// The page's folders are floors: a module imports only from its own folder or
// from a lower floor, and folders on one floor never import each other in a
// circle. A newcomer can then tell from a folder's name which way its imports go.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

// Through a variable: the bundler would take `new URL("…", import.meta.url)`
// for an asset of the page.
const here = import.meta.url;
const root = fileURLToPath(new URL(".", here));

const FLOORS: Record<string, number> = {
  // Leaves: the bridge's facades, the component kit, stored preferences.
  native: 0,
  kit: 0,
  prefs: 0,
  testing: 0,
  // Projects on disk.
  storage: 1,
  // Engines over storage: the card renderer and the sync service's client.
  render: 2,
  cloud: 2,
  // Over the renderer: print jobs, sheets and the files written of them.
  print: 3,
  // The frame every view shares: open project, navigation, alerts, theme,
  // the defaults of new layouts.
  frame: 4,
  // Views, each a page or the parts of one.
  app: 5,
  account: 5,
  cards: 5,
  categories: 5,
  layouts: 5,
  printpage: 5,
  table: 5,
  help: 5,
  selftest: 5,
  // The composition root: the entry, the route list, the build's configuration.
  ".": 6,
};

// Folders that other folders enter only through their index module, which
// says what the folder offers.
const ENTERED_BY_INDEX = ["print"];

// Folders that reach a lower one through a single module of theirs, which
// alone speaks its language.
const ONE_DOOR: { from: string; to: string; door: string }[] = [
  { from: "storage", to: "native", door: "storage/bridge.ts" },
];

const SOURCE = /\.(ts|tsx)$/;
// Tests and their fixtures may reach anywhere; the shipped modules may not.
const TEST_ONLY = /(\.test\.tsx?$)|(^|\/)testing\//;

function sources(dir: string, out: string[] = []): string[] {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (["node_modules", "dist", "public"].includes(entry.name)) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) sources(path, out);
    else if (SOURCE.test(entry.name)) out.push(path);
  }
  return out;
}

function folderOf(path: string): string {
  const parts = relative(root, path).split(sep);
  // A folder's own name ("../storage") stands for its index module, inside it.
  if (parts.length === 1 && existsSync(path) && statSync(path).isDirectory()) return parts[0];
  return parts.length === 1 ? "." : parts[0];
}

interface Arrow {
  from: string;
  to: string;
  module: string;
  specifier: string;
  /** The imported module's path inside the page, without its extension. */
  target: string;
}

function arrows(): Arrow[] {
  const found: Arrow[] = [];
  for (const file of sources(root)) {
    const module = relative(root, file).split(sep).join("/");
    if (TEST_ONLY.test(module)) continue;
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(/(?:\bfrom|\bimport)\s*\(?\s*["'](\.{1,2}\/[^"']*)["']/g)) {
      const specifier = match[1];
      const imported = resolve(dirname(file), specifier);
      const target = relative(root, imported).split(sep).join("/").replace(SOURCE, "");
      found.push({ from: folderOf(file), to: folderOf(imported), module, specifier, target });
    }
  }
  return found.filter((arrow) => arrow.from !== arrow.to);
}

function cycle(edges: Map<string, Set<string>>): string[] | undefined {
  const state = new Map<string, "open" | "done">();
  const path: string[] = [];
  const visit = (node: string): string[] | undefined => {
    if (state.get(node) === "done") return undefined;
    if (state.get(node) === "open") return [...path.slice(path.indexOf(node)), node];
    state.set(node, "open");
    path.push(node);
    for (const next of edges.get(node) ?? []) {
      const found = visit(next);
      if (found) return found;
    }
    path.pop();
    state.set(node, "done");
    return undefined;
  };
  for (const node of edges.keys()) {
    const found = visit(node);
    if (found) return found;
  }
  return undefined;
}

describe("the page's folders", () => {
  const all = arrows();

  it("every folder has a floor", () => {
    const folders = new Set(all.flatMap((arrow) => [arrow.from, arrow.to]));
    expect([...folders].filter((folder) => !(folder in FLOORS))).toEqual([]);
  });

  it("imports only run down, or sideways on one floor", () => {
    const upward = all.filter((arrow) => FLOORS[arrow.to] > FLOORS[arrow.from]);
    expect(upward.map((arrow) => `${arrow.module} imports ${arrow.specifier}`)).toEqual([]);
  });

  it("folders with an index are entered only through it", () => {
    const around = all.filter(
      (arrow) => ENTERED_BY_INDEX.includes(arrow.to) && ![arrow.to, `${arrow.to}/index`].includes(arrow.target),
    );
    expect(around.map((arrow) => `${arrow.module} imports ${arrow.specifier}`)).toEqual([]);
  });

  it("folders with one door to a lower folder go through it alone", () => {
    const around = all.filter((arrow) =>
      ONE_DOOR.some(({ from, to, door }) => arrow.from === from && arrow.to === to && arrow.module !== door),
    );
    expect(around.map((arrow) => `${arrow.module} imports ${arrow.specifier}`)).toEqual([]);
  });

  it("folders on one floor never import each other in a circle", () => {
    const edges = new Map<string, Set<string>>();
    for (const arrow of all) {
      if (!edges.has(arrow.from)) edges.set(arrow.from, new Set());
      edges.get(arrow.from)!.add(arrow.to);
    }
    expect(cycle(edges)).toBeUndefined();
  });
});
