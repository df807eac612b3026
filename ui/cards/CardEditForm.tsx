import { useEffect, useState, type ReactNode } from "react";
import { Pencil } from "lucide-react";

import { pickImage } from "../frame/imagePick";
import { Button } from "../kit/Button";
import { useOneAtATime } from "../kit/press";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/DropdownMenu";
import { InlineMessage } from "../kit/InlineMessage";
import { Input } from "../kit/Input";
import { ScrollArea, ScrollBar } from "../kit/ScrollArea";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/Select";
import type { ImageBox } from "../render/canvas";
import { keepImageWorkerReady } from "../render/imageWorkers";
import type { Card, Category, FieldValue, ImageFieldValue, Layout, Project } from "../storage/types";
import {
  DESCRIPTION_FIELD,
  NAME_FIELD,
  choiceOptions,
  completeColor,
  defaultProperties,
  imageFieldBox,
  pickerColor,
  type FieldChange,
} from "./cardEdits";

interface CardEditFormProps {
  card: Card;
  isNewCard: boolean;
  categories: Category[] | undefined;
  /** The project's layouts, which tell the box a picked picture is drawn into. */
  layouts?: Layout[];
  project: Project | undefined;
  onFieldChange: (fieldName: string, newValue: FieldChange) => void;
  onSubmit?: () => void;
  openTextEditor?: (card: Card, field: FieldValue) => void;
  nameError?: string;
  setNewCard?: (card: Card) => void;
  /** Shown under the category select: the draft cannot be stored as it stands. */
  categoryError?: string;
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="font-bold">{label}: </span>
      {children}
    </div>
  );
}

const inputProps = { autoComplete: "off" } as const;

/** Picks a file in the native dialog and stores it in the project; refuses bytes that are no image. */
function ImageInput({
  property,
  project,
  drawnIn,
  onPicked,
}: {
  property: ImageFieldValue;
  project: Project | undefined;
  /** The box the card's faces draw the picture into, where any does. */
  drawnIn: ImageBox | undefined;
  onPicked: (pick: { id: string; filename: string }) => void;
}) {
  const [problem, setProblem] = useState<string>();
  const oneAtATime = useOneAtATime();
  useEffect(() => keepImageWorkerReady(), []);

  const pick = async () => {
    try {
      const picked = await pickImage(project, drawnIn);
      if (!picked) return;
      setProblem(picked.refused);
      if (picked.stored) onPicked({ id: picked.stored.id, filename: picked.stored.fileName });
    } catch (err) {
      console.error("Failed to pick an image", err);
    }
  };

  return (
    <>
      <Button variant="outline" aria-disabled={oneAtATime.busy || undefined} onClick={oneAtATime(pick)}>
        {property.filename ? property.filename : "Select File"}
      </Button>
      {problem && <InlineMessage>{problem}</InlineMessage>}
    </>
  );
}

