import { useEffect, useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { v4 as uuidv4 } from "uuid";

import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../kit/Dialog";
import { InlineMessage } from "../kit/InlineMessage";
import { Input } from "../kit/Input";
import { oneClick } from "../kit/press";
import { ClearImageCache } from "../render/imageCache";
import { DeleteFile, ListFiles, LoadFile, SaveFile, UpdateFile } from "../storage";
import type { FileEntry } from "../storage/types";
import { pickedImageProblem } from "../render/imageCheck";
import { imageDataUrl, readChosenFile } from "./imageBytes";
import { NO_FILE, addNameProblem, isSymbol, renameProblem, symbolId } from "./symbolNames";

type DialogMode = "add" | "edit";

function clearCache() {
  ClearImageCache().catch((err: unknown) => console.error("Failed to clear the card image cache", err));
}

/** The image of one symbol, covering its tile. */
function SymbolViewer({ symbol, onClick }: { symbol: FileEntry; onClick?: () => void }) {
  const { appData } = useUserContext();
  const project = appData.project;
  const [src, setSrc] = useState<string>();

  useEffect(() => {
    let current = true;
    const loadSymbolImage = async () => {
      if (!project) return;
      const bytes = await LoadFile(project, symbol.fileId);
      const url = bytes ? await imageDataUrl(bytes) : undefined;
      if (current) setSrc(url);
    };
    setSrc(undefined);
    loadSymbolImage().catch((err: unknown) => console.error("Failed to load symbol", symbol.fileId, err));
    return () => {
      current = false;
    };
    // The entry is a new object whenever the list is read again.
  }, [project, symbol.fileId, symbol.fileName]);

  return (
    <img
      data-slot="symbol-viewer"
      src={src}
      alt={symbol.fileName}
      onClick={onClick}
      className="h-full w-full object-cover"
    />
  );
}

/** The project's symbol library: add, rename, delete, and a click to use one. */
function SymbolGrid({ handleSymbolClick }: { handleSymbolClick: (name: string) => void }) {
  const { appData } = useUserContext();
  const project = appData.project;
  const [symbols, setSymbols] = useState<FileEntry[]>([]);
  const [hoveredIndex, setHoveredIndex] = useState<number>();
  const [openDialog, setOpenDialog] = useState(false);
  const [dialogMode, setDialogMode] = useState<DialogMode>("add");
  const [selectedIndex, setSelectedIndex] = useState<number>();
  const [newSymbolName, setNewSymbolName] = useState("");
  const [selectedFile, setSelectedFile] = useState<File>();
  const [errorMessage, setErrorMessage] = useState<string>();
  // Set while an add or rename is being stored: a second click or Enter in
  // that time would store the symbol twice.
  const storing = useRef(false);

  // Read again after every change of the state, not only of the project.
  useEffect(() => {
    let current = true;
    const loadSymbols = async () => {
      if (!project) return;
      const files = await ListFiles(project);
      if (current) setSymbols(files.filter(isSymbol));
    };
    loadSymbols().catch((err: unknown) => console.error("Failed to list symbols", err));
    return () => {
      current = false;
    };
  }, [appData, project]);

  const handleOpenDialog = (mode: DialogMode, index?: number) => {
    setNewSymbolName(mode === "edit" && index !== undefined ? (symbols[index]?.fileName ?? "") : "");
    setSelectedFile(undefined);
    setDialogMode(mode);
    setSelectedIndex(mode === "edit" ? index : undefined);
    setErrorMessage(undefined);
    setOpenDialog(true);
  };

  const handleFileChange = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (file) setSelectedFile(file);
  };

  const handleAddSymbol = async () => {
    const problem = addNameProblem(newSymbolName, symbols);
    if (problem) return setErrorMessage(problem);
    if (!selectedFile) return setErrorMessage(NO_FILE);
    if (!project) return;
    const name = newSymbolName.trim();
    try {
      let bytes: Uint8Array;
      try {
        bytes = await readChosenFile(selectedFile);
      } catch {
        console.error("Failed to load file");
        return;
      }
      const refused = await pickedImageProblem(bytes);
      if (refused !== undefined) return setErrorMessage(refused);
      const id = symbolId(uuidv4());
      await SaveFile(project, id, name, bytes);
      setSymbols((list) => [...list, { fileId: id, fileName: name }]);
      setOpenDialog(false);
      clearCache();
    } catch (err) {
      console.error("Failed to store the symbol", err);
    }
  };

  const handleEditSymbol = async () => {
    if (selectedIndex === undefined) return;
    const problem = renameProblem(newSymbolName, selectedIndex, symbols);
    if (problem) return setErrorMessage(problem);
    const symbol = symbols[selectedIndex];
    if (!project || !symbol) return;
    const name = newSymbolName;
    try {
      const bytes = await LoadFile(project, symbol.fileId);
      if (!bytes) throw new Error(`no stored file ${symbol.fileId}`);
      await UpdateFile(project, symbol.fileId, name, bytes);
      setSymbols((list) => list.map((s) => (s.fileId === symbol.fileId ? { ...s, fileName: name } : s)));
      setOpenDialog(false);
      clearCache();
    } catch (err) {
      console.error("Failed to rename the symbol", err);
    }
  };

  const onDeleteImage = async (index: number) => {
    const symbol = symbols[index];
    if (!project || !symbol) return;
    try {
      await DeleteFile(project, symbol.fileId);
      setSymbols((list) => list.filter((s) => s.fileId !== symbol.fileId));
      setHoveredIndex(undefined);
    } catch (err) {
      console.error("Failed to delete the symbol", err);
    }
  };

  const submit = () => {
    if (storing.current || !openDialog) return;
    storing.current = true;
    void (dialogMode === "add" ? handleAddSymbol() : handleEditSymbol()).finally(() => {
      storing.current = false;
    });
  };
  const onNameKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    submit();
  };

  return (
    <div data-slot="symbol-grid" className="grid grid-cols-6 gap-2">
      <button
        type="button"
        aria-label="Add Symbol"
        onClick={() => handleOpenDialog("add")}
        className="flex h-16 w-16 items-center justify-center rounded-md border-2 border-border text-muted-foreground hover:bg-accent hover:text-accent-foreground"
      >
        <Plus className="size-6" />
      </button>
      {symbols.map((symbol, index) => (
        <div
          key={symbol.fileId}
          className="relative flex min-w-0 flex-col items-center"
          onMouseEnter={() => setHoveredIndex(index)}
          onMouseLeave={() => setHoveredIndex(undefined)}
        >
          <div className="relative flex items-start gap-1">
            <div
              role="button"
              tabIndex={0}
              aria-label={symbol.fileName ?? ""}
              onClick={() => handleSymbolClick(symbol.fileName ?? "")}
              onKeyDown={(event) => {
                if (event.key === "Enter") handleSymbolClick(symbol.fileName ?? "");
              }}
              className="h-16 w-16 cursor-pointer overflow-hidden rounded-md border-2 border-border shadow-sm hover:border-sidebar-ring hover:shadow-md"
            >
              <SymbolViewer symbol={symbol} />
            </div>
            {hoveredIndex === index && (
              <div className="absolute -right-7 top-0 flex h-16 flex-col justify-between">
                <Button
                  size="icon"
                  variant="destructive"
                  aria-label="Delete symbol"
                  className="h-6 w-6 rounded-full"
                  onClick={oneClick(() => void onDeleteImage(index))}
                >
                  <Trash2 />
                </Button>
                {/* White with a dark pencil in every theme, like the red delete button beside it. */}
                <Button
                  size="icon"
                  variant="outline"
                  aria-label="Rename symbol"
                  className="h-6 w-6 rounded-full border-neutral-300 bg-white text-neutral-900 hover:bg-neutral-200 hover:text-neutral-900"
                  onClick={() => handleOpenDialog("edit", index)}
                >
                  <Pencil />
                </Button>
              </div>
            )}
          </div>
          <span className="w-full truncate text-center text-xs">{symbol.fileName}</span>
        </div>
      ))}
      <Dialog open={openDialog} onOpenChange={setOpenDialog}>
        <DialogContent className="max-w-md">
          <DialogHeader>
            <DialogTitle>{dialogMode === "add" ? "Add New Symbol" : "Edit Symbol Name"}</DialogTitle>
            <DialogDescription>
              {dialogMode === "add"
                ? "Enter a unique name and select an image."
                : "Enter a new unique name for this symbol."}
            </DialogDescription>
          </DialogHeader>
          <Input
            placeholder="Symbol Name"
            value={newSymbolName}
            onChange={(event) => setNewSymbolName(event.target.value)}
            onKeyDown={onNameKeyDown}
          />
          {dialogMode === "add" && (
            <Input type="file" accept="image/*" aria-label="Symbol image" onChange={handleFileChange} />
          )}
          <Button className="w-full" onClick={submit}>
            {dialogMode === "add" ? "Add Symbol" : "Save Changes"}
          </Button>
          {errorMessage && (
            <InlineMessage key={errorMessage} className="mx-auto text-center">
              {errorMessage}
            </InlineMessage>
          )}
        </DialogContent>
      </Dialog>
    </div>
  );
}

export { SymbolGrid, SymbolViewer };
