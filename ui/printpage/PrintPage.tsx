import { useMemo, useState } from "react";
import { CardFlip } from "../kit/CardFlip";
import { ArrowDown, ArrowLeft, ArrowRight, ArrowUp, RefreshCw, Search } from "lucide-react";

import { pageAlert } from "../frame/alert";
import { Nav } from "../frame/Nav";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { useOneAtATime } from "../kit/press";
import { Checkbox } from "../kit/Checkbox";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/Dialog";
import { InlineMessage } from "../kit/InlineMessage";
import { Input } from "../kit/Input";
import { Label } from "../kit/Label";
import { ScrollArea } from "../kit/ScrollArea";
import { VirtualGrid } from "../kit/VirtualGrid";
import { firstFrontLayout, tileHeight } from "../render/tileSize";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../kit/Select";
import { save } from "../native/dialog";
import { cardName } from "../cards/cardEdits";
import { SettingField } from "./SettingField";
import { CardDisplay, useCardRenderEnvironment } from "../render/CardDisplay";
import type { Card, Category, ProjectData } from "../storage/types";
import { usePrintSheets } from "./usePrintSheets";
import {
  addAll as addOneOfEach,
  changeQuantity,
  copiesOf,
  DEFAULT_PRINT_SETTINGS,
  downloadCardsPdf,
  downloadImagesZip,
  errorText,
  failureReason,
  getPDFPageAsDataURL,
  heldRenders,
  heldSheet,
  isPdfPath,
  leaveOutEmptyImages,
  leftOutMessage,
  quickPrintImages,
  quickPrintNames,
  releaseCopyImages,
  removeAll as removeEvery,
  renderCopies,
  SETTING_FIELDS,
  sheetNames,
  withoutQuantities,
  type CardQuantity,
  type CopyImages,
  type MakeSheet,
  type PrintSettingTexts,
  type RebuildOutcome,
  type SettingKey,
} from "../print";

const ANY_CATEGORY = "any";
const categoryValue = (category: Category) => "category:" + category.id;

function searchCards(data: ProjectData, query: string, category: Category | undefined): Card[] {
  return data.cards.filter(
    (card) => card.id.toLowerCase().includes(query) && (category === undefined || card.categoryId === category.id),
  );
}

async function writeOrAlert(write: () => Promise<void>): Promise<void> {
  try {
    await write();
  } catch (error) {
    pageAlert(`The file could not be written: ${errorText(error)}`);
  }
}

// Room beside a tile's card for the quantity buttons (a 2.25 rem button and a 0.5 rem gap).
const QUANTITY_COLUMN = 44;
const TILE_GAP = 16;
// The face not shown renders after every shown one.
const HIDDEN_FACE = 1000;

/** Four columns on wide windows, two on middling ones, one on narrow ones. */
const tileColumns = () => (window.innerWidth >= 1024 ? 4 : window.innerWidth >= 640 ? 2 : 1);

function CardTile({
  card,
  data,
  quantity,
  flipped,
  onFlip,
  onMore,
  onFewer,
  width,
  distance,
}: {
  card: Card;
  data: ProjectData;
  quantity: number;
  flipped: boolean;
  onFlip: () => void;
  onMore: () => void;
  onFewer: () => void;
  width: number;
  distance: () => number;
}) {
  const category = data.categories.find((c) => c.id === card.categoryId);
  const front = data.layouts.find((l) => l.id === category?.layoutFrontsideId);
  const back = data.layouts.find((l) => l.id === category?.layoutBacksideId);
  const faceWidth = Math.max(1, width - QUANTITY_COLUMN);
  const name = cardName(card);
  return (
    <div className="flex items-center gap-2" data-testid="print-card-tile">
      <div className="group relative min-w-0 flex-1 [&_img]:max-w-full">
        <CardFlip isFlipped={flipped} flipDirection="horizontal">
          <CardDisplay
            card={card}
            layout={front}
            category={category}
            width={faceWidth}
            priority={() => distance() + (flipped ? HIDDEN_FACE : 0)}
          />
          <CardDisplay
            card={card}
            layout={back}
            category={category}
            width={faceWidth}
            priority={() => distance() + (flipped ? 0 : HIDDEN_FACE)}
          />
        </CardFlip>
        <Button
          variant="secondary"
          size="icon"
          aria-label={`Flip card ${name}`}
          className="absolute right-1 top-1 opacity-0 transition-opacity group-hover:opacity-100 focus-visible:opacity-100"
          onClick={onFlip}
        >
          <RefreshCw />
        </Button>
      </div>
      <div className="flex flex-col items-center gap-1">
        <Button variant="ghost" size="icon" aria-label={`Increase quantity of ${name}`} onClick={onMore}>
          <ArrowUp />
        </Button>
        {/* A named live value: each change is heard as "Quantity of <card>: <count>". */}
        <output className="font-bold" aria-live="polite" aria-atomic="true">
          <span className="sr-only">Quantity of {name}: </span>
          <span data-testid="quantity">{quantity}</span>
        </output>
        <Button variant="ghost" size="icon" aria-label={`Decrease quantity of ${name}`} onClick={onFewer}>
          <ArrowDown />
        </Button>
      </div>
    </div>
  );
}

