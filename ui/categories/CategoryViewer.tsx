import { useEffect, useId, useMemo, useState } from "react";
import { CircleAlert, Trash2 } from "lucide-react";
import { v4 as uuidv4 } from "uuid";

import { Nav } from "../frame/Nav";
import { keptBy } from "../frame/saveKeeper";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/Dialog";
import { useAttemptMessage, useInlineMessage } from "../kit/InlineMessage";
import { Input } from "../kit/Input";
import { Label } from "../kit/Label";
import { oneClick, useOneAtATime } from "../kit/press";
import { ScrollArea, ScrollBar } from "../kit/ScrollArea";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "../kit/Tooltip";
import { cn } from "../kit/utils";
import { DeleteCategory, DeleteLayout } from "../storage";
import type { Category, Field, FieldType, ProjectData } from "../storage/types";
import {
  applyCategoryUpdate,
  applyFieldDelete,
  buildNewCategory,
  fieldNameProblem,
  hasChildren,
  isFieldInLayout,
  isValidCategoryRename,
  isValidNewCategoryName,
  withChildrenMovedUp,
  withNewField,
  withoutCategory,
  withRenamedField,
} from "./categoryEdits";
import { CategoryTree } from "./CategoryTree";
import { ChoiceDialogButton } from "./ChoiceDialogButton";
import { useLayoutDefaults } from "../frame/layoutDefaults";

const DELETE_CATEGORY = "Delete Category";
const INVALID_CATEGORY = "Invalid category name or ID, please try again!";
const NOT_IN_LAYOUT = "Warning: This field is not in the layout.";
const CONFIRM_DELETE = "Click again to delete";

const fieldTypeButtons: { label: string; type: FieldType }[] = [
  { label: "Text Field", type: "text" },
  { label: "Image Field", type: "image" },
  { label: "Color Block Field", type: "color" },
  { label: "Choice Field", type: "choice" },
];

// A failed save is the setter's to report; the page carries on.
function reportSaveFailure(save: Promise<void>): void {
  save.catch((error: unknown) => console.error("Saving the project failed:", error));
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function CategoryNameDialog({
  open,
  onOpenChange,
  title,
  description,
  action,
  name,
  setName,
  invalid,
  onSubmit,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description: string;
  action: string;
  name: string;
  setName: (name: string) => void;
  invalid: boolean;
  onSubmit: () => void;
}) {
  // A refused name is said again at each attempt, and the focus goes back to it.
  const tie = useAttemptMessage(invalid ? INVALID_CATEGORY : undefined, { className: "mx-auto text-center" });
  const submit = () => {
    onSubmit();
    tie.attempted();
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-[425px]">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-4">
          <Input
            ref={tie.input}
            placeholder="Category Name"
            {...tie.inputProps}
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              submit();
            }}
          />
          <DialogFooter>
            <Button onClick={submit}>{action}</Button>
          </DialogFooter>
        </div>
        {tie.message}
      </DialogContent>
    </Dialog>
  );
}

