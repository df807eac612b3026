import { useCallback, useState } from "react";
import Tree, { type CustomNodeElementProps } from "react-d3-tree";

import { chooseByKey } from "../kit/keyboard";
import type { Category } from "../storage/types";
import { buildRootTree, nodeLabel } from "./categoryTree";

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

function CategoryNode({
  nodeDatum,
  toggleNode,
  onSelect,
}: CustomNodeElementProps & { onSelect: (id: string | undefined) => void }) {
  const { label, shortened } = nodeLabel(nodeDatum.name);
  const id = nodeDatum.attributes?.id;
  const [focused, setFocused] = useState(false);
  const choose = () => {
    toggleNode();
    onSelect(typeof id === "string" ? id : undefined);
  };
  return (
    <g
      data-testid="category-node"
      role="button"
      tabIndex={0}
      // A cut-off label is named by its title, so what is heard never disagrees with what is seen.
      aria-label={shortened ? undefined : nodeDatum.name}
      className="cursor-pointer outline-none transition-opacity hover:opacity-80"
      onClick={choose}
      onKeyDown={(event) => chooseByKey(event, choose)}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
    >
      {/* Inline styles: the tree library's own node style is unlayered and would win over classes. */}
      <circle
        r={40}
        style={{
          fill: "hsl(var(--primary))",
          fillOpacity: 0.8,
          // SVG draws no focus outline of its own, so the focused node wears a ring.
          stroke: focused ? "hsl(var(--ring))" : "hsl(var(--primary))",
          strokeWidth: focused ? 6 : 1,
        }}
      />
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
  setSelectedCategoryId,
  setDeleteButtonText,
}: {
  categories: readonly Category[];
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
  return (
    <div ref={containerRef} className="h-full w-full">
      <Tree
        data={data}
        orientation="vertical"
        translate={translate}
        pathFunc="diagonal"
        renderCustomNodeElement={(props) => <CategoryNode {...props} onSelect={onSelect} />}
      />
    </div>
  );
}
