import {
  useEffect,
  useEffectEvent,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { Loader2, RefreshCcw } from "lucide-react";

import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Checkbox } from "../kit/Checkbox";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/DropdownMenu";
import { Label } from "../kit/Label";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "../kit/Tooltip";
import { useCardRenderEnvironment } from "../render/CardDisplay";
import type { Card, FileEntry, Layout, LayoutElement } from "../storage/types";
import type { CommitElement } from "./commit";
import {
  composeDragFrame,
  previewScale,
  releaseLayers,
  releaseSprite,
  renderDragLayers,
  renderSprite,
  spriteFits,
  type DragLayers,
  type DragRender,
} from "./dragPreview";
import {
  applyDragStep,
  findElementAtPosition,
  getResizeHighlight,
  inGrownBox,
  screenToLayout,
  type Handle,
  type Point,
} from "./geometry";
import { generateLayoutImage, type Highlight } from "./layoutImage";
import { freshLayoutId, newBackLayout } from "./records";

interface LayoutViewerProps {
  layout: Layout | undefined;
  selectedElement: number;
  cards: Card[];
  onElementClick: (index: number) => void;
  updateElement: CommitElement;
  onCardSelect: (card: Card) => void;
  categoryId: string;
  updateLayout: (layout: Layout | undefined) => void;
  /** Shows a drag's step where the preview draws its own frames; without it every step goes to `updateLayout`. */
  showDragStep?: (layout: Layout) => void;
  setShowingFrontside: (front: boolean) => void;
}

/** How long the side switch shows its progress after making a back layout. */
const BACKSIDE_SETTLE_MS = 100;

/** The pointer position in layout pixels over the letterboxed preview image, or none without an image. */
export function getScaledCoordinates(
  event: { clientX: number; clientY: number; preventDefault?: () => void },
  image: HTMLImageElement | null,
  width: number,
  height: number,
): Point | undefined {
  event.preventDefault?.();
  if (!image) return undefined;
  const box = image.getBoundingClientRect();
  return screenToLayout({ x: event.clientX, y: event.clientY }, box, width, height);
}

const sameHighlight = (a: Highlight | undefined, b: Highlight | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.handle === b.handle && a.index === b.index);

