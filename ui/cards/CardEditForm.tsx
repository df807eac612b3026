import { useEffect, useRef, useState, type ReactNode } from "react";
import { Pencil } from "lucide-react";

import { pickFailureText, pickImage } from "../frame/imagePick";
import { Button } from "../kit/Button";
import { ColorField, sixOrEightDigitColour } from "../kit/ColorField";
import { useOneAtATime } from "../kit/press";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/DropdownMenu";
import { useInlineMessage } from "../kit/InlineMessage";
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
  // What the latest pick came to: a refusal, a failed store, or nothing to say.
  const [outcome, setOutcome] = useState<{ attempt: number; problem?: string }>({ attempt: 0 });
  const tie = useInlineMessage(outcome.problem, { attempt: outcome.attempt });
  const oneAtATime = useOneAtATime();
  useEffect(() => keepImageWorkerReady(), []);

  const pick = async () => {
    const attempt = outcome.attempt + 1;
    try {
      const picked = await pickImage(project, drawnIn);
      if (!picked) return;
      setOutcome({ attempt, problem: picked.refused });
      if (picked.stored) onPicked({ id: picked.stored.id, filename: picked.stored.fileName });
    } catch (err) {
      console.error("Failed to pick an image", err);
      setOutcome({ attempt, problem: pickFailureText(err) });
    }
  };

  return (
    <>
      <Button
        variant="outline"
        aria-disabled={oneAtATime.busy || undefined}
        {...tie.inputProps}
        onClick={oneAtATime(pick)}
      >
        {property.filename ? property.filename : "Select File"}
      </Button>
      {tie.message}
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
        <ColorField
          label={property.name}
          className="max-w-72"
          value={property.rgbaHex ?? ""}
          pickerValue={pickerColor(property.rgbaHex)}
          onPick={(picked) => change(completeColor(property.rgbaHex, picked))}
          // Six digits keep the old alpha, as a pick does; eight are the whole value.
          accept={(typed) => {
            const taken = sixOrEightDigitColour(typed);
            return taken?.length === 7 ? completeColor(property.rgbaHex, taken) : taken;
          }}
          onText={change}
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
  // A refused submit is said again, and takes the focus to the first field it
  // refused, whose description then carries the message; a submit the viewer
  // takes leaves the focus where it is.
  const [submits, setSubmits] = useState(0);
  const nameTie = useInlineMessage(nameError, { attempt: submits });
  const categoryTie = useInlineMessage(categoryError, { attempt: submits });
  const nameInput = useRef<HTMLInputElement>(null);
  const categoryInput = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (submits === 0) return;
    if (nameError) nameInput.current?.focus();
    else if (categoryError) categoryInput.current?.focus();
    // Only a submit moves the focus, not a message that comes or goes while typing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [submits]);
  const submit = () => {
    onSubmit?.();
    setSubmits((count) => count + 1);
  };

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
                <SelectTrigger ref={categoryInput} aria-label="Category" {...categoryTie.inputProps}>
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
                {...categoryTie.inputProps}
                disabled
                value={categories ? (category?.name ?? "") : "Unknown Category"}
                // White whatever the theme; the dark fill keeps it legible on light ones.
                className="bg-neutral-800 text-white disabled:opacity-100"
              />
            )}
            {categoryTie.message}
          </Labelled>
          <Labelled label={NAME_FIELD}>
            <Input
              {...inputProps}
              {...nameTie.inputProps}
              ref={nameInput}
              aria-label={NAME_FIELD}
              placeholder="Card Name"
              value={card.name}
              onChange={(event) => onFieldChange(NAME_FIELD, event.target.value)}
            />
            {nameTie.message}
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
      {onSubmit && <Button onClick={submit}>Submit New Card</Button>}
    </div>
  );
}

export { CardEditForm };
export type { CardEditFormProps };