function FieldRow({
  field,
  index,
  error,
  inLayout,
  selectedCategory,
  appData,
  onRename,
  onDelete,
}: {
  field: Field;
  index: number;
  error: string;
  inLayout: boolean;
  selectedCategory: Category;
  appData: ProjectData;
  onRename: (index: number, name: string) => void;
  onDelete: (index: number) => void;
}) {
  const tie = useInlineMessage(error);
  const warningId = useId();
  // The input is described by the warning and by its message, so the focus on it reads both.
  const describedBy = [inLayout ? undefined : warningId, tie.inputProps["aria-describedby"]].filter(Boolean).join(" ");
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs font-bold">{capitalised(field.type)}</span>
      <div className="flex items-center gap-2">
        <div className="relative w-full">
          <Input
            aria-label="Field Name"
            aria-invalid={tie.inputProps["aria-invalid"]}
            aria-describedby={describedBy || undefined}
            value={field.fieldName}
            className={cn(!inLayout && "pr-8", error && "border-destructive")}
            onChange={(event) => onRename(index, event.target.value)}
          />
          {!inLayout && (
            <Tooltip>
              {/* A Tab stop of its own, so the tip shows on the keyboard's focus as on the pointer's hover. */}
              <TooltipTrigger
                id={warningId}
                type="button"
                aria-label={NOT_IN_LAYOUT}
                data-testid="not-in-layout"
                className="absolute right-2 top-1/2 flex size-5 -translate-y-1/2 items-center justify-center rounded-sm border-0 bg-transparent p-0 text-destructive shadow-none"
              >
                <CircleAlert className="size-4" aria-hidden />
              </TooltipTrigger>
              <TooltipContent>{NOT_IN_LAYOUT}</TooltipContent>
            </Tooltip>
          )}
        </div>
        {field.type === "choice" && (
          <ChoiceDialogButton fieldName={field.fieldName} selectedCategory={selectedCategory} appData={appData} />
        )}
        <Button
          variant="outline"
          size="icon"
          aria-label={`Delete field ${field.fieldName}`}
          className="shrink-0"
          // The second click of a double click would land on the row that moved up.
          onClick={oneClick(() => onDelete(index))}
        >
          <Trash2 />
        </Button>
      </div>
      {tie.message}
    </div>
  );
}