/** The preview of the shown layout, where elements are selected, moved and resized with the pointer. */
export function LayoutViewer({
  layout,
  selectedElement,
  cards,
  onElementClick,
  updateElement,
  onCardSelect,
  categoryId,
  updateLayout,
  showDragStep,
  setShowingFrontside,
}: LayoutViewerProps) {
  const { appData, setData } = useUserContext();
  const { generateCard, generateImage, files } = useCardRenderEnvironment();
  const [outlinesOn, setOutlinesOn] = useState(true);
  const [selectedCard, setSelectedCard] = useState(() => cards.findIndex((card) => card.categoryId === categoryId));
  const [highlightOn, setHighlightOn] = useState<Highlight | undefined>(undefined);
  const [frontsideCard, setFrontsideCard] = useState(true);
  const [isFlipping, setIsFlipping] = useState(false);
  const [dataUrl, setDataUrl] = useState("");
  const image = useRef<HTMLImageElement>(null);
  // The preview is rendered with the pixels it is shown with: the box it is letterboxed into.
  const area = useRef<HTMLDivElement>(null);
  const [areaSize, setAreaSize] = useState<{ width: number; height: number }>();
  // While a drag shows its own frames, and after the drop until the preview
  // of the dropped layout is shown, a canvas covers the image.
  const [framesShown, setFramesShown] = useState(false);
  const frames = useRef<HTMLCanvasElement>(null);
  // Asks for a preview after a drop even when the layout came back unchanged.
  const [drops, setDrops] = useState(0);
  const settle = useRef<{ waiting: boolean; src?: string }>({ waiting: false });

  // Drag state lives outside React: pointer moves arrive faster than renders.
  const drag = useRef<{
    dragging: boolean;
    dragStart?: Point;
    dragElement?: number;
    activeDrag?: Handle;
    working?: Layout;
    pending?: Point;
    frame?: number;
    /** Set while the drag draws its own frames; its parts arrive a little after the press. */
    frames?: {
      controller: AbortController;
      files?: readonly FileEntry[];
      layers?: DragLayers;
      spriteBusy?: boolean;
    };
  }>({ dragging: false });

  const card: Card | undefined = selectedCard >= 0 ? cards[selectedCard] : undefined;

  // The preview after a drop replaces the drag's canvas once it is shown; a
  // drop whose preview fails or shows nothing uncovers the image as it is.
  const settled = (url: string | undefined) => {
    if (!settle.current.waiting) return;
    settle.current = { waiting: false, src: url };
    if (url === undefined || url === "") setFramesShown(false);
  };

  // Drawn onto a canvas the preview can have any size; before its box is
  // measured there is nothing to render for. Shown too small to measure, it
  // renders at the layout's own size.
  const shownScale =
    generateImage && layout && areaSize
      ? (previewScale(areaSize, layout, globalThis.devicePixelRatio) ?? 1)
      : undefined;

  const renderPreview = useEffectEvent(async (controller: AbortController) => {
    // The drag draws its frames itself.
    if (drag.current.frames) return;
    if (generateImage && !areaSize) return;
    if (!layout || !card) {
      settled(undefined);
      return;
    }
    const category = appData.categories.find((entry) => entry.id === card.categoryId);
    try {
      const url = await generateLayoutImage(
        layout,
        selectedElement,
        card,
        category,
        outlinesOn,
        highlightOn,
        appData.project,
        controller,
        generateCard,
        generateImage,
        shownScale,
      );
      // A cancelled render never replaces what is shown; neither does an image that could not be decoded.
      if (controller.signal.aborted) return;
      settled(url);
      if (url === undefined) return;
      setDataUrl(url);
    } catch (error) {
      settled(undefined);
      console.error("Failed to render the layout preview:", error, error instanceof Error ? error.stack : "");
    }
  });

  useEffect(() => {
    const controller = new AbortController();
    void renderPreview(controller);
    return () => controller.abort();
  }, [layout, selectedElement, outlinesOn, card, highlightOn, drops, shownScale]);

  useLayoutEffect(() => {
    const box = area.current;
    if (!box) return;
    const measure = () => {
      const { width, height } = box.getBoundingClientRect();
      setAreaSize((last) => (last && last.width === width && last.height === height ? last : { width, height }));
    };
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  const previewShown = (shown: HTMLImageElement) => {
    if (settle.current.waiting || settle.current.src !== shown.src) return;
    settle.current = { waiting: false };
    // Decoded first, so the canvas never uncovers an image not yet painted.
    shown
      .decode()
      .catch(() => {})
      .finally(() => {
        if (!drag.current.frames) setFramesShown(false);
      });
  };

  // A preview held as an object URL is let go when the next one replaces it.
  useEffect(() => {
    if (!dataUrl.startsWith("blob:")) return;
    return () => URL.revokeObjectURL(dataUrl);
  }, [dataUrl]);

  const stopFrames = (state: typeof drag.current) => {
    const own = state.frames;
    if (!own) return;
    own.controller.abort();
    if (own.layers) releaseLayers(own.layers);
    state.frames = undefined;
  };

  useEffect(
    () => () => {
      const frame = drag.current.frame;
      if (frame !== undefined) cancelAnimationFrame(frame);
      stopFrames(drag.current);
    },
    [],
  );

  const dragRender = (signal: AbortSignal): DragRender | undefined =>
    generateImage && card
      ? {
          card,
          category: appData.categories.find((entry) => entry.id === card.categoryId),
          project: appData.project,
          signal,
          generateImage,
        }
      : undefined;

  // The frame for where the drag has the element now; while a resize waits
  // for the element's part at its new size, the last frame stays.
  const drawFrame = (state: typeof drag.current) => {
    const layers = state.frames?.layers;
    const canvas = frames.current;
    if (!layers || !canvas || !state.working || state.dragElement === undefined) return;
    const element = state.working.elements[state.dragElement];
    if (!element) return;
    if (!spriteFits(layers.sprite, element.pos)) {
      redrawSprite(state);
      return;
    }
    composeDragFrame(canvas, layers, state.working, state.dragElement, outlinesOn, highlightOn);
  };

  // One render of the element's part at a time; the newest size wins.
  const redrawSprite = (state: typeof drag.current) => {
    const own = state.frames;
    if (!own?.layers || own.spriteBusy || !state.working || state.dragElement === undefined) return;
    const render = dragRender(own.controller.signal);
    if (!render) return;
    own.spriteBusy = true;
    const layers = own.layers;
    renderSprite({ ...render, files: own.files }, state.working, state.dragElement, layers.scale).then(
      (sprite) => {
        own.spriteBusy = false;
        if (state.frames !== own) {
          releaseSprite(sprite);
          return;
        }
        releaseSprite(layers.sprite);
        layers.sprite = sprite;
        drawFrame(state);
      },
      (error: unknown) => {
        own.spriteBusy = false;
        if (!own.controller.signal.aborted) console.error("Failed to draw the dragged element:", error);
      },
    );
  };

  // The parts are rendered once, as the press starts a drag.
  const startFrames = (state: typeof drag.current, from: Layout, index: number) => {
    const shown = image.current;
    if (!shown || from.elements[index]?.locked) return;
    const scale = previewScale(shown.getBoundingClientRect(), from, globalThis.devicePixelRatio);
    const controller = new AbortController();
    const render = dragRender(controller.signal);
    if (scale === undefined || !render) return;
    const own: NonNullable<typeof state.frames> = { controller };
    state.frames = own;
    const project = appData.project;
    const listed = project && files ? files(project) : Promise.resolve(undefined);
    listed
      .then((list) => {
        own.files = list;
        return renderDragLayers({ ...render, files: list }, from, index, scale);
      })
      .then(
        (layers) => {
          if (state.frames !== own || controller.signal.aborted) {
            releaseLayers(layers);
            return;
          }
          own.layers = layers;
          drawFrame(state);
          setFramesShown(true);
        },
        (error: unknown) => {
          if (controller.signal.aborted) return;
          // Without its own frames the drag still moves the element; the preview follows at the drop.
          console.error("Failed to prepare the drag's preview:", error);
        },
      );
  };

  const toLayout = (event: { clientX: number; clientY: number; preventDefault?: () => void }) =>
    layout ? getScaledCoordinates(event, image.current, layout.width, layout.height) : undefined;

  const handleImageClick = (event: React.MouseEvent) => {
    if (!layout) return;
    const point = toLayout(event);
    if (!point) return;
    const hit = findElementAtPosition(point, layout.elements);
    if (hit !== undefined) onElementClick(hit);
  };

  const handleMouseDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    // Presses on the toolbar are the toolbar's own.
    if (!layout || event.button !== 0 || event.target !== image.current) return;
    const point = toLayout(event);
    if (!point) return;
    const hit = findElementAtPosition(point, layout.elements);
    if (hit === undefined) return;
    onElementClick(hit);
    // Captured, the release reaches the viewer wherever the pointer is by then.
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { dragging: true, dragStart: point, dragElement: hit, working: layout };
    startFrames(drag.current, layout, hit);
  };

  const dragStep = () => {
    const state = drag.current;
    state.frame = undefined;
    const point = state.pending;
    state.pending = undefined;
    if (!point || !state.dragging || !state.dragStart || state.dragElement === undefined || !state.working) return;
    const element = state.working.elements[state.dragElement];
    if (!element || element.locked) return;
    // A handle resizes only the element it was found on.
    if (state.activeDrag === undefined && highlightOn && highlightOn.index === state.dragElement) {
      state.activeDrag = highlightOn.handle;
    }
    const dx = point.x - state.dragStart.x;
    const dy = point.y - state.dragStart.y;
    const next = {
      ...state.working,
      elements: applyDragStep(state.working.elements, state.dragElement, state.activeDrag, dx, dy),
    };
    state.working = next;
    state.dragStart = point;
    drawFrame(state);
    // The page renders the dragged layout once, at the drop.
    if (state.frames && showDragStep) showDragStep(next);
    else updateLayout(next);
  };

  const handleMouseMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!layout || !layout.width || !layout.height) return;
    const point = toLayout(event);
    if (!point) return;
    const state = drag.current;
    if (!state.dragging) {
      const selected: LayoutElement | undefined = layout.elements[selectedElement];
      let next: Highlight | undefined;
      if (selected && inGrownBox(point, selected.pos)) {
        const handle = getResizeHighlight(point, selected);
        next = handle ? { handle, index: selectedElement } : undefined;
      }
      if (!sameHighlight(next, highlightOn)) setHighlightOn(next);
      return;
    }
    state.pending = point;
    state.frame ??= requestAnimationFrame(dragStep);
  };

  const handleMouseUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    if (!state.dragging || state.dragElement === undefined || !state.working) return;
    // The last move waiting for its frame still counts.
    if (state.frame !== undefined) {
      cancelAnimationFrame(state.frame);
      dragStep();
    }
    const working = state.working;
    const element = working.elements[state.dragElement];
    if (state.frames) {
      stopFrames(state);
      settle.current = { waiting: true };
      setDrops((count) => count + 1);
    }
    drag.current = { dragging: false };
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    updateLayout(working);
    if (element) {
      updateElement(element).catch(() => {
        // The setter's failure is its own to report.
      });
    }
    const point = getScaledCoordinates(event, image.current, working.width, working.height);
    const hit = point ? findElementAtPosition(point, working.elements) : undefined;
    if (hit !== undefined) onElementClick(hit);
  };

  const handleCardChange = (index: number) => {
    const chosen = cards[index];
    if (!chosen) return;
    onCardSelect(chosen);
    setSelectedCard(index);
    // The page shows the chosen card's front; the switch says so too.
    setFrontsideCard(true);
    setShowingFrontside(true);
  };

  const flipCard = () => {
    if (!card) return;
    const category = appData.categories.find((entry) => entry.id === card.categoryId);
    if (!category) return;
    setIsFlipping(true);
    if (!frontsideCard) {
      updateLayout(appData.layouts.find((entry) => entry.id === category.layoutFrontsideId));
      setFrontsideCard(true);
      setShowingFrontside(true);
      setIsFlipping(false);
      return;
    }
    if (category.layoutBacksideId) {
      updateLayout(appData.layouts.find((entry) => entry.id === category.layoutBacksideId));
      setFrontsideCard(false);
      setShowingFrontside(false);
      setIsFlipping(false);
      return;
    }
    const backside = newBackLayout(freshLayoutId(appData.layouts));
    setData((current) => ({
      ...current,
      layouts: [...current.layouts, backside],
      categories: current.categories.map((entry) =>
        entry.id === category.id ? { ...entry, layoutBacksideId: backside.id } : entry,
      ),
    })).catch(() => {
      // The setter's failure is its own to report.
    });
    setTimeout(() => {
      updateLayout(backside);
      setFrontsideCard(false);
      setShowingFrontside(false);
      setIsFlipping(false);
    }, BACKSIDE_SETTLE_MS);
  };

  const endDrag = (event: ReactPointerEvent<HTMLDivElement>) => handleMouseUp(event);

  return (
    <div
      data-slot="layout-viewer"
      className="flex h-full w-full flex-col items-center select-none"
      onPointerDown={handleMouseDown}
      onPointerMove={handleMouseMove}
      onPointerUp={handleMouseUp}
      onPointerCancel={endDrag}
    >
      {/* On a narrow column the toolbar wraps onto a second row instead of running past its edges. */}
      <div className="flex min-h-[max(5%,2.5rem)] w-2/3 shrink-0 flex-wrap items-center justify-between gap-x-4 gap-y-1">
        <div className="flex items-center gap-2">
          <Checkbox
            id="element-outlines"
            checked={outlinesOn}
            onCheckedChange={(checked) => setOutlinesOn(checked === true)}
          />
          <Label htmlFor="element-outlines">Element Outlines</Label>
        </div>
        {cards.length > 0 && (
          <div className="flex items-center gap-2">
            <span>Card:</span>
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="outline" aria-label={`Card: ${card?.name ?? ""}`} className="min-w-24">
                  {card?.name ?? ""}
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent>
                {cards.map((entry, index) => (
                  <DropdownMenuItem key={entry.id} onSelect={() => handleCardChange(index)}>
                    {entry.name}
                  </DropdownMenuItem>
                ))}
              </DropdownMenuContent>
            </DropdownMenu>
          </div>
        )}
        <TooltipProvider>
          <Tooltip>
            <TooltipTrigger asChild>
              <Button variant="outline" disabled={isFlipping} onClick={flipCard}>
                {isFlipping ? <Loader2 className="animate-spin" /> : <RefreshCcw />}
                {isFlipping ? "Creating backside..." : frontsideCard ? "Show Backside" : "Show Frontside"}
              </Button>
            </TooltipTrigger>
            <TooltipContent>{frontsideCard ? "Switch to card backside" : "Switch to card frontside"}</TooltipContent>
          </Tooltip>
        </TooltipProvider>
      </div>
      <div ref={area} className="relative flex min-h-0 w-full flex-1 items-center justify-center overflow-hidden">
        {dataUrl !== "" && (
          <img
            ref={image}
            src={dataUrl}
            alt="Layout preview"
            draggable={false}
            data-slot="layout-preview"
            className="h-full w-full object-contain"
            onClick={handleImageClick}
            onLoad={(event) => previewShown(event.currentTarget)}
          />
        )}
        {/* Over the image, letterboxed as it is; presses go through to the image. */}
        <canvas
          ref={frames}
          data-slot="layout-drag-preview"
          aria-hidden
          hidden={!framesShown}
          className="pointer-events-none absolute inset-0 h-full w-full object-contain"
        />
      </div>
    </div>
  );
}
