import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import Tree, { type CustomNodeElementProps } from "react-d3-tree";

import { chooseByKey } from "../kit/keyboard";
import type { Category } from "../storage/types";
import { ROOT_NAME, buildRootTree, nodeLabel, tabStopPath, type CategoryTreeNode } from "./categoryTree";

export interface Point {
  x: number;
  y: number;
}

/**
 * The tree's first offset: the centre of the element the returned ref is
 * attached to, measured once when it is attached.
 */
export function useCenteredTree(defaultTranslate: Point = { x: 0, y: 0 }) {
  const [translate, setTranslate] = useState<Point>(defaultTranslate);
  const [measured, setMeasured] = useState(false);
  const containerRef = useCallback(
    (element: HTMLElement | null) => {
      if (!element || measured) return;
      const { width, height } = element.getBoundingClientRect();
      setTranslate({ x: width / 2, y: height / 2 });
      setMeasured(true);
    },
    [measured],
  );
  return [translate, containerRef] as const;
}

/** The node that has the keyboard's focus while the focus is in the tree, as its path joined with dots. */
interface TreeFocusValue {
  path: string | undefined;
  set: (path: string | undefined) => void;
}

const TreeFocusContext = createContext<TreeFocusValue>({ path: undefined, set: () => {} });

// Holds the focused node apart from the tree's drawing: a move of the focus
// redraws the nodes alone, never the tree, whose redraw would unfold every
// node the keyboard has just folded.
function TreeFocus({ children }: { children: ReactNode }) {
  const [path, set] = useState<string>();
  const value = useMemo(() => ({ path, set }), [path]);
  return <TreeFocusContext.Provider value={value}>{children}</TreeFocusContext.Provider>;
}

type PointNode = CustomNodeElementProps["hierarchyPointNode"];

/** Where a node stands: its position among its siblings at each level from the root down. */
function nodePath(node: PointNode): number[] {
  const path: number[] = [];
  for (let at = node; at.parent; at = at.parent) path.unshift(at.parent.children?.indexOf(at) ?? 0);
  return path;
}

const byPath = (a: number[], b: number[]) => {
  for (let i = 0; i < Math.min(a.length, b.length); i++) if (a[i] !== b[i]) return a[i]! - b[i]!;
  return a.length - b.length;
};

/** The tree's shown nodes from the top, each with its place, as a reader goes through them. */
function shownNodes(tree: Element | null): { element: SVGGElement; path: number[] }[] {
  if (!tree) return [];
  return [...tree.querySelectorAll<SVGGElement>('[role="treeitem"]')]
    .map((element) => ({ element, path: (element.dataset.path ?? "").split(".").filter(Boolean).map(Number) }))
    .sort((a, b) => byPath(a.path, b.path));
}

const samePath = (a: number[], b: number[]) => a.length === b.length && byPath(a, b) === 0;

// The keys of a tree: up and down through the shown nodes, right into a node
// (unfolding it first), left out of it (folding it first), Home and End.
function moveInTree(
  event: KeyboardEvent<SVGGElement>,
  path: number[],
  expanded: boolean | undefined,
  toggle: () => void,
) {
  const nodes = shownNodes(event.currentTarget.closest('[role="tree"]'));
  const here = nodes.findIndex((node) => samePath(node.path, path));
  const parentPath = path.slice(0, -1);
  let target: SVGGElement | undefined;
  switch (event.key) {
    case "ArrowDown":
      target = nodes[here + 1]?.element;
      break;
    case "ArrowUp":
      target = nodes[here - 1]?.element;
      break;
    case "Home":
      target = nodes[0]?.element;
      break;
    case "End":
      target = nodes.at(-1)?.element;
      break;
    case "ArrowRight":
      if (expanded === false) toggle();
      else if (expanded) target = nodes[here + 1]?.element;
      break;
    case "ArrowLeft":
      if (expanded) toggle();
      else if (path.length > 0) target = nodes.find((node) => samePath(node.path, parentPath))?.element;
      break;
    default:
      return;
  }
  event.preventDefault();
  target?.focus();
}

