import { useRef } from "react";

import { keptBy } from "../frame/saveKeeper";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { ColorField, sixDigitColour } from "../kit/ColorField";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../kit/DropdownMenu";
import { Input } from "../kit/Input";
import { useOneAtATime } from "../kit/press";
import { SaveProjectData } from "../storage";
import type { Category, ImageRef, LayoutElement } from "../storage/types";
import { bindToField, bindToValue } from "../storage/elementGuards";
import type { CommitElement } from "./commit";
import { ElementEditorTable, PropertyRow } from "./ElementEditorTable";
import { pickAndStoreImage } from "../frame/imagePick";
import { compatibleFields, optionNames, optionValue, setOptionValue, switchBinding } from "./records";

type ValueElement = Extract<LayoutElement, { type: "text" | "color" | "image" }>;

interface StaticTableProps {
  element: ValueElement;
  setElement: CommitElement;
  category: Category | undefined;
}

function imageFileName(value: unknown): string {
  if (typeof value !== "object" || value === null) return "";
  const name = (value as Partial<ImageRef>).fileName;
  return typeof name === "string" ? name : "";
}

// The per-option image value is JSON text, unlike the static image value.
function optionFileName(text: string | undefined): string {
  if (text === undefined) return "";
  try {
    return imageFileName(JSON.parse(text));
  } catch {
    return "";
  }
}

function logFailure(what: string, error: unknown) {
  console.error(what, error, error instanceof Error ? error.stack : new Error().stack);
}

/** The "Value" table: a static value of the element's own, or a card field with its per-option values. */
export function StaticTable({ element, setElement, category }: StaticTableProps) {
  const { appData, saves } = useUserContext();
  // Picks finish after an await: they write into the state and category of that moment.
  const latest = useRef({ appData, category });
  latest.current = { appData, category };
  const oneAtATime = useOneAtATime();
  // Read from the element itself, which is the project state's: a copy
  // refreshed after the render would put back the text before the key just typed.
  const staticValue: unknown = element.staticValue;
  const filename = element.type === "image" ? imageFileName(element.staticValue) : "";

  const offered = compatibleFields[element.type];
  const fields = (category?.fields ?? []).filter((field) => offered.includes(field.type));
  const options = element.static ? [] : optionNames(category, element.fieldName);

  // Every edit lands on the element as the state holds it when it is applied.
  const commit = (change: (current: LayoutElement) => LayoutElement) => {
    setElement(element, change).catch(() => {
      // The setter's failure is its own to report.
    });
  };

  const updateStatic = (notDynamic: boolean) => {
    if (switchBinding(element, notDynamic) === element) return;
    commit((current) => switchBinding(current, notDynamic));
  };

  const updateField = (fieldName: string) => {
    commit((current) => bindToField(current, fieldName));
  };

  const setStatic = (value: string) => {
    commit((current) => bindToValue(current, value));
  };

  const openFile = async () => {
    try {
      const picked = await pickAndStoreImage(appData.project);
      if (picked === undefined) return;
      // The element may have changed while the dialog was open; the picked file goes onto its newest state.
      await setElement(element, (current) => bindToValue(current, picked));
    } catch (error) {
      logFailure("Failed to set the element's image:", error);
    }
  };

  // Option values live in the category, which is changed where the state holds it and saved at once.
  const writeOption = (fieldName: string | undefined, option: string, value: string) => {
    const { appData: data, category: target } = latest.current;
    if (!target || !fieldName) return;
    setOptionValue(target, fieldName, option, element.id, value);
    const categories = (data.categories ??= []);
    const at = categories.findIndex((entry) => entry.id === target.id);
    if (at >= 0) categories[at] = target;
    else categories.push(target);
    keptBy(saves, SaveProjectData(data), "save").catch(() => {
      // Storage writes the failure to the console and the page frame shows it;
      // the next save writes the change.
    });
    // The element itself is unchanged; committing it saves again and draws the new value.
    setElement(element, (current) => current).catch(() => {});
  };

  const openFileChoice = async (option: string) => {
    const fieldName = element.fieldName;
    try {
      const picked = await pickAndStoreImage(appData.project);
      if (picked === undefined) return;
      writeOption(fieldName, option, JSON.stringify({ fileName: picked.fileName, id: picked.id }));
    } catch (error) {
      logFailure("Failed to set the option's image:", error);
    }
  };

  return (
    <ElementEditorTable title="Value">
      <PropertyRow name="Static or Dynamic">
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="outline">{element.static ? "Static" : "Field Based"}</Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent>
            <DropdownMenuItem onSelect={() => updateStatic(true)}>Static</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => updateStatic(false)}>Field Based</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </PropertyRow>
      {element.static ? (
        <PropertyRow name="Static Value">
          {element.type === "color" &&
            (typeof staticValue === "string" ? (
              <ColorField
                label="Static Value"
                value={staticValue}
                pickerValue={colourForPicker(staticValue)}
                onPick={(picked) => setStatic(picked.slice(0, 7))}
                accept={sixDigitColour}
                onText={setStatic}
              />
            ) : (
              "Error"
            ))}
          {element.type === "text" && (
            <Input
              aria-label="Static Value"
              value={typeof element.staticValue === "string" ? element.staticValue : ""}
              onChange={(event) => setStatic(event.target.value)}
            />
          )}
          {element.type === "image" && (
            <Button variant="outline" aria-disabled={oneAtATime.busy || undefined} onClick={oneAtATime(openFile)}>
              {filename ? filename.slice(0, 40) : "Select File"}
            </Button>
          )}
        </PropertyRow>
      ) : (
        <PropertyRow name="Field">
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="outline">{element.fieldName || "Please Choose A Field"}</Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent>
              {fields.map((field) => (
                <DropdownMenuItem key={field.fieldName} onSelect={() => updateField(field.fieldName)}>
                  {field.fieldName}
                </DropdownMenuItem>
              ))}
            </DropdownMenuContent>
          </DropdownMenu>
        </PropertyRow>
      )}
      {options.map((option) => {
        const value = optionValue(category, element.fieldName ?? "", option, element.id);
        return (
          <PropertyRow key={option} name={option}>
            {element.type === "text" && (
              <Input
                aria-label={option}
                value={value ?? ""}
                onChange={(event) => writeOption(element.fieldName, option, event.target.value)}
              />
            )}
            {element.type === "color" && (
              <ColorField
                label={option}
                value={value ?? ""}
                pickerValue={colourForPicker(value ?? "#000f")}
                onPick={(picked) => writeOption(element.fieldName, option, picked.slice(0, 7))}
                accept={sixDigitColour}
                onText={(typed) => writeOption(element.fieldName, option, typed)}
              />
            )}
            {element.type === "image" && (
              <Button
                variant="outline"
                aria-disabled={oneAtATime.busy || undefined}
                onClick={oneAtATime(() => openFileChoice(option))}
              >
                {optionFileName(value).slice(0, 40) || "Select File"}
              </Button>
            )}
          </PropertyRow>
        );
      })}
    </ElementEditorTable>
  );
}

// A colour input takes "#rrggbb" only; shorter or longer colour texts are shown by their opaque colour.
function colourForPicker(text: string): string {
  if (/^#[0-9a-f]{3,4}$/i.test(text))
    return `#${text[1]}${text[1]}${text[2]}${text[2]}${text[3]}${text[3]}`.toLowerCase();
  if (/^#[0-9a-f]{6}/i.test(text)) return text.slice(0, 7).toLowerCase();
  return "#000000";
}
