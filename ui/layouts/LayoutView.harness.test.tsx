// @vitest-environment jsdom
// The layout editor page, its element editor and value table, over the real
// host services through the harness; the native dialogs are answered by script.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { useProjectState } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { UserContext, type UserContextValue } from "../frame/UserContext";
import type { Harness } from "../native/testing/harness";
import { useHarness } from "../native/testing/useHarness";
import { CardRenderProvider } from "../render/CardDisplay";
import { ABORTED } from "../render/renderer";
import {
  CreateProject,
  DeleteProject,
  ListFiles,
  LoadProject,
  LoadProjectData,
  SaveProjectData,
  runInProjectQueue,
} from "../storage";
import type { Card, Category, Layout, LayoutElement, Project } from "../storage/types";
import { LayoutView } from "./LayoutView";

let h: Harness;
let state: UserContextValue;
let project: Project;
let projectCount = 0;

// A 1 by 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

const base = { angle: 0, locked: false, inherited: false, overwritten: false };
const pos = (y: number) => ({ x: 10, y, width: 100, height: 40 });

function fixture(): { category: Category; layout: Layout; card: Card } {
  const elements: LayoutElement[] = [
    {
      ...base,
      id: "text-1",
      type: "text",
      pos: pos(0),
      static: true,
      staticValue: "Fill out this field",
      font: "Roboto",
      fontColor: "#000000ff",
      fontSize: "16",
      justification: "center",
    },
    { ...base, id: "image-1", type: "image", pos: pos(50), static: true, staticValue: { id: "", fileName: "" } },
    { ...base, id: "image-2", type: "image", pos: pos(100), static: false, fieldName: "kind" },
    { ...base, id: "color-1", type: "color", pos: pos(150), static: false, fieldName: "kind" },
  ];
  const layout: Layout = {
    id: "front",
    width: 750,
    height: 1050,
    margin: 5,
    cornerRoundness: 5,
    bgColor: "#ffffffff",
    elements,
  };
  const category: Category = {
    id: "cat",
    name: "Cat",
    abstract: false,
    layoutFrontsideId: "front",
    fields: [
      { fieldName: "name", type: "text" },
      { fieldName: "count", type: "number" },
      { fieldName: "kind", type: "choice" },
      { fieldName: "pic", type: "image" },
      { fieldName: "tint", type: "color" },
    ],
    choices: { kind: { A: {}, B: {} } },
  };
  const card: Card = { id: "card-1", categoryId: "cat", name: "First", properties: [] };
  return { category, layout, card };
}

function App() {
  const value = useProjectState();
  state = value;
  // jsdom has no canvas: the preview's render is a stand-in, which the page never shows anyway.
  const renderer = { project: value.appData.project, generateCard: async () => [...ABORTED] as [string, string] };
  return (
    <UserContext.Provider value={value}>
      <CardRenderProvider value={renderer}>
        <MemoryRouter initialEntries={["/layout"]}>
          <LayoutView />
        </MemoryRouter>
      </CardRenderProvider>
    </UserContext.Provider>
  );
}

async function openEditor(withCard = true) {
  project = await CreateProject(`Layouts ${++projectCount}`);
  const { category, layout, card } = fixture();
  await SaveProjectData({ project, categories: [category], layouts: [layout], cards: withCard ? [card] : [] });
  render(<App />);
  await act(() => state.loadProjectIntoState(project));
  await screen.findByRole("button", { name: 'Text - "Fill out this"' });
}

const shownLayout = (id = "front") => state.appData.layouts.find((layout) => layout.id === id)!;
const element = (id: string, layout = "front") => shownLayout(layout).elements.find((entry) => entry.id === id);
const listed = () => within(document.querySelector('[data-slot="element-list"]') as HTMLElement).getAllByRole("button");
const editor = () => within(document.querySelector('[data-slot="element-editor"]') as HTMLElement);
const stored = async () => LoadProjectData(await LoadProject(project.name));

// Waits until every save asked for so far has run.
const drained = () => runInProjectQueue(project.name, async () => {});

async function pick(menuButton: string, entry: string) {
  // A menu button is named by its row and the value it shows.
  await userEvent.click(screen.getByRole("button", { name: new RegExp(`^${menuButton}(:|$)`) }));
  await userEvent.click(await screen.findByRole("menuitem", { name: entry }));
}

