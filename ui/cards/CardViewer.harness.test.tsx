// @vitest-environment jsdom
// The card viewer, its form, text editor and symbol library over the real
// host services through the harness. Native dialogs are answered by script;
// jsdom has no canvas, so the renderer and the image decoder stand in.
import "fake-indexeddb/auto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, get, set } from "idb-keyval";
import { useMemo } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { useProjectState } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { UserContext, type UserContextValue } from "../frame/UserContext";
import type { Harness } from "../native/testing/harness";
import { setTransport } from "../native/invoke";
import { useHarness } from "../native/testing/useHarness";
import { CardRenderProvider, type CardRenderEnvironment } from "../render/CardDisplay";
import { EMPTY_IMAGE, type RenderedPair } from "../render/renderer";
import {
  CreateProject,
  DeleteProject,
  ListFiles,
  LoadFile,
  LoadProjectData,
  SaveFile,
  SaveProjectData,
  runInProjectQueue,
} from "../storage";
import type { Card, Category, Layout, Project } from "../storage/types";
import { CardViewer, notExportedMessage } from "./CardViewer";

// A 1x1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);
const PNG_URL = `data:image/png;base64,${PNG.toString("base64")}`;

let h: Harness;
let state: UserContextValue;
let generateCard: ReturnType<typeof vi.fn<CardRenderEnvironment["generateCard"]>>;
let projectCount = 0;

const layout = (id: string): Layout => ({
  id,
  width: 750,
  height: 1050,
  margin: 5,
  cornerRoundness: 5,
  bgColor: "#ffffffff",
  elements: [],
});
const monsters: Category = {
  id: "cat-m",
  name: "Monsters",
  abstract: false,
  layoutFrontsideId: "m-front",
  layoutBacksideId: "m-back",
  fields: [
    { type: "text", fieldName: "Title" },
    { type: "text", fieldName: "Rules" },
    { type: "number", fieldName: "Power" },
    { type: "color", fieldName: "Tint" },
    { type: "image", fieldName: "Art" },
    { type: "choice", fieldName: "Kind" },
  ],
  choices: { Kind: { Beast: {}, Undead: {} } },
};
const spells: Category = {
  id: "cat-s",
  name: "Spells",
  abstract: false,
  layoutFrontsideId: "s-front",
  fields: [{ type: "text", fieldName: "Title" }],
};
const monster = (id: string, name: string): Card => ({
  id,
  categoryId: "cat-m",
  name,
  description: "",
  properties: [
    { name: "Title", type: "text", value: name },
    { name: "Rules", type: "text", value: "abcd" },
    { name: "Power", type: "number", value: 3 },
    { name: "Tint", type: "color", rgbaHex: "#00000080" },
    { name: "Art", type: "image", id: "", filename: "" },
    { name: "Kind", type: "choice", chosen: "-" },
  ],
});
const spell = (id: string, name: string): Card => ({
  id,
  categoryId: "cat-s",
  name,
  properties: [{ name: "Title", type: "text", value: name }],
});

function Viewer() {
  const value = useProjectState();
  state = value;
  const environment = useMemo(() => ({ project: value.appData.project, generateCard }), [value.appData.project]);
  return (
    <UserContext.Provider value={value}>
      <CardRenderProvider value={environment}>
        <MemoryRouter initialEntries={["/CardViewer"]}>
          <CardViewer />
        </MemoryRouter>
      </CardRenderProvider>
    </UserContext.Provider>
  );
}

/** A fresh project with two categories and four cards, shown in the viewer. */
async function openViewer(
  cards: Card[] = [monster("1", "Goblin"), spell("2", "Goblin Shaman"), monster("3", "Dragon"), spell("4", "Fireball")],
) {
  const project = await CreateProject(`cards ${++projectCount}`);
  await SaveProjectData({
    project,
    projectName: project.name,
    categories: [monsters, spells],
    layouts: [layout("m-front"), layout("m-back"), layout("s-front")],
    cards,
  });
  render(<Viewer />);
  await act(() => state.loadProjectIntoState(project));
  return project;
}

/** What the project holds once every write asked for so far is done. */
async function stored(project: Project) {
  await runInProjectQueue(project.name, async () => {});
  return LoadProjectData(project);
}

const storedCard = async (project: Project, id: string) => (await stored(project)).cards.find((c) => c.id === id);
const tile = (id: string) => document.querySelector(`[data-card-id="${id}"]`) as HTMLElement;
const shownTiles = () => [...document.querySelectorAll("[data-card-id]")].map((t) => t.getAttribute("data-card-id"));
const clickCard = async (id: string) => userEvent.click((await within(tile(id)).findAllByRole("img"))[0]);