function CategoryNode({
  nodeDatum,
  hierarchyPointNode,
  toggleNode,
  onSelect,
  selectedId,
  tree,
}: CustomNodeElementProps & {
  onSelect: (id: string | undefined) => void;
  selectedId: string | undefined;
  /** The tree as drawn, which tells the node the Tab key reaches. */
  tree: CategoryTreeNode;
}) {
  const focus = useContext(TreeFocusContext);
  const { label, shortened } = nodeLabel(nodeDatum.name);
  const id = nodeDatum.attributes?.id;
  const [focused, setFocused] = useState(false);
  const path = nodePath(hierarchyPointNode);
  const hasChildren = (nodeDatum.children?.length ?? 0) > 0;
  const expanded = hasChildren ? !nodeDatum.__rd3t.collapsed : undefined;
  const selected = (typeof id === "string" ? id : undefined) === selectedId;
  const choose = () => {
    toggleNode();
    onSelect(typeof id === "string" ? id : undefined);
  };
  return (
    <g
      data-testid="category-node"
      data-path={path.join(".")}
      role="treeitem"
      aria-level={path.length + 1}
      aria-setsize={hierarchyPointNode.parent?.children?.length ?? 1}
      aria-posinset={(path.at(-1) ?? 0) + 1}
      aria-expanded={expanded}
      aria-selected={selected}
      // One Tab stop for the tree; the others are reached with the arrow keys.
      tabIndex={tabStopPath(tree, selectedId, focus.path) === path.join(".") ? 0 : -1}
      // A cut-off label is named by its title, so what is heard never disagrees with what is seen.
      aria-label={shortened ? undefined : nodeDatum.name}
      className="cursor-pointer outline-none transition-opacity hover:opacity-80"
      onClick={choose}
      onKeyDown={(event) => {
        chooseByKey(event, choose);
        if (!event.defaultPrevented && event.target === event.currentTarget)
          moveInTree(event, path, expanded, toggleNode);
      }}
      onFocus={() => {
        setFocused(true);
        focus.set(path.join("."));
      }}
      onBlur={(event) => {
        setFocused(false);
        // Once the focus has left the tree, Tab brings it back to the selected node.
        const area = event.currentTarget.closest('[role="tree"]');
        if (!(event.relatedTarget instanceof Node && area?.contains(event.relatedTarget))) focus.set(undefined);
      }}
    >
      {/* Inline styles: the tree library's own node style is unlayered and would win over classes. */}
      <circle
        r={40}
        style={{
          fill: "hsl(var(--primary))",
          fillOpacity: 0.8,
          // SVG draws no focus outline of its own, so the focused node wears the
          // page's two-band ring: the disc's own text colour against the disc,
          // and outside it the page's text colour against the tree's area.
          stroke: focused ? "hsl(var(--primary-foreground))" : "hsl(var(--primary))",
          strokeWidth: focused ? 4 : 1,
        }}
      />
      {focused && (
        <circle
          data-slot="focus-ring"
          r={44}
          style={{ fill: "none", stroke: "hsl(var(--foreground))", strokeWidth: 4, pointerEvents: "none" }}
        />
      )}
      <text
        textAnchor="middle"
        y={10}
        // The label keeps the foreground colour, which some themes also give
        // the node's disc; an outline in the background colour keeps it legible.
        style={{
          fontSize: 24,
          fontWeight: 900,
          fill: "hsl(var(--foreground))",
          stroke: "hsl(var(--background))",
          strokeWidth: 4,
          strokeLinejoin: "round",
          paintOrder: "stroke",
        }}
      >
        {label}
      </text>
      {shortened && <title>{nodeDatum.name}</title>}
    </g>
  );
}

export function CategoryTree({
  categories,
  selectedCategoryId,
  setSelectedCategoryId,
  setDeleteButtonText,
}: {
  categories: readonly Category[];
  /** The category the editor shows, marked selected in the tree. */
  selectedCategoryId?: string;
  setSelectedCategoryId: (id: string | undefined) => void;
  setDeleteButtonText: (text: string) => void;
}) {
  const [translate, containerRef] = useCenteredTree();
  // Built anew on every draw, so the view shows every node unfolded again.
  const data = buildRootTree(categories);
  const onSelect = (id: string | undefined) => {
    if (id !== undefined && !categories.some((category) => category.id === id)) return;
    setSelectedCategoryId(id);
    setDeleteButtonText("Delete Category");
  };
  const area = useRef<HTMLDivElement | null>(null);
  const attach = useCallback(
    (element: HTMLDivElement | null) => {
      area.current = element;
      containerRef(element);
    },
    [containerRef],
  );
  // The drawing is the tree itself to a screen reader; the library makes the svg, so it is named here.
  useEffect(() => {
    const svg = area.current?.querySelector("svg");
    svg?.setAttribute("role", "tree");
    svg?.setAttribute("aria-label", ROOT_NAME);
  });
  return (
    <div ref={attach} className="h-full w-full">
      <TreeFocus>
        <Tree
          data={data}
          orientation="vertical"
          translate={translate}
          pathFunc="diagonal"
          renderCustomNodeElement={(props) => (
            <CategoryNode {...props} onSelect={onSelect} selectedId={selectedCategoryId} tree={data} />
          )}
        />
      </TreeFocus>
    </div>
  );
}
