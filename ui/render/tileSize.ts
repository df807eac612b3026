// The room a card tile takes in a grid, known before its image is rendered.
import type { Card, Layout, ProjectData } from "../storage/types";

/** The height a card's image takes in a column of the given width. */
export function tileHeight(layout: Pick<Layout, "width" | "height"> | undefined, columnWidth: number): number {
  if (layout === undefined || !(layout.width > 0)) return columnWidth;
  const shown = Math.min(layout.width, columnWidth);
  return (shown * layout.height) / layout.width;
}

/** The front layout most cards of the list are likely to show: the first card's. */
export function firstFrontLayout(cards: readonly Card[], data: Pick<ProjectData, "categories" | "layouts">) {
  const category = cards.length > 0 ? data.categories?.find((c) => c.id === cards[0].categoryId) : undefined;
  return category ? data.layouts?.find((l) => l.id === category.layoutFrontsideId) : undefined;
}