async function pick(label: string | RegExp, option: string) {
  await userEvent.click(screen.getByRole("combobox", { name: label }));
  await userEvent.click(await screen.findByRole("option", { name: option }));
}

const running = useHarness();
beforeAll(async () => {
  h = running.harness;
  // What Radix's select and menu call and jsdom leaves out.
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.setPointerCapture ??= () => {};
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});
beforeEach(() => {
  localStorage.clear();
  generateCard = vi.fn(async (): Promise<RenderedPair> => [PNG_URL, PNG_URL]);
  // jsdom decodes no images: anything with an image's leading bytes passes,
  // but for bytes cut shorter than the smallest whole picture here.
  vi.stubGlobal("createImageBitmap", async (source: unknown) => {
    if (source instanceof Blob && source.size < PNG.length)
      throw new DOMException("The source image could not be decoded.", "InvalidStateError");
    return { close() {} };
  });
});
afterEach(async () => {
  cleanup();
  cancelScheduledBackup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  const project = state?.appData.project;
  if (project) await runInProjectQueue(project.name, async () => {}).then(() => DeleteProject(project));
});

describe("new cards", () => {
  it("refuses an empty name, then adds the draft at the end with a time id, twice", async () => {
    const project = await openViewer();
    expect(screen.getByRole("heading", { name: "Create New Card" })).toBeTruthy();
    // The draft starts in the first category with its defaults.
    expect(screen.getByRole("combobox", { name: "Category" }).textContent).toContain("Monsters");
    expect((screen.getByRole("spinbutton", { name: "Power" }) as HTMLInputElement).value).toBe("0");

    await userEvent.click(screen.getByRole("button", { name: "Submit New Card" }));
    expect(screen.getByText("Name cannot be empty")).toBeTruthy();
    expect(state.appData.cards).toHaveLength(4);
    // Spaces alone do not clear the message; a letter does.
    await userEvent.type(screen.getByRole("textbox", { name: "Internal ID" }), "  ");
    expect(screen.getByText("Name cannot be empty")).toBeTruthy();
    await userEvent.type(screen.getByRole("textbox", { name: "Internal ID" }), "Orc");
    expect(screen.queryByText("Name cannot be empty")).toBeNull();
    await userEvent.type(screen.getByRole("textbox", { name: "Description" }), "green");
    await userEvent.type(screen.getByRole("textbox", { name: "Title" }), "Big");

    const before = Date.now();
    await userEvent.click(screen.getByRole("button", { name: "Submit New Card" }));
    await userEvent.click(screen.getByRole("button", { name: "Submit New Card" }));
    const [first, second] = state.appData.cards.slice(4);
    expect(first).toMatchObject({ name: "  Orc", description: "green", categoryId: "cat-m" });
    expect(first.properties[0]).toEqual({ name: "Title", type: "text", value: "Big" });
    expect(Number(first.id)).toBeGreaterThanOrEqual(before);
    expect(first.id).toMatch(/^\d+$/);
    expect(Number(second.id)).toBeGreaterThan(Number(first.id));
    expect({ ...second, id: first.id }).toEqual(first);
    // The form keeps the draft's values.
    expect((screen.getByRole("textbox", { name: "Internal ID" }) as HTMLInputElement).value).toBe("  Orc");
    const saved = await stored(project);
    expect(saved.cards.map((c) => c.name)).toEqual(["Goblin", "Goblin Shaman", "Dragon", "Fireball", "  Orc", "  Orc"]);
    expect(saved.cards[4]).toEqual(first);
  });

  it("gives a new category's defaults and keeps the typed name", async () => {
    await openViewer();
    await userEvent.type(screen.getByRole("textbox", { name: "Internal ID" }), "Zap");
    await userEvent.type(screen.getByRole("textbox", { name: "Rules" }), "lost");
    await pick("Category", "Spells");
    expect(screen.getByRole("combobox", { name: "Category" }).textContent).toContain("Spells");
    expect(screen.queryByRole("textbox", { name: "Rules" })).toBeNull();
    expect((screen.getByRole("textbox", { name: "Title" }) as HTMLInputElement).value).toBe("");
    expect((screen.getByRole("textbox", { name: "Internal ID" }) as HTMLInputElement).value).toBe("Zap");
    // The draft has no pencil: it has no text editor yet.
    expect(screen.queryByRole("button", { name: /^Edit .* text$/ })).toBeNull();
  });

  it("refuses a draft without a category instead of failing every later save", async () => {
    const project = await CreateProject(`cards ${++projectCount}`);
    render(<Viewer />);
    await act(() => state.loadProjectIntoState(project));
    await userEvent.type(screen.getByRole("textbox", { name: "Internal ID" }), "Orphan");
    await userEvent.click(screen.getByRole("button", { name: "Submit New Card" }));
    expect(screen.getByText("Choose a category for the card.")).toBeTruthy();
    expect(state.appData.cards).toEqual([]);
  });
});

