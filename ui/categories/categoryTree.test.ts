// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { Category } from "../storage/types";
import { buildCategoryMap, buildRootTree, nodeLabel, tabStopPath, type CategoryTreeNode } from "./categoryTree";

function cat(id: string, name: string, parentCategoryId?: string): Category {
  return { id, name, abstract: false, fields: [], ...(parentCategoryId === undefined ? {} : { parentCategoryId }) };
}

// The tree as nested [name, children] pairs, easier to read in a table.
type Shape = [string, Shape[]];
function shape(node: CategoryTreeNode): Shape {
  return [node.name, node.children.map(shape)];
}

describe("buildRootTree", () => {
  it.each<[string, Category[], Shape]>([
    ["no categories", [], ["Categories", []]],
    [
      "children in list order, grandchildren one level lower",
      [cat("a", "A"), cat("b", "B", "a"), cat("c", "C", "a"), cat("d", "D", "b"), cat("e", "E")],
      [
        "Categories",
        [
          [
            "A",
            [
              ["B", [["D", []]]],
              ["C", []],
            ],
          ],
          ["E", []],
        ],
      ],
    ],
    [
      "an orphan and its descendants are left out",
      [cat("a", "A"), cat("o", "Orphan", "missing"), cat("k", "Kid of orphan", "o")],
      ["Categories", [["A", []]]],
    ],
    [
      "a loop is drawn nowhere and never recurses",
      [cat("a", "A"), cat("x", "X", "y"), cat("y", "Y", "x"), cat("s", "Self", "s")],
      ["Categories", [["A", []]]],
    ],
    ["an empty parent id is a root", [cat("a", "A", "")], ["Categories", [["A", []]]]],
    [
      // Linked by id: two categories of one name each keep their own children.
      "two categories of the same name",
      [cat("1", "Same"), cat("2", "Same"), cat("3", "Under two", "2")],
      [
        "Categories",
        [
          ["Same", []],
          ["Same", [["Under two", []]]],
        ],
      ],
    ],
    [
      "names that are object members",
      [cat("1", "__proto__"), cat("2", "constructor", "1"), cat("3", "toString", "2")],
      ["Categories", [["__proto__", [["constructor", [["toString", []]]]]]]],
    ],
    [
      "a category listed twice is drawn once",
      [cat("a", "A"), cat("b", "B", "a"), cat("b", "B", "a")],
      ["Categories", [["A", [["B", []]]]]],
    ],
  ])("%s", (_, categories, expected) => {
    expect(shape(buildRootTree(categories))).toEqual(expected);
  });

  it("carries each category's id and none on the root", () => {
    const tree = buildRootTree([cat("a", "A"), cat("b", "B", "a")]);
    expect(tree.attributes).toBeUndefined();
    expect(tree.children[0].attributes).toEqual({ id: "a" });
    expect(tree.children[0].children[0].attributes).toEqual({ id: "b" });
  });
});

describe("buildCategoryMap", () => {
  it("is a Map by id whose lists follow the category list", () => {
    const map = buildCategoryMap([cat("p", "P"), cat("c2", "C2", "p"), cat("c1", "C1", "p"), cat("o", "O", "nope")]);
    expect(map).toBeInstanceOf(Map);
    expect([...map.keys()]).toEqual(["p", "c2", "c1", "o"]);
    expect(map.get("p")!.map((c) => c.id)).toEqual(["c2", "c1"]);
    expect(map.get("nope")).toBeUndefined();
  });
});

describe("nodeLabel", () => {
  it.each([
    ["", "", false],
    ["Ten chars!", "Ten chars!", false],
    ["Eleven char", "Eleven c...", true],
    ["A very long category name", "A very l...", true],
  ])("%j", (name, label, shortened) => {
    expect(nodeLabel(name)).toEqual({ label, shortened });
  });
});

describe("tabStopPath", () => {
  // Parent (First (Grand), Second), Other
  const tree = buildRootTree([
    cat("p", "Parent"),
    cat("a", "First", "p"),
    cat("b", "Second", "p"),
    cat("g", "Grand", "a"),
    cat("o", "Other"),
  ]);
  it.each<[string, string | undefined, string | undefined, string]>([
    ["the root, with nothing selected or focused", undefined, undefined, ""],
    ["the selected category's node", "g", undefined, "0.0.0"],
    ["the focused node over the selected one", "g", "1", "1"],
    ["the root when the focused one is the root", "g", "", ""],
    ["the selected node when the focused one is gone", "b", "0.0.5", "0.1"],
    ["the root when the selected category is not drawn", "missing", undefined, ""],
  ])("is %s", (_case, selected, focused, stop) => {
    expect(tabStopPath(tree, selected, focused)).toBe(stop);
  });
});
