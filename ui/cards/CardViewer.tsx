import { useEffect, useMemo, useRef, useState } from "react";
import { RefreshCcw } from "lucide-react";

import { pageAlert } from "../frame/alert";
import { Nav } from "../frame/Nav";
import { keptBy } from "../frame/saveKeeper";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { useOneAtATime } from "../kit/press";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/Select";
import { Sheet, SheetContent, SheetTitle } from "../kit/Sheet";
import { save } from "../native/dialog";
import { downloadCard, failureReason } from "../print";
import { useCardRenderEnvironment } from "../render/CardDisplay";
import { isEmptyImage } from "../render/renderer";
import { DeleteCard } from "../storage";
import type { Card, FieldValue, ProjectData } from "../storage/types";
import { CardEditForm } from "./CardEditForm";
import { CardFaces, CardGrid } from "./CardGrid";
import { NAME_FIELD, applyFieldChange, newCardId, newDraft, type FieldChange } from "./cardEdits";
import { TextEditor } from "./TextEditor";

export const DELETE_LABEL = "Delete Card";
export const CONFIRM_DELETE_LABEL = "Click again to delete";
export const EMPTY_NAME_MESSAGE = "Name cannot be empty";
export const NO_CATEGORY_MESSAGE = "Choose a category for the card.";
export const notExportedMessage = (cardName: string) =>
  `Not exported, because the layout has no width or height: "${cardName}".`;

const firstTextProperty = (card: Card) => card.properties.find((p) => p.type === "text");

