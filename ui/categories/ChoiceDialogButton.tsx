import { useState } from "react";
import { CirclePlus } from "lucide-react";

import { Button } from "../kit/Button";
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from "../kit/Dialog";
import { Input } from "../kit/Input";
import { oneClick } from "../kit/press";
import { ScrollArea } from "../kit/ScrollArea";
import { useUserContext } from "../frame/UserContext";
import { keptBy, type SaveKeeper } from "../frame/saveKeeper";
import { SaveProjectData } from "../storage";
import type { Category, Choices, ProjectData } from "../storage/types";
import { isValidOptionName, optionNames, withOption, withoutOption } from "./categoryEdits";

/**
 * Puts the new option table into the open project's state as it stands and
 * saves it, without a new state: the options are seen by other views when
 * they are next drawn.
 */
function storeInPlace(
  appData: ProjectData,
  selectedCategory: Category,
  choices: Choices,
  saves: SaveKeeper | undefined,
): void {
  if (!appData.categories) appData.categories = [];
  const stored = appData.categories.find((category) => category.id === selectedCategory.id);
  if (stored) {
    // Every holder of the category object (the editor's selection among them)
    // sees the change, so a later edit built from it keeps the options.
    stored.choices = choices;
    if (stored !== selectedCategory) selectedCategory.choices = choices;
  } else {
    selectedCategory.choices = choices;
    appData.categories.push(selectedCategory);
  }
  keptBy(saves, SaveProjectData(appData), "save").catch(() => {
    // Project storage has written the failure to the console and the page
    // frame shows it; the change stays in memory and goes out with the next save.
  });
}

export function ChoiceDialogButton({
  fieldName,
  selectedCategory,
  appData,
}: {
  fieldName: string;
  selectedCategory: Category | undefined;
  appData: ProjectData;
}) {
  const { saves } = useUserContext();
  const [optionName, setOptionName] = useState("");
  // The state is changed in place, so the list redraws on its own count.
  const [, setRevision] = useState(0);

  const current = () => appData.categories?.find((c) => c.id === selectedCategory?.id) ?? selectedCategory;

  const handleSave = () => {
    const category = current();
    if (!category || !selectedCategory) return;
    if (!isValidOptionName(category.choices, fieldName, optionName)) return;
    storeInPlace(appData, selectedCategory, withOption(category.choices, fieldName, optionName), saves);
    setOptionName("");
    setRevision((n) => n + 1);
  };

  const handleDeleteChoice = (field: string, cName: string) => {
    const category = current();
    if (!category || !selectedCategory) return;
    storeInPlace(appData, selectedCategory, withoutOption(category.choices, field, cName), saves);
    setRevision((n) => n + 1);
  };

  const options = optionNames(current()?.choices, fieldName);

  return (
    <Dialog>
      <DialogTrigger asChild>
        <Button variant="outline" size="icon" aria-label="Add choice option" className="shrink-0 text-destructive">
          <CirclePlus />
        </Button>
      </DialogTrigger>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Modify Choice Options</DialogTitle>
          <DialogDescription>Enter a name for the new choice option.</DialogDescription>
        </DialogHeader>
        <div className="flex gap-2">
          <Input
            placeholder="Enter option name"
            autoFocus
            autoComplete="off"
            value={optionName}
            onChange={(event) => setOptionName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              handleSave();
            }}
          />
          <Button onClick={handleSave}>Add</Button>
        </div>
        <ScrollArea type="always" className="[&>[data-slot=scroll-area-viewport]]:max-h-[50vh]">
          <ul className="flex flex-col gap-2 pr-3">
            {options.map((option) => (
              <li key={option} className="flex items-center justify-between gap-2 rounded-md border px-3 py-1">
                <span className="break-all whitespace-pre-wrap">{option}</span>
                <Button
                  variant="outline"
                  size="icon"
                  aria-label={`Delete choice ${option}`}
                  onClick={oneClick(() => handleDeleteChoice(fieldName, option))}
                >
                  ✖
                </Button>
              </li>
            ))}
          </ul>
        </ScrollArea>
        <DialogFooter>
          <DialogClose asChild>
            <Button variant="secondary">Exit</Button>
          </DialogClose>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