function PropertyInput({ property, props }: { property: FieldValue; props: CardEditFormProps }) {
  const { card, categories, layouts, project, onFieldChange, isNewCard, openTextEditor } = props;
  const change = (value: FieldChange) => onFieldChange(property.name, value);
  switch (property.type) {
    case "text":
      return (
        <div className="flex w-full gap-2">
          <Input
            {...inputProps}
            aria-label={property.name}
            value={property.value ?? ""}
            onChange={(event) => change(event.target.value)}
          />
          {!isNewCard && openTextEditor && (
            <Button
              variant="outline"
              size="icon"
              aria-label={`Edit ${property.name} text`}
              onClick={() => openTextEditor(card, property)}
            >
              <Pencil />
            </Button>
          )}
        </div>
      );
    case "number":
      return (
        <Input
          {...inputProps}
          type="number"
          aria-label={property.name}
          placeholder={property.name}
          value={property.value === undefined || Number.isNaN(property.value) ? "" : property.value}
          onChange={(event) => change(event.target.value)}
        />
      );
    case "color":
      return (
        <Input
          type="color"
          aria-label={property.name}
          className="w-16 p-1"
          value={pickerColor(property.rgbaHex)}
          onChange={(event) => change(completeColor(property.rgbaHex, event.target.value))}
        />
      );
    case "image":
      return (
        <ImageInput
          property={property}
          project={project}
          drawnIn={imageFieldBox(
            categories?.find((c) => c.id === card.categoryId),
            layouts,
            property.name,
          )}
          onPicked={change}
        />
      );
    case "choice": {
      const category = categories?.find((c) => c.id === card.categoryId);
      return (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline" aria-label={`${property.name}: ${property.chosen ?? ""}`}>
              {property.chosen}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            {choiceOptions(category, property.name).map((option) => (
              <DropdownMenuItem key={option} onSelect={() => change(option)}>
                {option}
              </DropdownMenuItem>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      );
    }
  }
}

/** The draft or the selected card, one input per value; every change goes straight to the viewer. */
function CardEditForm(props: CardEditFormProps) {
  const { card, isNewCard, categories, onFieldChange, onSubmit, nameError, setNewCard, categoryError } = props;
  const category = categories?.find((c) => c.id === card.categoryId);

  const changeCategory = (categoryId: string) => {
    if (!categories || !setNewCard) return;
    const chosen = categories.find((c) => c.id === categoryId);
    setNewCard({ ...card, categoryId, properties: defaultProperties(chosen) });
  };

  return (
    <div data-slot="card-edit-form" className="flex min-h-0 flex-col gap-5">
      <h2 className="text-2xl font-semibold">{isNewCard ? "Create New Card" : card.name}</h2>
      <ScrollArea type="always" className="max-h-[60vh] min-h-0">
        <div className="flex flex-col gap-3 p-4">
          <Labelled label="Category">
            {isNewCard ? (
              <Select value={card.categoryId} onValueChange={changeCategory}>
                <SelectTrigger aria-label="Category">
                  <SelectValue placeholder={categories ? "" : "Select Category"}>
                    {categories ? (category?.name ?? "") : "Select Category"}
                  </SelectValue>
                </SelectTrigger>
                <SelectContent>
                  {(categories ?? [])
                    .filter((c) => c.id !== "")
                    .map((c) => (
                      <SelectItem key={c.id} value={c.id}>
                        {c.name}
                      </SelectItem>
                    ))}
                </SelectContent>
              </Select>
            ) : (
              <Input
                aria-label="Category"
                disabled
                value={categories ? (category?.name ?? "") : "Unknown Category"}
                // White whatever the theme; the dark fill keeps it legible on light ones.
                className="bg-neutral-800 text-white disabled:opacity-100"
              />
            )}
            {categoryError && <InlineMessage>{categoryError}</InlineMessage>}
          </Labelled>
          <Labelled label={NAME_FIELD}>
            <Input
              {...inputProps}
              aria-label={NAME_FIELD}
              placeholder="Card Name"
              value={card.name}
              onChange={(event) => onFieldChange(NAME_FIELD, event.target.value)}
            />
            {nameError && <InlineMessage>{nameError}</InlineMessage>}
          </Labelled>
          <Labelled label={DESCRIPTION_FIELD}>
            <Input
              {...inputProps}
              aria-label={DESCRIPTION_FIELD}
              placeholder="Card Description"
              value={card.description ?? ""}
              onChange={(event) => onFieldChange(DESCRIPTION_FIELD, event.target.value)}
            />
          </Labelled>
          {card.properties.map((property, index) => (
            <div key={`${index}:${property.name}`} data-slot="card-property">
              <span className="font-bold">{property.name}: </span>
              <br />
              <PropertyInput property={property} props={props} />
            </div>
          ))}
        </div>
        <ScrollBar orientation="horizontal" />
      </ScrollArea>
      {onSubmit && <Button onClick={onSubmit}>Submit New Card</Button>}
    </div>
  );
}

export { CardEditForm };
export type { CardEditFormProps };