function writeFile(name: string, bytes: Uint8Array | string): string {
  const dir = join(h.home, "pictures");
  mkdirSync(dir, { recursive: true });
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

const running = useHarness();
beforeAll(async () => {
  h = running.harness;
  // jsdom draws nothing; without a context the preview gives up quietly.
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
  // Menus ask for these; jsdom has none.
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});
beforeEach(() => {
  localStorage.clear();
  // The stand-in preview has no canvas to draw on; its complaints are expected.
  vi.spyOn(console, "error").mockImplementation(() => {});
  // jsdom decodes no images: anything with an image's leading bytes passes.
  vi.stubGlobal("createImageBitmap", async () => ({ close() {} }));
});
afterEach(async () => {
  cleanup();
  cancelScheduledBackup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  if (project) {
    await drained();
    await DeleteProject(await LoadProject(project.name));
  }
});

describe("page", () => {
  it("without categories shows the headings and inert settings only", async () => {
    project = await CreateProject(`Layouts ${++projectCount}`);
    render(<App />);
    await act(() => state.loadProjectIntoState(project));
    expect(screen.getByText("Elements")).toBeTruthy();
    expect(screen.getByText("Layout Settings")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Create" })).toBeNull();
    expect(screen.queryByText("Selected Element")).toBeNull();
    await userEvent.type(screen.getByLabelText("Height"), "5");
    expect(state.appData.layouts).toEqual([]);
  });

  it("labels the list by field or the start of the text, and toggles the selection", async () => {
    await openEditor();
    expect(listed().map((button) => button.textContent)).toEqual([
      'Text - "Fill out this"',
      "Image",
      "Image - kind",
      "Color - kind",
    ]);
    await userEvent.click(listed()[1]!);
    expect(screen.getByRole("button", { name: "Delete This Element" })).toBeTruthy();
    await userEvent.click(listed()[1]!);
    expect(screen.queryByRole("button", { name: "Delete This Element" })).toBeNull();
  });

  it.each([
    ["Text Element", 'Text - "NewTextElement"', "text"],
    ["Image Element", "Image", "image"],
    ["Color Block Element", "Color", "color"],
  ])("creates a %s at the top, selected and saved", async (kind, label, type) => {
    await openEditor();
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(screen.getByText("Chose which Element to create.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: kind }));
    await waitFor(() => expect(listed()[0]!.textContent).toBe(label));
    expect(shownLayout().elements).toHaveLength(5);
    expect(shownLayout().elements[0]).toMatchObject({ type, pos: { x: 25, y: 50, width: 150, height: 50 } });
    // Selected: the editor shows it.
    expect(screen.getByRole("button", { name: "Delete This Element" })).toBeTruthy();
    expect((screen.getByLabelText("X") as HTMLInputElement).value).toBe("25");
    await drained();
    expect((await stored()).layouts[0]!.elements[0]).toMatchObject({ type });
  });

  it("stores layout settings as numbers, 0 for an empty input, and a picked background without alpha", async () => {
    await openEditor();
    const height = screen.getByLabelText("Height");
    await userEvent.clear(height);
    expect(shownLayout().height).toBe(0);
    await userEvent.type(height, "1200");
    expect(shownLayout().height).toBe(1200);
    const colour = screen.getByLabelText("Background Color") as HTMLInputElement;
    expect(colour.value).toBe("#ffffff");
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(colour, "#00ff00");
      colour.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(shownLayout().bgColor).toBe("#00ff00");
    await drained();
    expect((await stored()).layouts[0]).toMatchObject({ height: 1200, bgColor: "#00ff00" });
  });
});

describe("element editor", () => {
  it("deletes only on the second click, and any change in between puts the label back", async () => {
    await openEditor();
    await userEvent.click(listed()[0]!);
    await userEvent.click(screen.getByRole("button", { name: "Delete This Element" }));
    expect(screen.getByRole("button", { name: "Click again to delete" })).toBeTruthy();
    expect(element("text-1")).toBeDefined();
    // A move in between is a change: the first click no longer counts.
    await userEvent.click(screen.getByRole("button", { name: "Down" }));
    await userEvent.click(await screen.findByRole("button", { name: "Delete This Element" }));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await waitFor(() => expect(element("text-1")).toBeUndefined());
    expect(screen.queryByText("Delete This Element")).toBeNull();
    expect(listed()).toHaveLength(3);
    await drained();
    expect((await stored()).layouts[0]!.elements.map((entry) => entry.id)).toEqual(["image-1", "image-2", "color-1"]);
  });

  it("moves up and down with the selection, and does nothing beyond the ends", async () => {
    await openEditor();
    await userEvent.click(listed()[0]!);
    await userEvent.click(screen.getByRole("button", { name: "Up" }));
    expect(shownLayout().elements[0]!.id).toBe("text-1");
    await userEvent.click(screen.getByRole("button", { name: "Down" }));
    await waitFor(() => expect(shownLayout().elements[1]!.id).toBe("text-1"));
    expect(listed()[1]!.getAttribute("class")).toContain("bg-secondary");
  });

  it("normalises rotation, stores sizes as typed and keeps each element's lock", async () => {
    await openEditor();
    await userEvent.click(listed()[1]!);
    const rotation = screen.getByLabelText("Rotation");
    await userEvent.clear(rotation);
    await userEvent.type(rotation, "-90");
    expect(element("image-1")!.angle).toBe(270);
    // Once stored, the input shows the angle brought into range.
    expect((rotation as HTMLInputElement).value).toBe("270");
    await userEvent.clear(editor().getByLabelText("Width"));
    expect(element("image-1")!.pos.width).toBe(0);
    await userEvent.click(screen.getByRole("button", { name: "Unlocked" }));
    await waitFor(() => expect(element("image-1")!.locked).toBe(true));
    await userEvent.click(listed()[0]!);
    expect(await screen.findByRole("button", { name: "Unlocked" })).toBeTruthy();
    await userEvent.click(listed()[1]!);
    expect(await screen.findByRole("button", { name: "Locked" })).toBeTruthy();
    expect(element("text-1")!.locked).toBe(false);
    expect(element("image-1")!.locked).toBe(true);
  });

  it("edits the font: size and colour as typed, a marked colour, and justification in lower case", async () => {
    await openEditor();
    await userEvent.click(listed()[0]!);
    const colour = screen.getByLabelText("Font Color");
    await userEvent.clear(colour);
    await userEvent.type(colour, "#ff0000");
    expect(element("text-1")).toMatchObject({ fontColor: "#ff0000" });
    expect(colour.getAttribute("data-marked")).toBe("true");
    await userEvent.type(colour, "ff");
    expect(colour.getAttribute("data-marked")).toBe("false");
    await userEvent.clear(screen.getByLabelText("Font Size"));
    expect(element("text-1")).toMatchObject({ fontSize: "" });
    await pick("Justification", "Bottom-Right");
    await waitFor(() => expect(element("text-1")).toMatchObject({ justification: "bottom-right" }));
    expect(screen.getByRole("button", { name: /^Justification:/ }).textContent).toBe("bottom-right");
    await pick("Font", "Lobster");
    await waitFor(() => expect(element("text-1")).toMatchObject({ font: "Lobster" }));
  });
});

describe("value table", () => {
  it("switches a text to field based and back, offering only fields a text can show", async () => {
    await openEditor();
    await userEvent.click(listed()[0]!);
    await pick("Static", "Field Based");
    expect(await screen.findByRole("button", { name: "Choose Field" })).toBeTruthy();
    expect(element("text-1")).toMatchObject({ static: false, fieldName: "Choose Field" });
    await userEvent.click(screen.getByRole("button", { name: "Choose Field" }));
    const offered = (await screen.findAllByRole("menuitem")).map((item) => item.textContent);
    expect(offered).toEqual(["name", "count", "kind"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "kind" }));
    // Bound to a choice field: one text row per option.
    expect(await screen.findByLabelText("A")).toBeTruthy();
    expect(screen.getByLabelText("B")).toBeTruthy();
    await pick("Field Based", "Static");
    await waitFor(() => expect(element("text-1")).toMatchObject({ static: true, staticValue: "" }));
    expect(screen.queryByLabelText("A")).toBeNull();
  });

  it("writes a per-option colour into the category, saved for that option only", async () => {
    await openEditor();
    await userEvent.click(listed()[3]!);
    const a = (await screen.findByLabelText("A")) as HTMLInputElement;
    expect(a.value).toBe("#000000");
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(a, "#00ff00");
      a.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(state.appData.categories[0]!.choices).toEqual({ kind: { A: { "color-1": "#00ff00" }, B: {} } });
    await drained();
    expect((await stored()).categories[0]!.choices).toEqual({ kind: { A: { "color-1": "#00ff00" }, B: {} } });
  });

  it("stores a picked image for an option as JSON text of its name and id", async () => {
    await openEditor();
    await userEvent.click(listed()[2]!);
    const path = writeFile("a-picture-with-a-rather-long-name-of-fifty-chars.png", PNG);
    await h.dialog([path]);
    const buttons = await screen.findAllByRole("button", { name: "Select File" });
    expect(buttons).toHaveLength(2);
    await userEvent.click(buttons[0]!);
    await waitFor(() => expect(state.appData.categories[0]!.choices!.kind!.A!["image-2"]).toBeDefined());
    const value = JSON.parse(state.appData.categories[0]!.choices!.kind!.A!["image-2"]!) as {
      fileName: string;
      id: string;
    };
    expect(Object.keys(value)).toEqual(["fileName", "id"]);
    expect(value.fileName).toBe("a-picture-with-a-rather-long-name-of-fifty-chars.png");
    // The button shows the first 40 characters of the name.
    expect(await screen.findByRole("button", { name: "a-picture-with-a-rather-long-name-of-fif" })).toBeTruthy();
    await drained();
    expect(await ListFiles(project)).toEqual([{ fileId: value.id, fileName: value.fileName }]);
    expect((await stored()).categories[0]!.choices!.kind!.A).toEqual({ "image-2": JSON.stringify(value) });
  });

  it("refuses a file that is not an image with a message, storing nothing", async () => {
    await openEditor();
    await userEvent.click(listed()[1]!);
    const before = (await h.messages()).length;
    await h.dialog([writeFile("notes.png", "just some text")]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    await waitFor(async () => expect((await h.messages()).length).toBe(before + 1));
    expect((await h.messages())[before]!.message).toContain("notes.png");
    expect(await ListFiles(project)).toEqual([]);
    expect(element("image-1")).toMatchObject({ staticValue: { id: "", fileName: "" } });
  });

  it("a cancelled dialog changes nothing", async () => {
    await openEditor();
    await userEvent.click(listed()[1]!);
    await h.dialog([null]);
    const before = state.appData;
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(state.appData).toBe(before);
    expect(await ListFiles(project)).toEqual([]);
  });

  it("puts a picked file on the element it was picked for, though another is selected when the store finishes", async () => {
    await openEditor();
    await userEvent.click(listed()[1]!);
    // Hold the project's queue, so the file's store waits behind it.
    let release!: () => void;
    const held = runInProjectQueue(project.name, () => new Promise<void>((resolve) => (release = resolve)));
    await h.dialog([writeFile("face.png", PNG)]);
    await userEvent.click(screen.getByRole("button", { name: "Select File" }));
    // Meanwhile the user selects the text element and moves its neighbour to the top.
    await userEvent.click(listed()[0]!);
    await userEvent.click(screen.getByRole("button", { name: "Down" }));
    await waitFor(() =>
      expect(shownLayout().elements.map((entry) => entry.id)).toEqual(["image-1", "text-1", "image-2", "color-1"]),
    );
    release();
    await held;
    await waitFor(() => expect(element("image-1")).toMatchObject({ staticValue: { fileName: "face.png" } }));
    expect(element("text-1")).toMatchObject({ type: "text", staticValue: "Fill out this field" });
    // The move made while the dialog was open is kept.
    expect(shownLayout().elements.map((entry) => entry.id)).toEqual(["image-1", "text-1", "image-2", "color-1"]);
    await drained();
    const saved = (await stored()).layouts[0]!.elements;
    expect(saved.map((entry) => entry.id)).toEqual(["image-1", "text-1", "image-2", "color-1"]);
    expect(saved[0]).toMatchObject({ static: true, staticValue: { fileName: "face.png" } });
  });
});

describe("back side", () => {
  it("makes a missing back layout on demand and keeps it shown while its elements are edited", async () => {
    await openEditor();
    // A click of its own, not awaited: the label lasts only until the new back settles.
    fireEvent.click(screen.getByRole("button", { name: "Show Backside" }));
    expect(screen.getByRole("button", { name: "Creating backside..." })).toHaveProperty("disabled", true);
    await screen.findByRole("button", { name: "Show Frontside" });
    const category = state.appData.categories[0]!;
    const back = shownLayout(category.layoutBacksideId);
    expect(back).toEqual({
      id: category.layoutBacksideId,
      elements: [],
      height: 1050,
      width: 750,
      margin: 5,
      cornerRoundness: 5,
      bgColor: "#ffffffff",
    });
    expect(back.id).not.toBe("front");
    expect(screen.queryByRole("button", { name: 'Text - "Fill out this"' })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    await userEvent.click(screen.getByRole("button", { name: "Color Block Element" }));
    await waitFor(() => expect(shownLayout(back.id).elements).toHaveLength(1));
    expect(listed().map((button) => button.textContent)).toEqual(["Color"]);
    expect(element("text-1")).toBeDefined();
    expect(shownLayout().elements).toHaveLength(4);
    await drained();
    const saved = await stored();
    expect(saved.categories[0]!.layoutBacksideId).toBe(back.id);
    expect(saved.layouts.find((layout) => layout.id === back.id)!.elements).toHaveLength(1);
    // And back to the front.
    await userEvent.click(screen.getByRole("button", { name: "Show Frontside" }));
    expect(await screen.findByRole("button", { name: 'Text - "Fill out this"' })).toBeTruthy();
  });

  it("does nothing without a card", async () => {
    await openEditor(false);
    await userEvent.click(screen.getByRole("button", { name: "Show Backside" }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    expect(state.appData.layouts).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Show Backside" })).toBeTruthy();
    expect(screen.queryByText("Card:")).toBeNull();
  });
});
