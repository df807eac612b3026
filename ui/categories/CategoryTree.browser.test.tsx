// The tree's drawing in a real browser: where the nodes land and how they look.
import "../index.css";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { Category } from "../storage/types";
import { CategoryTree } from "./CategoryTree";

afterEach(cleanup);

const cat = (id: string, name: string, parentCategoryId?: string): Category => ({
  id,
  name,
  abstract: false,
  fields: [],
  ...(parentCategoryId ? { parentCategoryId } : {}),
});

function centre(element: Element) {
  const box = element.querySelector("circle")!.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, r: box.width / 2 };
}

function nodeOf(label: string): Element {
  return screen.getAllByTestId("category-node").find((g) => g.querySelector("text")!.textContent === label)!;
}

describe("CategoryTree", () => {
  it("starts with the root at the centre and each generation one level lower, siblings in list order", async () => {
    const categories = [cat("p", "Parent"), cat("a", "First", "p"), cat("b", "Second", "p"), cat("g", "Grand", "a")];
    const { container } = render(
      <div style={{ width: 800, height: 600, position: "absolute", left: 0, top: 0 }}>
        <CategoryTree categories={categories} setSelectedCategoryId={() => {}} setDeleteButtonText={() => {}} />
      </div>,
    );
    await vi.waitFor(() => expect(centre(nodeOf("Categories")).x).toBeCloseTo(400, 0));
    const root = centre(nodeOf("Categories"));
    expect(root.y).toBeCloseTo(300, 0);
    expect(root.r).toBeCloseTo(40, 0);
    const parent = centre(nodeOf("Parent"));
    const first = centre(nodeOf("First"));
    const second = centre(nodeOf("Second"));
    const grand = centre(nodeOf("Grand"));
    expect(parent.y).toBeGreaterThan(root.y);
    expect(first.y).toBeCloseTo(second.y, 3);
    expect(first.y).toBeGreaterThan(parent.y);
    expect(first.x).toBeLessThan(second.x);
    expect(grand.y).toBeGreaterThan(first.y);
    // Links are white and 3 px wide, never filled.
    const link = container.querySelector("path.rd3t-link")!;
    const style = getComputedStyle(link);
    expect(style.stroke).toBe("rgb(255, 255, 255)");
    expect(style.strokeWidth).toBe("3px");
    expect(style.fill).toBe("none");
    // Labels: heavy, 24 px, the theme's foreground, baseline below the centre.
    const label = nodeOf("Parent").querySelector("text")!;
    const text = getComputedStyle(label);
    expect(text.fontSize).toBe("24px");
    expect(Number(text.fontWeight)).toBeGreaterThanOrEqual(800);
    expect(label.getAttribute("y")).toBe("10");
    expect(getComputedStyle(nodeOf("Parent")).cursor).toBe("pointer");
  });

  it("selects by the clicked node and resets the delete button", async () => {
    const select = vi.fn();
    const reset = vi.fn();
    render(
      <div style={{ width: 800, height: 600 }}>
        <CategoryTree
          categories={[cat("1", "Same"), cat("2", "Same")]}
          setSelectedCategoryId={select}
          setDeleteButtonText={reset}
        />
      </div>,
    );
    const [, , second] = screen.getAllByTestId("category-node");
    second.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await vi.waitFor(() => expect(select).toHaveBeenCalledWith("2"));
    nodeOf("Categories").dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await vi.waitFor(() => expect(select).toHaveBeenLastCalledWith(undefined));
    expect(reset).toHaveBeenCalledWith("Delete Category");
  });
});
