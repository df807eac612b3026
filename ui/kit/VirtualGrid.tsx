import * as React from "react";
import { useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";

import { ScrollArea } from "./ScrollArea";
import { cn } from "./utils";

/** Where a mounted item stands: inside the visible rows, or how many rows away from them. */
export interface ItemPlace {
  /** Width of the item's column in CSS pixels. */
  width: number;
  /** 0 inside the visible rows, else the distance in rows; read when a render is picked. */
  distance: () => number;
}

interface VirtualGridProps<T> {
  items: readonly T[];
  /** Columns for a scroll area of the given width (CSS pixels). */
  columns: (width: number) => number;
  /** Gap between columns and between rows, in CSS pixels. */
  gap: number;
  /** The height a row of items of the given column width is expected to take, gap excluded. */
  rowHeight: (columnWidth: number) => number;
  itemKey: (item: T) => string;
  renderItem: (item: T, place: ItemPlace) => React.ReactNode;
  /** Rows mounted beyond the visible ones, above and below. */
  overscan?: number;
  className?: string;
  /** Extra space kept free at the right of the rows (a scroll bar's room). */
  inset?: number;
  type?: React.ComponentProps<typeof ScrollArea>["type"];
  "data-slot"?: string;
}

/**
 * What of the rows shows: the part of the scroll area inside the window,
 * from the rows' own top. The rows may scroll inside the scroll area or, when
 * the page lets the area grow with them, with the whole page; either way only
 * what the person can see counts.
 */
function shownPart(port: HTMLElement, rows: HTMLElement): { offset: number; width: number; height: number } {
  const box = port.getBoundingClientRect();
  if (box.height === 0) {
    // Nothing is laid out (no layout engine): the area as it says it is.
    return { offset: port.scrollTop, width: port.clientWidth, height: port.clientHeight };
  }
  const top = Math.max(box.top, 0);
  const bottom = Math.min(box.bottom, window.innerHeight);
  return {
    offset: Math.max(0, top - rows.getBoundingClientRect().top),
    width: port.clientWidth,
    height: Math.max(0, bottom - top),
  };
}

// Calls `changed` on every scroll of the page or of anything in it, and on
// resizes of the window or the area.
function watchView(port: HTMLElement, changed: (scrolling: boolean) => void): () => void {
  let settle: ReturnType<typeof setTimeout> | undefined;
  const onScroll = () => {
    changed(true);
    clearTimeout(settle);
    settle = setTimeout(() => changed(false), 150);
  };
  const onResize = () => changed(false);
  document.addEventListener("scroll", onScroll, { capture: true, passive: true });
  window.addEventListener("resize", onResize);
  const observer = new ResizeObserver(onResize);
  observer.observe(port);
  return () => {
    clearTimeout(settle);
    document.removeEventListener("scroll", onScroll, { capture: true });
    window.removeEventListener("resize", onResize);
    observer.disconnect();
  };
}

/**
 * A scrolling grid that mounts only the rows near what shows; items keep
 * their order, row by row.
 */
function VirtualGrid<T>({
  items,
  columns,
  gap,
  rowHeight,
  itemKey,
  renderItem,
  overscan = 2,
  className,
  inset = 0,
  type,
  ...props
}: VirtualGridProps<T>) {
  const viewport = React.useRef<HTMLDivElement>(null);
  const rowsBox = React.useRef<HTMLDivElement>(null);
  const [width, setWidth] = React.useState(0);

  React.useLayoutEffect(() => {
    const element = viewport.current;
    if (!element) return;
    setWidth(element.clientWidth);
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const inner = Math.max(0, width - inset);
  const perRow = Math.max(1, columns(width));
  const columnWidth = Math.max(1, (inner - gap * (perRow - 1)) / perRow);
  const rows = Math.ceil(items.length / perRow);
  const estimate = Math.max(1, rowHeight(columnWidth)) + gap;

  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => viewport.current,
    estimateSize: () => estimate,
    overscan,
    observeElementRect: (instance: Virtualizer<HTMLDivElement, Element>, report) => {
      const port = instance.scrollElement;
      if (!port || !rowsBox.current) return;
      const rowsElement = rowsBox.current;
      const update = () => {
        const { width, height } = shownPart(port, rowsElement);
        report({ width, height });
      };
      update();
      return watchView(port, update);
    },
    observeElementOffset: (instance: Virtualizer<HTMLDivElement, Element>, report) => {
      const port = instance.scrollElement;
      if (!port || !rowsBox.current) return;
      const rowsElement = rowsBox.current;
      report(shownPart(port, rowsElement).offset, false);
      return watchView(port, (scrolling) => report(shownPart(port, rowsElement).offset, scrolling));
    },
  });

  // The estimate follows the column width; rows measured before keep their size.
  React.useEffect(() => virtualizer.measure(), [virtualizer, estimate]);

  // The visible rows, read when the queue picks a render (a ref, so a scroll
  // re-ranks waiting renders without re-rendering the tiles).
  const visible = React.useRef({ start: 0, end: -1 });
  const range = virtualizer.range;
  visible.current = { start: range?.startIndex ?? 0, end: range?.endIndex ?? -1 };
  const distanceOf = (row: number) => () => {
    const { start, end } = visible.current;
    return row < start ? start - row : row > end ? row - end : 0;
  };

  return (
    <ScrollArea
      viewportRef={viewport}
      type={type}
      className={cn("min-h-0 flex-1", className)}
      data-slot={props["data-slot"]}
    >
      <div ref={rowsBox} style={{ height: virtualizer.getTotalSize(), position: "relative", marginRight: inset }}>
        {width > 0 &&
          virtualizer.getVirtualItems().map((row) => (
            <div
              key={row.key}
              data-index={row.index}
              ref={virtualizer.measureElement}
              className="absolute left-0 top-0 grid w-full"
              style={{
                transform: `translateY(${row.start}px)`,
                gridTemplateColumns: `repeat(${perRow}, minmax(0, 1fr))`,
                columnGap: gap,
                paddingBottom: gap,
              }}
            >
              {items.slice(row.index * perRow, row.index * perRow + perRow).map((item) => (
                <React.Fragment key={itemKey(item)}>
                  {renderItem(item, { width: columnWidth, distance: distanceOf(row.index) })}
                </React.Fragment>
              ))}
            </div>
          ))}
      </div>
    </ScrollArea>
  );
}

export { VirtualGrid };
export type { VirtualGridProps };