export function CategoryViewer() {
  const { appData, setData, saves } = useUserContext();
  const { layoutDefaults } = useLayoutDefaults();

  // Without a project the page keeps showing the list it had.
  const [keptCategories, setKeptCategories] = useState<Category[]>([]);
  if (appData.categories && appData.categories !== keptCategories) setKeptCategories(appData.categories);
  // The inputs read the project state itself: a copy refreshed after the
  // render would put back the text before the key just typed.
  const categories = appData.categories ?? keptCategories;
  const [selectedCategoryId, setSelectedCategoryId] = useState<string | undefined>(undefined);
  const [newCategoryName, setNewCategoryName] = useState("");
  const [invalidNewCategory, setInvalidNewCategory] = useState(false);
  const [nameError, setNameError] = useState(false);
  const [deleteButtonText, setDeleteButtonText] = useState(DELETE_CATEGORY);
  const [createOpen, setCreateOpen] = useState(false);
  const [childOpen, setChildOpen] = useState(false);
  const [fieldOpen, setFieldOpen] = useState(false);

  const [newFieldType, setNewFieldType] = useState<FieldType>("text");
  const [newFieldName, setNewFieldName] = useState("");
  const [errorMessage, setErrorMessage] = useState<string | undefined>(undefined);
  const [fieldErrors, setFieldErrors] = useState<string[]>([]);
  const deletePress = useOneAtATime();
  const renameTie = useInlineMessage(nameError ? "Category Name Invalid" : undefined);
  // A refused field name is said again at each attempt, and the focus goes back to it.
  const fieldTie = useAttemptMessage(errorMessage);
  const addFieldAttempt = () => {
    handleAddNewField();
    fieldTie.attempted();
  };

  useEffect(() => {
    if (!appData.categories) console.log("No Project Loaded");
  }, [appData]);

  const selectedCategory = useMemo(
    () => categories.find((category) => category.id === selectedCategoryId),
    [categories, selectedCategoryId],
  );

  useEffect(() => {
    setFieldErrors(selectedCategory ? selectedCategory.fields.map(() => "") : []);
  }, [selectedCategory]);

  const projectCategories = appData.categories ?? [];

  const handleAddNewCategory = (child: boolean) => {
    const name = newCategoryName;
    if (!isValidNewCategoryName(projectCategories, name)) {
      setInvalidNewCategory(true);
      return;
    }
    const parent = child && selectedCategory ? projectCategories.find((c) => c.id === selectedCategory.id) : undefined;
    const { category, front, back } = buildNewCategory(appData, name, parent, layoutDefaults, uuidv4);
    reportSaveFailure(
      setData((current) => ({
        ...current,
        categories: [...(current.categories ?? []), category],
        layouts: [...(current.layouts ?? []), front, back],
      })),
    );
    setCreateOpen(false);
    setChildOpen(false);
    setInvalidNewCategory(false);
    setNewCategoryName("");
    setSelectedCategoryId(category.id);
  };

  const handleRename = (text: string) => {
    if (!selectedCategory) return;
    const trimmed = text.trim();
    if (!isValidCategoryRename(projectCategories, trimmed)) {
      setNameError(true);
      return;
    }
    setNameError(false);
    const id = selectedCategory.id;
    reportSaveFailure(
      setData((current) => ({
        ...current,
        categories: current.categories.map((c) => (c.id === id ? { ...c, name: trimmed } : c)),
      })),
    );
  };

  const handleDelete = async () => {
    if (deleteButtonText !== CONFIRM_DELETE) {
      setDeleteButtonText(CONFIRM_DELETE);
      return;
    }
    const project = appData.project;
    if (!project || !appData.categories || !selectedCategory) return;
    const target = selectedCategory;
    // The children move up to the deleted category's parent. They are saved
    // so while its row still exists: a stored child whose parent row is gone
    // would make every later save of the project fail.
    if (hasChildren(appData.categories, target.id)) {
      try {
        await setData((current) => withChildrenMovedUp(current, target.id));
      } catch (error) {
        console.error("Deleting the category failed:", error);
        setDeleteButtonText(DELETE_CATEGORY);
        return;
      }
    }
    // A failed delete has been written to the console by project storage;
    // the others and the state update still follow.
    for (const layoutId of [target.layoutFrontsideId, target.layoutBacksideId]) {
      if (layoutId === undefined) continue;
      await keptBy(saves, DeleteLayout(project, layoutId), "write").catch(() => {});
    }
    await keptBy(saves, DeleteCategory(project, target.id), "write").catch(() => {});
    reportSaveFailure(setData((current) => withoutCategory(current, target)));
    // Another category picked while the rows were deleted stays picked.
    setSelectedCategoryId((id) => (id === target.id ? undefined : id));
    setDeleteButtonText(DELETE_CATEGORY);
  };

  const updateCategory = (categoryId: string, updatedCategory: Category, fieldIndex: number) => {
    reportSaveFailure(setData((current) => applyCategoryUpdate(current, categoryId, updatedCategory, fieldIndex)));
  };

  const handleAddNewField = () => {
    if (!selectedCategory) return;
    const problem = fieldNameProblem(selectedCategory.fields, newFieldName);
    if (problem) {
      setErrorMessage(problem);
      return;
    }
    updateCategory(selectedCategory.id, withNewField(selectedCategory, newFieldType, newFieldName), -1);
    setFieldOpen(false);
    setErrorMessage(undefined);
  };

  const handleFieldNameChange = (fieldIndex: number, newName: string) => {
    if (!selectedCategory) return;
    const problem = fieldNameProblem(selectedCategory.fields, newName, fieldIndex);
    setFieldErrors((errors) => {
      const next = selectedCategory.fields.map((_, i) => errors[i] ?? "");
      next[fieldIndex] = problem;
      return next;
    });
    if (problem) return;
    updateCategory(selectedCategory.id, withRenamedField(selectedCategory, fieldIndex, newName), fieldIndex);
  };

  const handleDeleteField = (fieldIndex: number) => {
    if (!selectedCategory) return;
    const id = selectedCategory.id;
    reportSaveFailure(setData((current) => applyFieldDelete(current, id, fieldIndex)));
  };

  const closeCategoryDialog = (setOpen: (open: boolean) => void) => (open: boolean) => {
    setOpen(open);
    if (!open) setInvalidNewCategory(false);
  };

  return (
    <Nav title="Category Viewer">
      <div className="flex min-h-0 flex-1">
        <div className="w-3/4 cursor-grab overflow-hidden bg-muted">
          <CategoryTree
            categories={categories}
            selectedCategoryId={selectedCategory?.id}
            setSelectedCategoryId={setSelectedCategoryId}
            setDeleteButtonText={setDeleteButtonText}
          />
        </div>
        <div className="flex min-h-0 w-1/4 flex-col gap-4 border-l p-4">
          <Button onClick={() => setCreateOpen(true)}>Create Category</Button>
          {selectedCategory ? (
            <div className="flex h-[80vh] min-h-0 flex-col gap-4">
              <ScrollArea type="always" className="min-h-0 flex-1">
                <div className="flex flex-col gap-3 pr-3 pb-3">
                  <Label htmlFor="category-name">Category Name</Label>
                  <Input
                    id="category-name"
                    {...renameTie.inputProps}
                    value={selectedCategory.name}
                    onChange={(event) => handleRename(event.target.value)}
                    onBlur={() => setNameError(false)}
                  />
                  {renameTie.message}
                  <TooltipProvider>
                    {selectedCategory.fields.map((field, index) => (
                      <FieldRow
                        key={index}
                        field={field}
                        index={index}
                        error={fieldErrors[index] ?? ""}
                        inLayout={isFieldInLayout(selectedCategory, appData.layouts ?? [], field.fieldName)}
                        selectedCategory={selectedCategory}
                        appData={appData}
                        onRename={handleFieldNameChange}
                        onDelete={handleDeleteField}
                      />
                    ))}
                  </TooltipProvider>
                </div>
                <ScrollBar orientation="horizontal" />
              </ScrollArea>
              {/* A narrow panel puts the two buttons one above the other rather than past its edge. */}
              <div className="flex flex-wrap gap-2">
                <Button className="flex-1" onClick={() => setFieldOpen(true)}>
                  Create Field
                </Button>
                <Button className="flex-1" onClick={() => setChildOpen(true)}>
                  Add Child
                </Button>
              </div>
              <Button
                variant="destructive"
                className="w-full"
                aria-disabled={deletePress.busy || undefined}
                onClick={deletePress(handleDelete)}
              >
                {deleteButtonText}
              </Button>
            </div>
          ) : (
            <p className="text-center">Select a category to view and edit its details.</p>
          )}
        </div>
      </div>

      <CategoryNameDialog
        open={createOpen}
        onOpenChange={closeCategoryDialog(setCreateOpen)}
        title="Create a new category"
        description="Please enter a unique name."
        action="Add Category"
        name={newCategoryName}
        setName={setNewCategoryName}
        invalid={invalidNewCategory}
        onSubmit={() => handleAddNewCategory(false)}
      />
      <CategoryNameDialog
        open={childOpen}
        onOpenChange={closeCategoryDialog(setChildOpen)}
        title="Create a new child category"
        description="Please enter a unique name for the child category."
        action="Add Child"
        name={newCategoryName}
        setName={setNewCategoryName}
        invalid={invalidNewCategory}
        onSubmit={() => handleAddNewCategory(true)}
      />

      <Dialog open={fieldOpen} onOpenChange={setFieldOpen}>
        <DialogContent className="sm:max-w-[425px]">
          <DialogHeader>
            <DialogTitle>Create new element</DialogTitle>
            <DialogDescription>Choose which Element to create.</DialogDescription>
          </DialogHeader>
          <div className="flex flex-col gap-2">
            <Input
              ref={fieldTie.input}
              placeholder="Field Name"
              {...fieldTie.inputProps}
              value={newFieldName}
              onChange={(event) => {
                setNewFieldName(event.target.value);
                setErrorMessage(undefined);
              }}
              onKeyDown={(event) => {
                if (event.key !== "Enter") return;
                event.preventDefault();
                addFieldAttempt();
              }}
            />
            {fieldTie.message}
          </div>
          <div className="grid grid-cols-2 gap-2">
            {fieldTypeButtons.map(({ label, type }) => (
              <Button
                key={type}
                variant="outline"
                aria-pressed={newFieldType === type}
                className={cn(
                  newFieldType === type && "border-blue-600 bg-blue-600 text-white hover:bg-blue-700 hover:text-white",
                )}
                onClick={() => setNewFieldType(type)}
              >
                {label}
              </Button>
            ))}
          </div>
          <DialogFooter>
            <Button onClick={addFieldAttempt}>Add Field</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </Nav>
  );
}