describe("editing a card", () => {
  it("saves every kind of value at once", async () => {
    const project = await openViewer();
    await clickCard("1");
    expect(screen.getByRole("heading", { name: "Goblin" })).toBeTruthy();
    const category = screen.getByRole("textbox", { name: "Category" }) as HTMLInputElement;
    expect(category.disabled).toBe(true);
    expect(category.value).toBe("Monsters");
    expect(screen.queryByRole("button", { name: "Submit New Card" })).toBeNull();

    const name = screen.getByRole("textbox", { name: "Internal ID" });
    await userEvent.clear(name);
    await userEvent.type(name, "Hob");
    expect(screen.getByRole("heading", { name: "Hob" })).toBeTruthy();
    await userEvent.type(screen.getByRole("textbox", { name: "Title" }), "!");
    const power = screen.getByRole("spinbutton", { name: "Power" });
    await userEvent.clear(power);
    await userEvent.type(power, "12");
    // The picker shows the colour part; a pick keeps the stored alpha.
    const tint = screen.getByLabelText("Tint") as HTMLInputElement;
    expect(tint.value).toBe("#000000");
    fireEvent.change(tint, { target: { value: "#ff8800" } });
    await userEvent.click(screen.getByRole("button", { name: /^Kind:/ }));
    expect((await screen.findAllByRole("menuitem")).map((item) => item.textContent)).toEqual(["-", "Beast", "Undead"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "Undead" }));
    expect(screen.getByRole("button", { name: /^Kind:/ }).textContent).toBe("Undead");

    const expected = {
      id: "1",
      name: "Hob",
      properties: [
        { name: "Title", type: "text", value: "Goblin!" },
        { name: "Rules", type: "text", value: "abcd" },
        { name: "Power", type: "number", value: 12 },
        { name: "Tint", type: "color", rgbaHex: "#ff880080" },
        { name: "Art", type: "image", id: "", filename: "" },
        { name: "Kind", type: "choice", chosen: "Undead" },
      ],
    };
    expect(state.appData.cards[0]).toMatchObject(expected);
    expect(await storedCard(project, "1")).toMatchObject(expected);
    // The tile renders the edited card.
    await waitFor(() =>
      expect(
        generateCard.mock.calls.some(
          ([card]) =>
            card.name === "Hob" && card.properties[5].type === "choice" && card.properties[5].chosen === "Undead",
        ),
      ).toBe(true),
    );

    // An emptied number stores no value, and reads back as none.
    await userEvent.clear(power);
    expect((await storedCard(project, "1"))?.properties[2]).toEqual({ name: "Power", type: "number" });
    expect((power as HTMLInputElement).value).toBe("");
  });

  it("stores a picked image, refusing a file that is no image", async () => {
    const project = await openViewer();
    await clickCard("3");
    // A picture cut off after its header reads as one until it is decoded.
    const cut = join(h.home, "cut.png");
    writeFileSync(cut, PNG.subarray(0, 33));
    await h.dialog([cut]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    expect(await screen.findByText("The chosen file is not an image.")).toBeTruthy();
    expect(await ListFiles(project)).toEqual([]);

    const notes = join(h.home, "notes.png");
    writeFileSync(notes, "not an image at all");
    await h.dialog([notes]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    expect(await screen.findByText("The chosen file is not an image.")).toBeTruthy();
    expect(await ListFiles(project)).toEqual([]);

    // Cancelling changes nothing.
    await h.dialog([null]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));

    const art = join(h.home, "dragon art.png");
    writeFileSync(art, PNG);
    await h.dialog([art]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    expect(await screen.findByRole("button", { name: "dragon art.png" })).toBeTruthy();
    expect(screen.queryByText("The chosen file is not an image.")).toBeNull();
    const files = await ListFiles(project);
    expect(files).toHaveLength(1);
    expect(files[0].fileName).toBe("dragon art.png");
    expect(Buffer.from(Uint8Array.from((await LoadFile(project, files[0].fileId))!))).toEqual(PNG);
    expect((await storedCard(project, "3"))?.properties[4]).toEqual({
      name: "Art",
      type: "image",
      id: files[0].fileId,
      filename: "dragon art.png",
    });

    // The same file again is a second stored file; the first stays.
    await h.dialog([art]);
    await userEvent.click(screen.getByRole("button", { name: "dragon art.png" }));
    await waitFor(async () => expect(await ListFiles(project)).toHaveLength(2));
  });

  it("shows the latest pick's outcome under the picker: a refusal gives way to the next picture's failed store", async () => {
    const project = await openViewer();
    await clickCard("3");
    const notes = join(h.home, "notes.png");
    writeFileSync(notes, "not an image at all");
    await h.dialog([notes]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    expect(await screen.findByText("The chosen file is not an image.")).toBeTruthy();

    // A full disk, which the host's own database cannot be brought to here.
    const full = "(code: 13) database or disk is full";
    const refuses = (query: string) => /INTO Files/.test(query);
    setTransport({
      invoke: (cmd, args) =>
        cmd === "plugin:sql|execute" && refuses((args as { query?: string }).query ?? "")
          ? Promise.reject(full)
          : h.transport.invoke(cmd, args),
      invokeBytes: (cmd, args, body, headers) => {
        const query = headers?.args
          ? ((JSON.parse(decodeURIComponent(headers.args)) as { query?: string }).query ?? "")
          : "";
        return cmd === "plugin:sql|execute_bytes" && refuses(query)
          ? Promise.reject(full)
          : h.transport.invokeBytes(cmd, args, body, headers);
      },
    });
    try {
      const art = join(h.home, "dragon art.png");
      writeFileSync(art, PNG);
      await h.dialog([art]);
      await userEvent.click(screen.getByRole("button", { name: "Select File" }));
      const picker = screen.getByRole("button", { name: "Select File" });
      const description = () => document.getElementById(picker.getAttribute("aria-describedby") ?? "")?.textContent;
      await waitFor(() => expect(description()).toBe(`The picture was not stored: ${full}`));
      expect(screen.queryByText("The chosen file is not an image.")).toBeNull();
      expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toEqual([
        `The picture was not stored: ${full}`,
      ]);
    } finally {
      setTransport(h.transport);
    }
    expect(await ListFiles(project)).toEqual([]);
    expect((await storedCard(project, "3"))?.properties[4]).toMatchObject({ id: "", filename: "" });
  });

  it("a picked image stored after more typing and another pick keeps both, on the card it was picked for", async () => {
    const project = await openViewer();
    await clickCard("1");
    const art = join(h.home, "late art.png");
    writeFileSync(art, PNG);
    // Hold the project's queue, so the file's store waits behind it.
    let release!: () => void;
    const held = runInProjectQueue(project.name, () => new Promise<void>((resolve) => (release = resolve)));
    await h.dialog([art]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    // Meanwhile the user renames the card and goes on to another one.
    await userEvent.type(screen.getByRole("textbox", { name: "Title" }), " King");
    await clickCard("3");
    expect(screen.getByRole("heading", { name: "Dragon" })).toBeTruthy();
    release();
    await held;
    await waitFor(() =>
      expect(state.appData.cards[0].properties[4]).toMatchObject({ name: "Art", filename: "late art.png" }),
    );
    expect(state.appData.cards[0].properties[0]).toEqual({ name: "Title", type: "text", value: "Goblin King" });
    // The newer pick stays shown, and untouched.
    expect(screen.getByRole("heading", { name: "Dragon" })).toBeTruthy();
    expect(state.appData.cards[2].properties[4]).toEqual({ name: "Art", type: "image", id: "", filename: "" });
    const saved = await storedCard(project, "1");
    expect(saved?.properties[0]).toEqual({ name: "Title", type: "text", value: "Goblin King" });
    expect(saved?.properties[4]).toMatchObject({ name: "Art", filename: "late art.png" });
  });

  it("exports the front as PNG bytes to the chosen path, and writes nothing when cancelled", async () => {
    await openViewer();
    await clickCard("1");
    const target = join(h.home, "goblin.jpeg");
    await h.dialog([target]);
    await userEvent.click(screen.getByRole("button", { name: "Export Card as PNG" }));
    await waitFor(() => expect(readFileSync(target)).toEqual(PNG));
    const [card, front, , options] = generateCard.mock.calls.at(-1)!;
    expect([card.id, front.id, options?.bleedIncluded]).toEqual(["1", "m-front", false]);

    const before = readdirSync(h.home);
    await h.dialog([null]);
    await userEvent.click(screen.getByRole("button", { name: "Export Card as PNG" }));
    await act(() => new Promise((r) => setTimeout(r, 100)));
    expect(readdirSync(h.home)).toEqual(before);
  });

  it("says why and asks for no file when the layout has no width or height", async () => {
    await openViewer();
    await clickCard("1");
    generateCard.mockResolvedValueOnce([EMPTY_IMAGE, EMPTY_IMAGE]);
    const shown = (await h.messages()).length;
    const before = readdirSync(h.home);
    await userEvent.click(screen.getByRole("button", { name: "Export Card as PNG" }));
    await waitFor(async () => expect((await h.messages()).length).toBe(shown + 1));
    expect((await h.messages())[shown]!.message).toBe(notExportedMessage(state.appData.cards[0]!.name));
    expect(readdirSync(h.home)).toEqual(before);
  });

  it.each([
    [
      "its render fails",
      () => generateCard.mockRejectedValueOnce(new Error("failed to load image")),
      "failed to load image",
    ],
    ["its file cannot be written", () => h.dialog([join(h.home, "no such folder", "goblin.png")]), "failed to"],
  ])("says so in the message box, naming the card, when %s", async (_case, breakIt, reason) => {
    await openViewer();
    await clickCard("1");
    await breakIt();
    const shown = (await h.messages()).length;
    await userEvent.click(screen.getByRole("button", { name: "Export Card as PNG" }));
    await waitFor(async () => expect((await h.messages()).length).toBe(shown + 1));
    const name = state.appData.cards[0]!.name;
    expect((await h.messages())[shown]!.message).toContain(`The card "${name}" could not be exported: ${reason}`);
  });
});

describe("deleting a card", () => {
  it("takes two clicks on the same card", async () => {
    const project = await openViewer();
    await clickCard("1");
    await userEvent.click(screen.getByRole("button", { name: "Delete Card" }));
    expect(state.appData.cards).toHaveLength(4);
    // Picking another card starts over.
    await clickCard("3");
    await userEvent.click(screen.getByRole("button", { name: "Delete Card" }));
    expect(screen.getByRole("button", { name: "Click again to delete" })).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await waitFor(() => expect(state.appData.cards.map((c) => c.id)).toEqual(["1", "2", "4"]));
    expect(screen.getByRole("heading", { name: "Create New Card" })).toBeTruthy();
    expect(shownTiles()).toEqual(["1", "2", "4"]);
    expect((await stored(project)).cards.map((c) => c.id)).toEqual(["1", "2", "4"]);
  });
  it("a card picked while the deleted one's row is removed stays picked", async () => {
    const project = await openViewer();
    await clickCard("1");
    await userEvent.click(screen.getByRole("button", { name: "Delete Card" }));
    // Hold the project's queue, so the row's delete waits behind it.
    let release!: () => void;
    const held = runInProjectQueue(project.name, () => new Promise<void>((resolve) => (release = resolve)));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await clickCard("3");
    release();
    await held;
    await waitFor(() => expect(state.appData.cards.map((c) => c.id)).toEqual(["2", "3", "4"]));
    expect(screen.getByRole("heading", { name: "Dragon" })).toBeTruthy();
    expect((await stored(project)).cards.map((c) => c.id)).toEqual(["2", "3", "4"]);
  });
});

describe("the grid", () => {
  it("searches names in lower case, filters by category and offers suggestions", async () => {
    await openViewer();
    expect(shownTiles()).toEqual(["1", "2", "3", "4"]);
    const search = screen.getByRole("textbox", { name: "Search" }) as HTMLInputElement;
    await userEvent.type(search, "GOB");
    expect(search.value).toBe("gob");
    expect(shownTiles()).toEqual(["1", "2"]);
    const suggestions = screen.getByRole("listbox", { name: "Suggestions" });
    expect(
      within(suggestions)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Goblin", "Goblin Shaman"]);

    await pick("Category filter", "Spells");
    expect(screen.getByRole("combobox", { name: "Category filter" }).textContent).toContain("Spells");
    expect(shownTiles()).toEqual(["2"]);
    expect(screen.queryByRole("listbox", { name: "Suggestions" })).toBeNull();

    // A suggestion searches every category by its name.
    await userEvent.type(search, "l");
    expect(shownTiles()).toEqual(["2"]);
    await userEvent.clear(search);
    await userEvent.type(search, "g");
    await userEvent.click(
      within(screen.getByRole("listbox", { name: "Suggestions" })).getByRole("option", { name: "Goblin Shaman" }),
    );
    expect(search.value).toBe("Goblin Shaman");
    expect(shownTiles()).toEqual(["2"]);
    await userEvent.clear(search);
    await userEvent.type(search, "goblin");
    await pick("Category filter", "Any Category");
    expect(shownTiles()).toEqual(["1", "2"]);
    expect(screen.getByRole("combobox", { name: "Category filter" }).textContent).toContain("Select Category");

    // An edit shows every card again; the box keeps its text.
    await clickCard("1");
    await userEvent.type(screen.getByRole("textbox", { name: "Description" }), "x");
    expect(shownTiles()).toEqual(["1", "2", "3", "4"]);
    expect(search.value).toBe("goblin");
  });

  it("turns a tile without selecting its card, and shows an empty back without a back layout", async () => {
    await openViewer();
    expect(await within(tile("4")).findAllByRole("img")).toHaveLength(1);
    await waitFor(() => expect(within(tile("1")).getAllByRole("img")).toHaveLength(2));
    await userEvent.click(within(tile("1")).getByRole("button", { name: "Flip card Goblin" }));
    expect(screen.getByRole("heading", { name: "Create New Card" })).toBeTruthy();
    await clickCard("1");
    expect(screen.getByRole("heading", { name: "Goblin" })).toBeTruthy();
  });
});

describe("the text editor", () => {
  async function openEditor(field = "Rules") {
    const project = await openViewer();
    await clickCard("1");
    await userEvent.click(screen.getByRole("button", { name: `Edit ${field} text` }));
    const area = (await screen.findByRole("textbox", { name: "Card text" })) as HTMLTextAreaElement;
    return { project, area };
  }
  const rules = () => state.appData.cards[0].properties[1];
  const caret = (area: HTMLTextAreaElement) => [area.selectionStart, area.selectionEnd];

  it.each([
    ["Bold", 1, 1, "a{b}{b}bcd", 4],
    ["Italics", 1, 3, "a{i}bc{i}d", 6],
    ["Font Size", 1, 3, "a{fs16}bcd", 9],
    ["Color", 4, 4, "abcd{#000000}", 13],
  ])("%s at [%d, %d)", async (button, start, end, text, at) => {
    const { project, area } = await openEditor();
    expect(area.value).toBe("abcd");
    area.setSelectionRange(start, end);
    await userEvent.click(screen.getByRole("button", { name: button }));
    expect(area.value).toBe(text);
    expect(rules()).toEqual({ name: "Rules", type: "text", value: text });
    await waitFor(() => expect(caret(area)).toEqual([at, at]));
    expect((await storedCard(project, "1"))?.properties[1]).toEqual(rules());
  });

  it("writes the size and colour inputs, sixteen for an empty size", async () => {
    const { area } = await openEditor();
    const size = screen.getByRole("spinbutton", { name: "Font size factor" });
    await userEvent.clear(size);
    area.setSelectionRange(0, 0);
    await userEvent.click(screen.getByRole("button", { name: "Font Size" }));
    expect(area.value).toBe("{fs16}abcd");
    await userEvent.type(size, "2");
    fireEvent.change(screen.getByLabelText("Text color"), { target: { value: "#00ff00" } });
    area.setSelectionRange(10, 10);
    await userEvent.click(screen.getByRole("button", { name: "Font Size" }));
    area.setSelectionRange(0, 0);
    await userEvent.click(screen.getByRole("button", { name: "Color" }));
    expect(area.value).toBe("{#00ff00}{fs16}abcd{fs2}");
    // Another property: its text, the inputs as they were.
    await pick("Text Element", "Title");
    expect(area.value).toBe("Goblin");
    expect((size as HTMLInputElement).value).toBe("2");
  });

  it("wraps the selection with Ctrl+B and Ctrl+I, and keeps the sidebar's shortcut from it", async () => {
    const { area } = await openEditor();
    const sidebar = () => document.querySelector('[data-slot="sidebar"]')!.getAttribute("data-state");
    expect(sidebar()).toBe("expanded");
    area.setSelectionRange(1, 3);
    fireEvent.keyDown(area, { key: "b", ctrlKey: true });
    expect(area.value).toBe("a{b}bc{b}d");
    expect(sidebar()).toBe("expanded");
    await waitFor(() => expect(caret(area)).toEqual([4, 6]));
    expect(area.value.slice(4, 6)).toBe("bc");
    fireEvent.keyDown(area, { key: "i", ctrlKey: true });
    expect(area.value).toBe("a{b}{i}bc{i}{b}d");

    // Nothing selected: the key is not the editor's.
    area.setSelectionRange(2, 2);
    const plain = new KeyboardEvent("keydown", { key: "b", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void area.dispatchEvent(plain));
    expect(area.value).toBe("a{b}{i}bc{i}{b}d");
    expect(sidebar()).toBe("collapsed");
  });

  it("follows typing, and the sheet's chooser picks the first text of another card", async () => {
    const { project, area } = await openEditor("Title");
    await userEvent.type(area, " King");
    expect(area.value).toBe("Goblin King");
    expect((await storedCard(project, "1"))?.properties[0]).toEqual({
      name: "Title",
      type: "text",
      value: "Goblin King",
    });
    await pick("Card", "Fireball");
    expect(area.value).toBe("Fireball");
    expect(screen.getByRole("combobox", { name: "Text Element" }).textContent).toContain("Title");
  });

  it("empties the sheet for a card without text, and resets the delete label", async () => {
    const noText: Card = { id: "9", categoryId: "cat-s", name: "Blank", properties: [] };
    await openViewer([monster("1", "Goblin"), noText]);
    await clickCard("1");
    await userEvent.click(screen.getByRole("button", { name: "Delete Card" }));
    await userEvent.click(screen.getByRole("button", { name: "Edit Rules text" }));
    await pick("Card", "Blank");
    expect(screen.queryByRole("textbox", { name: "Card text" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.getByRole("heading", { name: "Blank" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Delete Card" })).toBeTruthy();
  });
});

describe("the symbol library", () => {
  const cache = createStore("Card-Image-Cache", "CacheStore");

  async function openSymbols() {
    const project = await openViewer();
    await clickCard("1");
    await userEvent.click(screen.getByRole("button", { name: "Edit Rules text" }));
    return { project, area: (await screen.findByRole("textbox", { name: "Card text" })) as HTMLTextAreaElement };
  }

  async function add(name: string, file?: File) {
    await userEvent.click(screen.getByRole("button", { name: "Add Symbol" }));
    const dialog = await screen.findByRole("dialog", { name: "Add New Symbol" });
    if (name) await userEvent.type(within(dialog).getByPlaceholderText("Symbol Name"), name);
    if (file) await userEvent.upload(within(dialog).getByLabelText("Symbol image"), file);
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Symbol" }));
    return dialog;
  }
  const png = (name = "fire.png") => new File([PNG], name, { type: "image/png" });

  it("adds a symbol after checking name, file and bytes, and clears the image cache", async () => {
    const { project, area } = await openSymbols();
    await set("1", "cached", cache);

    let dialog = await add("   ", png());
    expect(within(dialog).getByText("Symbol name cannot be empty.")).toBeTruthy();
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    dialog = await add("Fire");
    expect(within(dialog).getByText("Please select an image file.")).toBeTruthy();
    await userEvent.upload(
      within(dialog).getByLabelText("Symbol image"),
      new File(["just text"], "fire.png", { type: "image/png" }),
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Symbol" }));
    expect(await within(dialog).findByText("The chosen file is not an image.")).toBeTruthy();
    expect(await ListFiles(project)).toEqual([]);

    await userEvent.upload(within(dialog).getByLabelText("Symbol image"), png());
    await userEvent.clear(within(dialog).getByPlaceholderText("Symbol Name"));
    await userEvent.type(within(dialog).getByPlaceholderText("Symbol Name"), "  Fire {enter}");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Add New Symbol" })).toBeNull());
    const files = await ListFiles(project);
    expect(files.map((f) => f.fileName)).toEqual(["Fire"]);
    expect(files[0].fileId).toMatch(/^symbol-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(Buffer.from(Uint8Array.from((await LoadFile(project, files[0].fileId))!))).toEqual(PNG);
    await waitFor(async () => expect(await get("1", cache)).toBeUndefined());
    const image = await screen.findByRole("img", { name: "Fire" });
    await waitFor(() => expect(image.getAttribute("src")).toBe(PNG_URL));

    // Names are unique without regard to case or the spaces at their ends.
    dialog = await add(" FIRE ", png());
    expect(within(dialog).getByText("Symbol name must be unique.")).toBeTruthy();
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));

    // A click on the tile puts the reference at the caret.
    area.setSelectionRange(4, 4);
    await userEvent.click(screen.getByRole("button", { name: "Fire" }));
    expect(area.value).toBe("abcd{$Fire}");
  });

  it.each([
    ["Add Symbol", "add"],
    ["Save Changes", "edit"],
  ] as const)("two quick clicks on %s make one change", async (button, mode) => {
    const { project } = await openSymbols();
    await SaveFile(project, "symbol-a", "Water", PNG);
    await userEvent.type(screen.getByRole("textbox", { name: "Card text" }), "!");
    await screen.findByRole("button", { name: "Water" });
    if (mode === "add") {
      await userEvent.click(screen.getByRole("button", { name: "Add Symbol" }));
    } else {
      await userEvent.hover(screen.getByRole("button", { name: "Water" }));
      await userEvent.click(screen.getByRole("button", { name: "Rename symbol" }));
    }
    const title = mode === "add" ? "Add New Symbol" : "Edit Symbol Name";
    const dialog = await screen.findByRole("dialog", { name: title });
    const input = within(dialog).getByPlaceholderText("Symbol Name");
    await userEvent.clear(input);
    await userEvent.type(input, "Fire");
    if (mode === "add") await userEvent.upload(within(dialog).getByLabelText("Symbol image"), png());
    // Both clicks land before the first one's store has finished.
    const writes: string[] = [];
    setTransport({
      invoke: (cmd, args) => {
        const query = (args as { query?: string } | undefined)?.query ?? "";
        if (cmd === "plugin:sql|execute" && /Files/.test(query)) writes.push(query);
        return h.transport.invoke(cmd, args);
      },
      // A file's bytes are written on the road that carries them raw.
      invokeBytes: (cmd, args, body, headers) => {
        const query = headers?.args
          ? ((JSON.parse(decodeURIComponent(headers.args)) as { query?: string }).query ?? "")
          : "";
        if (cmd === "plugin:sql|execute_bytes" && /Files/.test(query)) writes.push(query);
        return h.transport.invokeBytes(cmd, args, body, headers);
      },
    });
    try {
      const save = within(dialog).getByRole("button", { name: button });
      fireEvent.click(save);
      fireEvent.click(save);
      await waitFor(() => expect(screen.queryByRole("dialog", { name: title })).toBeNull());
      await stored(project);
    } finally {
      setTransport(h.transport);
    }
    expect(writes).toHaveLength(1);
    const symbols = (await ListFiles(project)).map((f) => f.fileName);
    expect(symbols).toEqual(mode === "add" ? ["Water", "Fire"] : ["Fire"]);
    expect(screen.getAllByRole("button", { name: "Fire" })).toHaveLength(1);
  });

  it("renames as typed and deletes with one click", async () => {
    const { project } = await openSymbols();
    await SaveFile(project, "symbol-a", "Fire", PNG);
    await SaveFile(project, "symbol-b", "Water", PNG);
    await SaveFile(project, "plain-file", "art.png", PNG);
    // Any change of the state reads the library again.
    await userEvent.type(screen.getByRole("textbox", { name: "Card text" }), "!");
    await screen.findByRole("button", { name: "Water" });
    expect(screen.queryByRole("button", { name: "art.png" })).toBeNull();
    await set("1", "cached", cache);

    const rename = async (from: string, to: string) => {
      await userEvent.hover(screen.getByRole("button", { name: from }));
      await userEvent.click(screen.getByRole("button", { name: "Rename symbol" }));
      const dialog = await screen.findByRole("dialog", { name: "Edit Symbol Name" });
      const input = within(dialog).getByPlaceholderText("Symbol Name") as HTMLInputElement;
      expect(input.value).toBe(from);
      await userEvent.clear(input);
      await userEvent.type(input, to);
      await userEvent.click(within(dialog).getByRole("button", { name: "Save Changes" }));
      return dialog;
    };
    const taken = await rename("Fire", "water");
    expect(within(taken).getByText("Symbol name must be unique.")).toBeTruthy();
    await userEvent.click(within(taken).getByRole("button", { name: "Close" }));
    await rename("Fire", " FIRE ");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Edit Symbol Name" })).toBeNull());
    expect((await ListFiles(project)).find((f) => f.fileId === "symbol-a")?.fileName).toBe(" FIRE ");
    expect(Buffer.from(Uint8Array.from((await LoadFile(project, "symbol-a"))!))).toEqual(PNG);
    await waitFor(async () => expect(await get("1", cache)).toBeUndefined());

    await userEvent.hover(screen.getByRole("button", { name: "Water" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete symbol" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Water" })).toBeNull());
    expect((await ListFiles(project)).map((f) => f.fileId)).toEqual(["symbol-a", "plain-file"]);
  });
});
