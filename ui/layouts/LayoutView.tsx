import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

import { Nav } from "../frame/Nav";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { ColorField, sixOrEightDigitColour } from "../kit/ColorField";
import { Label } from "../kit/Label";
import { ScrollArea } from "../kit/ScrollArea";
import { Separator } from "../kit/Separator";
import type { Card, Category, Layout, LayoutElement, ProjectData } from "../storage/types";
import type { CommitElement } from "./commit";
import { CreateElement, ElementEditor } from "./ElementEditor";
import { moveElement } from "./geometry";
import { createLiveLayout } from "./liveLayout";
import { LayoutViewer } from "./LayoutViewer";
import { NumberInput } from "../kit/NumberInput";
import { elementLabel } from "./records";

function layoutOf(data: ProjectData, category: Category | undefined, front: boolean): Layout | undefined {
  const id = front ? category?.layoutFrontsideId : category?.layoutBacksideId;
  return id === undefined ? undefined : data.layouts.find((layout) => layout.id === id);
}

function withLayout(data: ProjectData, layout: Layout): ProjectData {
  return { ...data, layouts: data.layouts.map((entry) => (entry.id === layout.id ? layout : entry)) };
}

const ignoreFailure = () => {
  // A failed save is the setter's to report; the page keeps the change shown.
};

type NumberSetting = "height" | "width" | "margin" | "cornerRoundness";
const numberSettings: { label: string; key: NumberSetting }[] = [
  { label: "Height", key: "height" },
  { label: "Width", key: "width" },
  { label: "Margin", key: "margin" },
  { label: "Corner Roundness", key: "cornerRoundness" },
];

/** The layout editor: the element list and layout settings, the preview, and the selected element's editor. */
export function LayoutView() {
  return (
    <Nav title="Layout Editor">
      <LayoutEditor />
    </Nav>
  );
}

