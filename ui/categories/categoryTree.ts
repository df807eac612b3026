// The category tree as plain data. Pure: no React.
//
// Categories are linked by id, so two categories that share a name, or a name
// that looks like an object member ("__proto__"), still land in their own
// place; names are only labels. A visited set keeps a broken parent chain (a
// loop, a category listed twice) from being drawn twice or for ever.
import type { Category } from "../storage/types";

export const ROOT_NAME = "Categories";

export interface CategoryTreeNode {
  name: string;
  /** The category's id; the root has none. */
  attributes?: { id: string };
  children: CategoryTreeNode[];
}

/** From a category id to the categories whose parent it is, in list order. */
export type CategoryMap = Map<string, Category[]>;

export function hasParent(category: Category): boolean {
  return typeof category.parentCategoryId === "string" && category.parentCategoryId !== "";
}

export function buildCategoryMap(categories: readonly Category[]): CategoryMap {
  const map: CategoryMap = new Map();
  for (const category of categories) if (!map.has(category.id)) map.set(category.id, []);
  for (const category of categories) {
    if (!hasParent(category)) continue;
    // A parent that is missing leaves the category in no list: it and its
    // descendants are not drawn.
    map.get(category.parentCategoryId!)?.push(category);
  }
  return map;
}

/** The node of `category` with all its descendants not yet in `visited`. */
export function buildCategoryTree(
  category: Category,
  categoryMap: CategoryMap,
  visited: Set<string> = new Set(),
): CategoryTreeNode | undefined {
  if (visited.has(category.id)) return undefined;
  visited.add(category.id);
  const children: CategoryTreeNode[] = [];
  for (const child of categoryMap.get(category.id) ?? []) {
    const node = buildCategoryTree(child, categoryMap, visited);
    if (node) children.push(node);
  }
  return { name: category.name, attributes: { id: category.id }, children };
}

/** The virtual root "Categories" over every root category, in list order. */
export function buildRootTree(categories: readonly Category[]): CategoryTreeNode {
  const map = buildCategoryMap(categories);
  const visited = new Set<string>();
  const children: CategoryTreeNode[] = [];
  for (const category of categories) {
    if (hasParent(category)) continue;
    const node = buildCategoryTree(category, map, visited);
    if (node) children.push(node);
  }
  return { name: ROOT_NAME, children };
}

/** A node's label: names longer than ten characters are cut to eight and "...". */
export function nodeLabel(name: string): { label: string; shortened: boolean } {
  const chars = Array.from(name);
  if (chars.length <= 10) return { label: name, shortened: false };
  return { label: chars.slice(0, 8).join("") + "...", shortened: true };
}

/** Where a category's node stands: its position among its siblings at each level from the root down. */
export function pathOf(root: CategoryTreeNode, id: string): number[] | undefined {
  for (const [index, child] of root.children.entries()) {
    if (child.attributes?.id === id) return [index];
    const below = pathOf(child, id);
    if (below) return [index, ...below];
  }
  return undefined;
}

function hasNodeAt(root: CategoryTreeNode, path: readonly number[]): boolean {
  let node: CategoryTreeNode | undefined = root;
  for (const index of path) node = node?.children[index];
  return node !== undefined;
}

/**
 * The one node of the tree that the Tab key reaches, as its path joined with
 * dots (the root's is ""): the node that has the focus while the focus is in
 * the tree, else the selected category's, else the root.
 */
export function tabStopPath(root: CategoryTreeNode, selectedId: string | undefined, focusedPath?: string): string {
  if (focusedPath !== undefined) {
    const path = focusedPath === "" ? [] : focusedPath.split(".").map(Number);
    if (path.every(Number.isInteger) && hasNodeAt(root, path)) return focusedPath;
  }
  const selected = selectedId === undefined ? undefined : pathOf(root, selectedId);
  return (selected ?? []).join(".");
}
