import { useEffect, useState } from "react";
import { Lock, LockOpen } from "lucide-react";

import { Button } from "../kit/Button";
import { oneClick } from "../kit/press";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../kit/Dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/DropdownMenu";
import { Input } from "../kit/Input";
import { cn } from "../kit/utils";
import type { Category, Layout, LayoutElement, TextElement } from "../storage/types";
import type { CommitElement } from "./commit";
import { ElementEditorTable, PropertyRow } from "./ElementEditorTable";
import { normaliseAngle } from "./geometry";
import { NumberInput } from "../kit/NumberInput";
import { fontColorMarked, fonts, justification, newElement, newElementKinds } from "./records";
import { StaticTable } from "./StaticTable";
import { useLiveLayout, type LiveLayout } from "./liveLayout";

type NumPath = "pos.x" | "pos.y" | "pos.width" | "pos.height" | "angle";

function numberAt(element: LayoutElement, path: NumPath): number {
  return path === "angle" ? element.angle : element.pos[path.slice(4) as keyof LayoutElement["pos"]];
}

function withNumber(element: LayoutElement, path: NumPath, value: number): LayoutElement {
  if (path === "angle") return { ...element, angle: normaliseAngle(value) };
  return { ...element, pos: { ...element.pos, [path.slice(4)]: value } };
}

interface ElementEditorProps {
  layout: Layout | undefined;
  /** The layout a drag has made so far, shown in place of `layout` while there is one. */
  live?: LiveLayout;
  selectedElementIndex: number;
  updateElement: CommitElement;
  deleteElement: () => void;
  moveElementDown: () => void;
  moveElementUp: () => void;
  category: Category | undefined;
}

/** The editor of the selected element: delete, stacking order, lock, position, value and font. */
export function ElementEditor({
  layout: stored,
  live,
  selectedElementIndex,
  updateElement,
  deleteElement,
  moveElementDown,
  moveElementUp,
  category,
}: ElementEditorProps) {
  // The element as the project state holds it now: the inputs show the key
  // just typed in the same render, so the caret stays where it is.
  const layout = useLiveLayout(live, stored);
  const selectedElement = layout?.elements[selectedElementIndex];
  const [buttonText, setButtonText] = useState("Delete This Element");

  useEffect(() => {
    setButtonText("Delete This Element");
  }, [layout, selectedElementIndex]);

  if (!selectedElement) return null;
  const lockText = selectedElement.locked === true ? "Locked" : "Unlocked";

  // Every edit lands on the element as the state holds it when it is applied.
  const commit = (change: (current: LayoutElement) => LayoutElement) => {
    updateElement(selectedElement, change).catch(() => {
      // The setter's failure is its own to report.
    });
  };

  const generateNumRow = (name: string, path: NumPath) => (
    <PropertyRow key={path} name={name}>
      <NumberInput
        aria-label={name}
        value={numberAt(selectedElement, path)}
        onValue={(value) => commit((current) => withNumber(current, path, value))}
      />
    </PropertyRow>
  );

  const toggleLock = () => {
    const locked = lockText === "Unlocked";
    commit((current) => ({ ...current, locked }));
  };

  return (
    <div data-slot="element-editor" className="flex flex-col gap-2">
      <div className="flex justify-center">
        <Button
          variant="destructive"
          onClick={oneClick(() => {
            if (buttonText === "Delete This Element") setButtonText("Click again to delete");
            else deleteElement();
          })}
        >
          {buttonText}
        </Button>
      </div>
      <div className="flex justify-center gap-2">
        <Button variant="outline" onClick={moveElementUp}>
          Up
        </Button>
        <Button variant="outline" onClick={moveElementDown}>
          Down
        </Button>
      </div>
      <div className="flex justify-center">
        {lockText === "Unlocked" ? (
          <Button className="bg-green-700 text-white hover:bg-green-700/90" onClick={toggleLock}>
            <LockOpen />
            Unlocked
          </Button>
        ) : (
          <Button variant="destructive" onClick={toggleLock}>
            <Lock />
            Locked
          </Button>
        )}
      </div>
      <ElementEditorTable title="Position">
        {generateNumRow("X", "pos.x")}
        {generateNumRow("Y", "pos.y")}
        {generateNumRow("Width", "pos.width")}
        {generateNumRow("Height", "pos.height")}
        {generateNumRow("Rotation", "angle")}
      </ElementEditorTable>
      {(selectedElement.type === "text" || selectedElement.type === "image" || selectedElement.type === "color") && (
        <StaticTable category={category} element={selectedElement} setElement={updateElement} />
      )}
      {selectedElement.type === "text" && <FontTable element={selectedElement} commit={commit} />}
    </div>
  );
}

function FontTable({
  element,
  commit,
}: {
  element: TextElement;
  commit: (change: (current: LayoutElement) => LayoutElement) => void;
}) {
  const marked = fontColorMarked(element.fontColor);
  return (
    <ElementEditorTable title="Font">
      <PropertyRow name="Font Size">
        <Input
          type="number"
          aria-label="Font Size"
          value={element.fontSize ?? ""}
          onChange={(event) => {
            const fontSize = event.target.value;
            commit((current) => ({ ...current, fontSize }));
          }}
        />
      </PropertyRow>
      <PropertyRow name="Font Color">
        <Input
          aria-label="Font Color"
          aria-invalid={marked}
          data-marked={marked}
          className={cn(marked && "border-red-600 bg-red-950 text-white")}
          value={element.fontColor ?? ""}
          onChange={(event) => {
            const fontColor = event.target.value;
            commit((current) => ({ ...current, fontColor }));
          }}
        />
      </PropertyRow>
      <PropertyRow name="Font">
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline" aria-label={`Font: ${element.font ?? ""}`}>
              {element.font}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {fonts.map((font) => (
              <DropdownMenuItem key={font} onSelect={() => commit((current) => ({ ...current, font }))}>
                {font}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      </PropertyRow>
      <PropertyRow name="Justification">
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline" aria-label={`Justification: ${element.justification ?? ""}`}>
              {element.justification}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {justification.map((entry) => (
              <DropdownMenuItem
                key={entry}
                onSelect={() => commit((current) => ({ ...current, justification: entry.toLowerCase() }))}
              >
                {entry}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      </PropertyRow>
    </ElementEditorTable>
  );
}

/** The "Create" button and its dialog of the three element kinds. */
export function CreateElement({ createElement }: { createElement: (element: LayoutElement) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>Create</Button>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Create new element</DialogTitle>
            <DialogDescription>Chose which Element to create.</DialogDescription>
          </DialogHeader>
          <div className="flex flex-col gap-2">
            {newElementKinds.map((kind) => (
              <Button
                key={kind}
                variant="outline"
                onClick={() => {
                  createElement(newElement(kind));
                  setOpen(false);
                }}
              >
                {kind}
              </Button>
            ))}
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