// The page inside the frame: a drag changes its state at every frame, which
// then renders this part alone, not the frame and its sidebar.
function LayoutEditor() {
  const { appData, setData } = useUserContext();
  const [categoryId, setCategoryId] = useState<string | undefined>(() => appData.categories[0]?.id);
  const [showingFrontside, setShowingFrontside] = useState(true);
  // A layout the preview shows unsaved (during a drag), for as long as the
  // project state it was made from is the current one.
  const [draft, setDraft] = useState<{ layout: Layout | undefined; basis: ProjectData }>();
  const [selectedElement, setSelectedElement] = useState(-1);
  const latest = useRef(appData);
  latest.current = appData;

  // Read from the project state itself, so an input shows the key just typed
  // in the same render and its caret stays where it is.
  const category = appData.categories.find((entry) => entry.id === categoryId) ?? appData.categories[0];
  const layout = draft && draft.basis === appData ? draft.layout : layoutOf(appData, category, showingFrontside);

  useEffect(() => {
    if (category?.id !== categoryId) setCategoryId(category?.id);
  }, [category, categoryId]);

  const updateLayout = useCallback((next: Layout | undefined) => setDraft({ layout: next, basis: latest.current }), []);
  // A drag's steps reach the selected element's editor alone; from the render
  // of the layout it drops on, the editor shows the page's layout again.
  const [live] = useState(createLiveLayout);
  useLayoutEffect(() => live.set(undefined), [layout, live]);

  const saveLayout = (next: Layout) => {
    setData((current) => withLayout(current, next)).catch(ignoreFailure);
  };

  // Edits finish after awaits too: they land on the element with their id, in the layout shown when they began.
  const updateElement: CommitElement = async (element, apply) => {
    if (!layout) return;
    const layoutId = layout.id;
    await setData((current) => {
      const target = current.layouts.find((entry) => entry.id === layoutId);
      const at = target?.elements.findIndex((entry) => entry.id === element.id) ?? -1;
      if (!target || at < 0) return current;
      const elements = [...target.elements];
      elements[at] = apply ? apply(elements[at]!) : element;
      return withLayout(current, { ...target, elements });
    });
  };

  const deleteElement = () => {
    if (!layout) return;
    const doomed = layout.elements[selectedElement];
    if (!doomed) return;
    const layoutId = layout.id;
    setSelectedElement(-1);
    setData((current) => {
      const target = current.layouts.find((entry) => entry.id === layoutId);
      if (!target) return current;
      return withLayout(current, { ...target, elements: target.elements.filter((entry) => entry.id !== doomed.id) });
    }).catch(ignoreFailure);
  };

  const moveBy = (step: -1 | 1) => {
    if (!layout) return;
    const elements = [...layout.elements];
    if (!moveElement(elements, selectedElement, selectedElement + step)) return;
    saveLayout({ ...layout, elements });
    setSelectedElement(selectedElement + step);
  };

  const createElement = (element: LayoutElement) => {
    if (!layout) return;
    saveLayout({ ...layout, elements: [element, ...layout.elements] });
    setSelectedElement(0);
  };

  const handleCardSelection = (card: Card) => {
    const chosen = appData.categories.find((entry) => entry.id === card.categoryId);
    if (chosen) {
      setCategoryId(chosen.id);
      setShowingFrontside(true);
      setDraft(undefined);
    }
    setSelectedElement(-1);
  };

  const changeSetting = (change: Partial<Layout>) => {
    if (!layout) return;
    const layoutId = layout.id;
    setData((current) => {
      const target = current.layouts.find((entry) => entry.id === layoutId);
      return target ? withLayout(current, { ...target, ...change }) : current;
    }).catch(ignoreFailure);
  };

  const listClick = (index: number) => setSelectedElement(index === selectedElement ? -1 : index);

  return (
    <div data-slot="layout-view" className="flex min-h-0 w-full flex-1 overflow-hidden">
      {/* The column is a size container so the element list can take a third of its height; its
            content is as wide as the column, so long labels are cut rather than widening it. */}
      <ScrollArea
        type="always"
        className="h-full w-1/6 border-r p-2 [container-type:size] [&_[data-slot=scroll-area-viewport]>div]:!block"
      >
        <h2 className="text-lg font-semibold">Elements</h2>
        {category && (
          <>
            <div className="my-2 flex justify-center">
              <CreateElement createElement={createElement} />
            </div>
            <div data-slot="element-list" className="flex h-[calc(100cqh/3)] flex-col gap-1 overflow-y-auto">
              {layout?.elements.map((element, index) => (
                <Button
                  key={element.id}
                  variant={index === selectedElement ? "secondary" : "outline"}
                  className="shrink-0 justify-start overflow-hidden"
                  onClick={() => listClick(index)}
                >
                  {elementLabel(element)}
                </Button>
              ))}
            </div>
          </>
        )}
        <Separator className="my-4" />
        <h2 className="text-lg font-semibold">Layout Settings</h2>
        <div className="flex flex-col gap-2">
          {numberSettings.map(({ label, key }) => (
            <div key={key} className="flex flex-col gap-1">
              <Label htmlFor={`layout-${key}`}>{label}</Label>
              <NumberInput
                id={`layout-${key}`}
                value={layout?.[key]}
                onValue={(value) => changeSetting({ [key]: value } as Partial<Layout>)}
              />
            </div>
          ))}
          <div className="flex flex-col gap-1">
            <Label htmlFor="layout-bgColor">Background Color</Label>
            <ColorField
              id="layout-bgColor"
              label="Background Color"
              value={layout?.bgColor ?? ""}
              pickerValue={layout?.bgColor ? layout.bgColor.slice(0, 7) : "#ffffff"}
              onPick={(picked) => changeSetting({ bgColor: picked })}
              accept={sixOrEightDigitColour}
              onText={(typed) => changeSetting({ bgColor: typed })}
            />
          </div>
          <div className="flex flex-col gap-1">
            <Label htmlFor="layout-description">Description</Label>
            <textarea
              id="layout-description"
              className="min-h-16 rounded-md border border-input bg-transparent px-3 py-2 text-sm"
              value={layout?.description ?? ""}
              onChange={(event) => changeSetting({ description: event.target.value })}
            />
          </div>
        </div>
      </ScrollArea>
      <div className="h-full flex-1 bg-muted">
        {category && (
          <LayoutViewer
            cards={appData.cards}
            layout={layout}
            selectedElement={selectedElement}
            onElementClick={setSelectedElement}
            updateElement={updateElement}
            onCardSelect={handleCardSelection}
            categoryId={category.id}
            updateLayout={updateLayout}
            showDragStep={live.set}
            setShowingFrontside={setShowingFrontside}
          />
        )}
      </div>
      <ScrollArea className="h-full w-1/3 border-l p-2">
        {category && (
          <>
            <h2 className="text-lg font-semibold">Selected Element</h2>
            <ElementEditor
              layout={layout}
              live={live}
              selectedElementIndex={selectedElement}
              updateElement={updateElement}
              category={category}
              deleteElement={deleteElement}
              moveElementDown={() => moveBy(1)}
              moveElementUp={() => moveBy(-1)}
            />
          </>
        )}
      </ScrollArea>
    </div>
  );
}