export function PrintPage({ makeSheet = getPDFPageAsDataURL }: { makeSheet?: MakeSheet }) {
  const { appData } = useUserContext();
  const { generateCard: cardImages, renderBlob, files } = useCardRenderEnvironment();
  // "Print" and "Quick Print as ZIP" each ask for a path; one at a time.
  const oneAtATime = useOneAtATime();
  const project = appData.project;
  // One read of the stored files serves every render of a print.
  const listFiles = useMemo(() => (project && files ? () => files(project) : undefined), [project, files]);
  // Full-size renders held as Blobs where the renderer makes them, else its data URLs.
  const generateCard = useMemo(() => (renderBlob ? heldRenders(renderBlob) : cardImages), [renderBlob, cardImages]);

  const [settings, setSettings] = useState<PrintSettingTexts>({ ...DEFAULT_PRINT_SETTINGS });
  const [printBackside, setPrintBackside] = useState(false);
  const [showBleed, setShowBleed] = useState(false);

  const [cardsWithQuantity, setCardsWithQuantity] = useState<CardQuantity[]>(() => withoutQuantities(appData.cards));
  const [cards, setCards] = useState<Card[]>(appData.cards);
  const [searchQuery, setSearchQuery] = useState("");
  const [suggestions, setSuggestions] = useState<Card[]>([]);
  const [showSuggestions, setShowSuggestions] = useState(false);
  const [selectedCategory, setSelectedCategory] = useState<Category | undefined>(undefined);
  const [flippedCards, setFlippedCards] = useState<Record<string, boolean>>({});

  const [noCardsOpen, setNoCardsOpen] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);

  // Another part of the application changed the project: every quantity
  // starts again from 0.
  const [seenData, setSeenData] = useState(appData);
  if (seenData !== appData) {
    setSeenData(appData);
    setCardsWithQuantity(withoutQuantities(appData.cards));
    setCards(appData.cards);
  }

  // updatePages: every change of quantities or settings makes the sheets anew.
  const { pages, selectedPageIndex, setSelectedPageIndex, rebuildError, settled, firstShown } = usePrintSheets(
    {
      data: appData,
      quantities: cardsWithQuantity,
      settings,
      backs: printBackside,
      bleed: showBleed,
      files: listFiles,
    },
    generateCard,
    makeSheet,
  );

  const setSetting = (key: SettingKey, text: string) =>
    setSettings((current) => (current[key] === text ? current : { ...current, [key]: text }));

  const runSearch = (query: string, category: Category | undefined) => {
    const found = searchCards(appData, query, category);
    setCards(found);
    setSuggestions(found);
  };

  const cardSearch = (text: string) => {
    const query = text.toLowerCase();
    setSearchQuery(query);
    runSearch(query, selectedCategory);
    setShowSuggestions(true);
  };

  const handleSuggestionClick = (card: Card) => {
    const query = card.id.toLowerCase();
    setSearchQuery(card.id);
    setCards(appData.cards.filter((c) => c.id.toLowerCase().includes(query)));
    setShowSuggestions(false);
  };

  const handleBlur = () => {
    setTimeout(() => setShowSuggestions(false), 100);
  };

  const chooseCategory = (value: string) => {
    const category = appData.categories.find((c) => categoryValue(c) === value);
    setSelectedCategory(category);
    runSearch(searchQuery, category);
    setShowSuggestions(false);
  };

  const handleFlip = (cardId: string) => setFlippedCards((current) => ({ ...current, [cardId]: !current[cardId] }));
  const increaseQuantity = (cardId: string) => setCardsWithQuantity((list) => changeQuantity(list, cardId, 1));
  const decreaseQuantity = (cardId: string) => setCardsWithQuantity((list) => changeQuantity(list, cardId, -1));
  const addAll = () => setCardsWithQuantity(addOneOfEach);
  const removeAll = () => setCardsWithQuantity(removeEvery);

  // The sheets of the newest settings and quantities, or none when that
  // rebuild failed (its error is shown beside the settings, and in the
  // message box when `tell`).
  const currentSheets = async (tell = false, first = false): Promise<RebuildOutcome | undefined> => {
    const outcome = await (first ? firstShown() : settled());
    if (outcome.error !== undefined) {
      if (tell) pageAlert(`The sheets were not printed. ${outcome.error}`);
      return undefined;
    }
    if (outcome.pages.length === 0) {
      setNoCardsOpen(true);
      return undefined;
    }
    return outcome;
  };

  // The preview opens on the first sheet; the others follow as they are made.
  const handlePreview = async () => {
    if (await currentSheets(false, true)) setPreviewOpen(true);
  };

  const handlePrintGame = async () => {
    const outcome = await currentSheets(true);
    if (!outcome) return;
    // The Blobs themselves, which a rebuild meanwhile cannot take away.
    const sheets = outcome.pages.map((page) => heldSheet(page) ?? page);
    await writeOrAlert(async () => {
      const path = await save({
        defaultPath: appData.projectName || "cards",
        filters: [
          { name: "", extensions: ["pdf"] },
          { name: "", extensions: ["zip"] },
        ],
      });
      if (!path) return;
      if (isPdfPath(path)) await downloadCardsPdf(sheets, path, outcome.pageSize!);
      else await downloadImagesZip(sheets, sheetNames(appData.projectName, sheets.length), path);
    });
  };

  const handlePrintZIP = async () => {
    const copies = copiesOf(cardsWithQuantity);
    if (copies.length === 0) {
      setNoCardsOpen(true);
      return;
    }
    let rendered: CopyImages;
    try {
      rendered = await renderCopies(
        copies,
        appData,
        { backs: printBackside, bleed: showBleed, files: listFiles },
        generateCard,
      );
    } catch (error) {
      console.error("Quick print failed:", error);
      pageAlert(`The quick print was not written. ${failureReason(error)}`);
      return;
    }
    try {
      await writeQuickPrint(copies, quickPrintImages(rendered, printBackside));
    } finally {
      releaseCopyImages(rendered);
    }
  };

  const writeQuickPrint = async (copies: Card[], images: string[]) => {
    const names = quickPrintNames(
      copies.map((card) => card.name),
      printBackside,
    );
    const entries = leaveOutEmptyImages(images, names, copies, printBackside);
    const note = entries.leftOut.length > 0 ? leftOutMessage(entries.leftOut) : undefined;
    if (entries.images.length === 0) {
      pageAlert(note!);
      return;
    }
    await writeOrAlert(async () => {
      const path = await save({
        defaultPath: appData.projectName || "cards",
        filters: [{ name: "", extensions: ["zip"] }],
      });
      if (!path) return;
      await downloadImagesZip(entries.images, entries.names, path);
      if (note) pageAlert(note);
    });
  };

  const handlePrev = () => setSelectedPageIndex((index) => Math.max(0, index - 1));
  const handleNext = () => setSelectedPageIndex((index) => Math.min(pages.length - 1, index + 1));

  const quantities = useMemo(
    () => new Map(cardsWithQuantity.map((entry) => [entry.card, entry.quantity])),
    [cardsWithQuantity],
  );

  return (
    <Nav title="Print">
      <div className="flex min-h-0 flex-1 gap-4 p-4">
        <div className="flex min-w-0 flex-1 flex-col gap-4">
          <div className="flex gap-2">
            <div className="relative flex-1">
              <Search className="pointer-events-none absolute left-2 top-2.5 size-4 text-muted-foreground" />
              <Input
                placeholder="Search"
                className="pl-8"
                value={searchQuery}
                onChange={(event) => cardSearch(event.target.value)}
                onBlur={handleBlur}
              />
              {showSuggestions && suggestions.length > 0 && (
                <ul
                  role="listbox"
                  aria-label="Suggestions"
                  className="absolute z-20 mt-1 max-h-60 w-full overflow-auto rounded-md border bg-popover text-popover-foreground shadow-md"
                >
                  {suggestions.map((card) => (
                    <li
                      key={card.id}
                      role="option"
                      aria-selected={false}
                      className="cursor-pointer px-3 py-1 text-sm hover:bg-accent hover:text-accent-foreground"
                      onMouseDown={(event) => event.preventDefault()}
                      onClick={() => handleSuggestionClick(card)}
                    >
                      {card.id}
                    </li>
                  ))}
                </ul>
              )}
            </div>
            <Select value={selectedCategory ? categoryValue(selectedCategory) : ""} onValueChange={chooseCategory}>
              <SelectTrigger className="w-48" aria-label="Category">
                <SelectValue placeholder="Select Category" />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value={ANY_CATEGORY}>Any Category</SelectItem>
                {appData.categories.map((category) => (
                  <SelectItem key={category.id} value={categoryValue(category)}>
                    {category.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <VirtualGrid
            items={cards}
            columns={tileColumns}
            gap={TILE_GAP}
            inset={12}
            rowHeight={(columnWidth) => tileHeight(firstFrontLayout(cards, appData), columnWidth - QUANTITY_COLUMN)}
            itemKey={(card) => card.id}
            renderItem={(card, place) => (
              <CardTile
                card={card}
                data={appData}
                quantity={quantities.get(card) ?? 0}
                flipped={flippedCards[card.id] ?? false}
                onFlip={() => handleFlip(card.id)}
                onMore={() => increaseQuantity(card.id)}
                onFewer={() => decreaseQuantity(card.id)}
                width={place.width}
                distance={place.distance}
              />
            )}
          />
        </div>
        <div className="flex w-64 shrink-0 flex-col gap-3">
          <ScrollArea className="min-h-0 flex-1">
            <div className="flex flex-col gap-3 pr-3">
              <Button
                variant="secondary"
                aria-disabled={oneAtATime.busy || undefined}
                onClick={oneAtATime(handlePrintZIP)}
              >
                Quick Print as ZIP
              </Button>
              <p className="font-bold">Print Settings: </p>
              <div className="flex items-center gap-2">
                <Checkbox
                  id="print-backside"
                  checked={printBackside}
                  onCheckedChange={(checked) => setPrintBackside(checked === true)}
                />
                <Label htmlFor="print-backside">Include Backsides</Label>
              </div>
              <div className="flex items-center gap-2">
                <Checkbox
                  id="show-bleed"
                  checked={showBleed}
                  onCheckedChange={(checked) => setShowBleed(checked === true)}
                />
                <Label htmlFor="show-bleed">Show Bleed</Label>
              </div>
              {SETTING_FIELDS.map((field) => (
                <SettingField
                  key={field.key}
                  id={`print-${field.key}`}
                  label={field.label}
                  kind={field.kind}
                  value={settings[field.key]}
                  onChange={(text) => setSetting(field.key, text)}
                />
              ))}
              <div className="flex gap-2">
                <Button className="flex-1 bg-green-700 text-white hover:bg-green-800" onClick={addAll}>
                  Add All
                </Button>
                <Button className="flex-1" variant="destructive" onClick={removeAll}>
                  Remove All
                </Button>
              </div>
            </div>
          </ScrollArea>
          {rebuildError !== undefined && <InlineMessage key={rebuildError}>{rebuildError}</InlineMessage>}
          <Button variant="outline" onClick={() => void handlePreview()}>
            Print Preview
          </Button>
          <Button aria-disabled={oneAtATime.busy || undefined} onClick={oneAtATime(handlePrintGame)}>
            Print
          </Button>
        </div>
      </div>

      <Dialog open={noCardsOpen} onOpenChange={setNoCardsOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>No Cards to Print</DialogTitle>
            <DialogDescription>You need to select at least one card before printing.</DialogDescription>
          </DialogHeader>
          <DialogFooter>
            <Button onClick={() => setNoCardsOpen(false)}>OK</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <Dialog open={previewOpen} onOpenChange={setPreviewOpen}>
        <DialogContent className="flex h-[80vh] w-[80vw] max-w-[80vw] flex-col sm:max-w-[80vw]">
          <DialogHeader>
            <DialogTitle>Print Preview</DialogTitle>
            <DialogDescription className="sr-only">The imposed sheets, one at a time.</DialogDescription>
          </DialogHeader>
          <div className="flex min-h-0 flex-1 items-center justify-center">
            {pages[selectedPageIndex] !== undefined && (
              <img
                src={pages[selectedPageIndex]}
                alt={`Sheet ${selectedPageIndex + 1}`}
                className="max-h-full max-w-full object-contain"
              />
            )}
          </div>
          <div className="flex items-center justify-center gap-4">
            <Button
              variant="outline"
              size="icon"
              aria-label="Previous sheet"
              disabled={selectedPageIndex <= 0}
              onClick={handlePrev}
            >
              <ArrowLeft />
            </Button>
            <span data-testid="sheet-number">{selectedPageIndex + 1}</span>
            <Button
              variant="outline"
              size="icon"
              aria-label="Next sheet"
              disabled={selectedPageIndex >= pages.length - 1}
              onClick={handleNext}
            >
              <ArrowRight />
            </Button>
          </div>
        </DialogContent>
      </Dialog>
    </Nav>
  );
}
