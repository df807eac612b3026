// The tree's drawing in a real browser: where the nodes land and how they look.
import "../index.css";
import { cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { userEvent } from "vitest/browser";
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

  describe("as a tree", () => {
    // Parent (First (Grand), Second), Other: drawn breadth first, read depth first.
    const family = [
      cat("p", "Parent"),
      cat("a", "First", "p"),
      cat("b", "Second", "p"),
      cat("g", "Grand", "a"),
      cat("o", "Other"),
    ];

    function Shown({ select = () => {} }: { select?: (id: string | undefined) => void }) {
      const [selected, setSelected] = useState<string | undefined>("b");
      return (
        <div style={{ width: 900, height: 700 }}>
          <CategoryTree
            categories={family}
            selectedCategoryId={selected}
            setSelectedCategoryId={(id) => {
              setSelected(id);
              select(id);
            }}
            setDeleteButtonText={() => {}}
          />
        </div>
      );
    }

    const item = (name: string) => screen.getByRole("treeitem", { name });
    const focusedName = () => document.activeElement?.getAttribute("aria-label");

    it("names each node's level, place among its siblings, unfolding and selection", async () => {
      render(<Shown />);
      expect(screen.getByRole("tree", { name: "Categories" })).toBeTruthy();
      const seen = Object.fromEntries(
        screen
          .getAllByRole("treeitem")
          .map((node) => [
            node.getAttribute("aria-label"),
            ["aria-level", "aria-posinset", "aria-setsize", "aria-expanded", "aria-selected"].map((a) =>
              node.getAttribute(a),
            ),
          ]),
      );
      expect(seen).toEqual({
        Categories: ["1", "1", "1", "true", "false"],
        Parent: ["2", "1", "2", "true", "false"],
        First: ["3", "1", "2", "true", "false"],
        Grand: ["4", "1", "1", null, "false"],
        Second: ["3", "2", "2", null, "true"],
        Other: ["2", "2", "2", null, "false"],
      });
    });

    it("is one Tab stop, the selected node, and is walked with the arrow keys", async () => {
      const select = vi.fn();
      render(<Shown select={select} />);
      expect(screen.getAllByRole("treeitem").filter((node) => node.getAttribute("tabindex") === "0")).toEqual([
        item("Second"),
      ]);
      item("Second").focus();
      const walk: (string | null | undefined)[] = [];
      for (const key of [
        "{ArrowDown}",
        "{ArrowUp}",
        "{ArrowUp}",
        "{ArrowUp}",
        "{ArrowLeft}",
        "{ArrowLeft}",
        "{Home}",
        "{End}",
      ]) {
        await userEvent.keyboard(key);
        walk.push(focusedName());
      }
      // Left folds an unfolded node first, and goes up to its parent from a folded one.
      expect(walk).toEqual(["Other", "Second", "Grand", "First", "First", "Parent", "Categories", "Other"]);
      // The arrows move the focus; only Enter or Space choose.
      expect(select).not.toHaveBeenCalled();
      await userEvent.keyboard("{ArrowUp}{ArrowUp}{Enter}");
      await vi.waitFor(() => expect(select).toHaveBeenCalledWith("a"));
    });

    it("folds a node with the left arrow and unfolds it with the right one", async () => {
      render(<Shown />);
      item("First").focus();
      await userEvent.keyboard("{ArrowLeft}");
      await vi.waitFor(() => expect(item("First").getAttribute("aria-expanded")).toBe("false"));
      expect(screen.queryByRole("treeitem", { name: "Grand" })).toBeNull();
      await userEvent.keyboard("{ArrowDown}");
      expect(focusedName()).toBe("Second");
      await userEvent.keyboard("{ArrowUp}{ArrowRight}");
      await vi.waitFor(() => expect(item("First").getAttribute("aria-expanded")).toBe("true"));
      await userEvent.keyboard("{ArrowRight}");
      expect(focusedName()).toBe("Grand");
    });
  });
});