/** The project's cards: a searchable grid, the card form, and a side sheet for card text. */
export function CardViewer() {
  const { appData, setData, saves } = useUserContext();
  const { generateCard } = useCardRenderEnvironment();
  const cards = useMemo(() => [...(appData.cards ?? [])], [appData]);
  // The selection is held by id and the card read from the project state, so
  // the form shows every key as it is typed, and a change that finishes after
  // an await (a stored image) lands on its own card without undoing later edits.
  const [selectedCardId, setSelectedCardId] = useState<string>();
  const selectedCard = selectedCardId === undefined ? undefined : appData.cards?.find((c) => c.id === selectedCardId);
  const [newCard, setNewCard] = useState<Card>(() => newDraft(undefined));
  const [nameError, setNameError] = useState<string>();
  const [categoryError, setCategoryError] = useState<string>();
  const [deleteButtonText, setDeleteButtonText] = useState(DELETE_LABEL);
  const [isSheetOpen, setIsSheetOpen] = useState(false);
  const [currentFieldName, setCurrentFieldName] = useState<string>();
  const currentField = selectedCard?.properties.find((p) => p.type === "text" && p.name === currentFieldName);
  const [cardSide, setCardSide] = useState(false);
  const exportPress = useOneAtATime();
  const deletePress = useOneAtATime();

  const saveData = (update: (data: ProjectData) => ProjectData) => {
    setData(update).catch((err: unknown) => console.error("Failed to save the project", err));
  };

  const handleCreateCardClick = () => {
    if (!appData.categories) return;
    setNewCard(newDraft(appData.categories[0]));
    setCategoryError(undefined);
    setSelectedCardId(undefined);
  };

  // The page opens on a fresh draft, once the project's categories are known.
  const started = useRef(false);
  useEffect(() => {
    if (started.current || !appData.project) return;
    started.current = true;
    handleCreateCardClick();
  });

  const handleCardClick = (card: Card) => {
    setNameError(undefined);
    setSelectedCardId(card.id);
    setDeleteButtonText(DELETE_LABEL);
  };

  // The change is for the card shown when it was made (none: the draft),
  // applied to that card as the state holds it when the change arrives.
  const handleFieldChange = (fieldName: string, newValue: FieldChange) => {
    if (fieldName === NAME_FIELD && typeof newValue === "string" && newValue.trim() !== "") setNameError(undefined);
    const cardId = selectedCardId;
    if (cardId === undefined) {
      setNewCard((draft) => applyFieldChange(draft, fieldName, newValue));
      return;
    }
    if (!appData.cards) return;
    saveData((data) => ({
      ...data,
      cards: data.cards.map((c) => (c.id === cardId ? applyFieldChange(c, fieldName, newValue) : c)),
    }));
  };

  const handleSubmitNewCard = () => {
    if (newCard.name === "") {
      setNameError(EMPTY_NAME_MESSAGE);
      return;
    }
    // A card whose category is not in the project cannot be stored, and would
    // make every later save of the project fail.
    if (!appData.categories?.some((c) => c.id === newCard.categoryId)) {
      setCategoryError(NO_CATEGORY_MESSAGE);
      return;
    }
    setCategoryError(undefined);
    if (!appData.cards) return;
    saveData((data) => ({ ...data, cards: [...data.cards, { ...newCard, id: newCardId(Date.now(), data.cards) }] }));
  };

  const handlePrintCard = async () => {
    if (!selectedCard) return;
    const card = selectedCard;
    try {
      const category = appData.categories?.find((c) => c.id === card.categoryId);
      const layout = appData.layouts?.find((l) => l.id === category?.layoutFrontsideId);
      if (!layout) throw new Error(`card ${card.id} has no front layout`);
      const [front] = await generateCard(card, layout, category, {
        bleedIncluded: false,
        project: appData.project,
        signal: new AbortController().signal,
      });
      // A layout without area draws nothing; an empty file would look like a broken export.
      if (isEmptyImage(front)) {
        pageAlert(notExportedMessage(card.name));
        return;
      }
      const path = await save({ defaultPath: card.name, filters: [{ name: card.name, extensions: ["png", "jpeg"] }] });
      if (!path) return;
      await downloadCard(front, path);
    } catch (err) {
      console.error("Failed to export the card", err);
      pageAlert(`The card "${card.name}" could not be exported: ${failureReason(err)}`);
    }
  };

  const handleDeleteClick = async () => {
    if (deleteButtonText === DELETE_LABEL) {
      setDeleteButtonText(CONFIRM_DELETE_LABEL);
      return;
    }
    const card = selectedCard;
    const project = appData.project;
    if (!card || !project || !appData.cards) return;
    try {
      await keptBy(saves, DeleteCard(project, card.id), "write");
    } catch (err) {
      // The save below removes the row all the same.
      console.error("Failed to delete the card", err);
    }
    // A card picked while the row was deleted stays picked.
    setSelectedCardId((id) => (id === card.id ? undefined : id));
    setDeleteButtonText(DELETE_LABEL);
    saveData((data) => ({ ...data, cards: data.cards.filter((c) => c.id !== card.id) }));
  };

  const openSheet = (card: Card, field: FieldValue) => {
    setSelectedCardId(card.id);
    setCurrentFieldName(field.name);
    setIsSheetOpen(true);
  };

  const chooseSheetCard = (cardId: string) => {
    const card = appData.cards?.find((c) => c.id === cardId);
    if (!card) return;
    setSelectedCardId(card.id);
    setCurrentFieldName(firstTextProperty(card)?.name);
    setDeleteButtonText(DELETE_LABEL);
  };

  return (
    <Nav title="Card Viewer">
      <div data-slot="card-viewer" className="flex min-h-0 flex-1 gap-2 p-4">
        <div className="flex min-h-0 w-3/4 flex-col">
          <CardGrid cards={cards} appData={appData} onCardClick={handleCardClick} currentCardId={selectedCard?.id} />
        </div>
        {/* The form's scroll area gives way when the column is short; the buttons keep their size. */}
        <div className="flex min-h-0 w-1/4 flex-col gap-4 p-4">
          <Button onClick={handleCreateCardClick}>Create Card</Button>
          {selectedCard ? (
            <div className="flex min-h-0 flex-col gap-5">
              <CardEditForm
                card={selectedCard}
                isNewCard={false}
                categories={appData.categories}
                layouts={appData.layouts}
                project={appData.project}
                onFieldChange={handleFieldChange}
                nameError={nameError}
                openTextEditor={openSheet}
              />
              <Button
                className="w-full"
                aria-disabled={exportPress.busy || undefined}
                onClick={exportPress(handlePrintCard)}
              >
                Export Card as PNG
              </Button>
              <Button
                className="w-full"
                variant="destructive"
                aria-disabled={deletePress.busy || undefined}
                onClick={deletePress(handleDeleteClick)}
              >
                {deleteButtonText}
              </Button>
            </div>
          ) : (
            <CardEditForm
              card={newCard}
              isNewCard
              categories={appData.categories}
              layouts={appData.layouts}
              project={appData.project}
              onFieldChange={handleFieldChange}
              onSubmit={handleSubmitNewCard}
              nameError={nameError}
              categoryError={categoryError}
              setNewCard={setNewCard}
            />
          )}
        </div>
      </div>
      <Sheet open={isSheetOpen} onOpenChange={setIsSheetOpen}>
        <SheetContent
          side="right"
          className="h-screen w-screen max-w-none border-0 p-0 sm:max-w-none"
          aria-describedby={undefined}
        >
          <SheetTitle className="sr-only">{currentField?.name ?? "Card Viewer"}</SheetTitle>
          {selectedCard && currentField && (
            <div className="flex h-full">
              <div className="flex w-1/2 flex-col gap-2 border-r p-6">
                <div className="flex gap-2 pr-8">
                  <Select value={selectedCard.id} onValueChange={chooseSheetCard}>
                    <SelectTrigger aria-label="Card">
                      <SelectValue placeholder="Select a card" />
                    </SelectTrigger>
                    <SelectContent>
                      {(appData.cards ?? [])
                        .filter((c) => c.id !== "")
                        .map((c) => (
                          <SelectItem key={c.id} value={c.id}>
                            {c.name}
                          </SelectItem>
                        ))}
                    </SelectContent>
                  </Select>
                  <Button variant="outline" onClick={() => setCardSide((side) => !side)}>
                    <RefreshCcw />
                    Flip Card
                  </Button>
                </div>
                <div className="flex flex-1 items-center justify-center">
                  <div className="scale-80">
                    <CardFaces card={selectedCard} appData={appData} flipped={cardSide} />
                  </div>
                </div>
              </div>
              <TextEditor
                selectedCard={selectedCard}
                currentField={currentField}
                setCurrentField={(field) => setCurrentFieldName(field.name)}
                handleFieldChange={handleFieldChange}
              />
            </div>
          )}
        </SheetContent>
      </Sheet>
    </Nav>
  );
}
