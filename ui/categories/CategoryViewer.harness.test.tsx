// @vitest-environment jsdom
// The category editor over the real host services through the harness: every
// change is checked in the page's state and, after the project's writes have
// drained, in what a fresh load of the stored project gives.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { useProjectState } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { UserContext, type UserContextValue } from "../frame/UserContext";
import { useHarness } from "../native/testing/useHarness";
import {
  CreateProject,
  LoadProjectData,
  SaveProjectData,
  runInProjectQueue,
  type Card,
  type Category,
  type Layout,
  type LayoutElement,
  type ProjectData,
} from "../storage";
import * as sql from "../native/sql";
import { nodeLabel } from "./categoryTree";
import { CategoryViewer } from "./CategoryViewer";
import { DEFAULT_LAYOUT_SETTINGS, LayoutDefaultsProvider } from "../frame/layoutDefaults";

// Each case opens a project and drives several dialogs through real storage.
vi.setConfig({ testTimeout: 30_000 });

let state: UserContextValue;

function App() {
  const value = useProjectState();
  state = value;
  return (
    <LayoutDefaultsProvider>
      <UserContext.Provider value={value}>
        <MemoryRouter initialEntries={["/categoryviewer"]}>
          <CategoryViewer />
        </MemoryRouter>
      </UserContext.Provider>
    </LayoutDefaultsProvider>
  );
}

useHarness();
beforeAll(async () => {
  // The tree's zoom reads the drawing's size, which jsdom does not model.
  for (const side of ["width", "height"]) {
    if (!(side in SVGSVGElement.prototype)) {
      Object.defineProperty(SVGSVGElement.prototype, side, { get: () => ({ baseVal: { value: 1000 } }) });
    }
  }
});
// The state would otherwise reopen the last project while a test opens its own.
beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  cancelScheduledBackup();
  vi.restoreAllMocks();
});

function element(id: string, fieldName?: string): LayoutElement {
  const base = {
    id,
    type: "text" as const,
    angle: 0,
    locked: false,
    inherited: false,
    overwritten: false,
    pos: { x: 1, y: 2, width: 30, height: 40 },
    font: "Roboto",
    fontColor: "#000000ff",
    fontSize: "20",
    justification: "center",
  };
  return fieldName === undefined
    ? { ...base, static: true, staticValue: "fixed" }
    : { ...base, static: false, fieldName };
}

function layout(id: string, elements: LayoutElement[]): Layout {
  return { id, width: 500, height: 700, margin: 3, cornerRoundness: 2, bgColor: "#123456ff", elements };
}

const base: Category = {
  id: "base",
  name: "Base",
  abstract: false,
  layoutFrontsideId: "base-front",
  layoutBacksideId: "base-back",
  fields: [
    { type: "text", fieldName: "title", description: "" },
    { type: "choice", fieldName: "suit", description: "" },
  ],
  choices: { title: {}, suit: { Hearts: { "e-suit": "red" }, Spades: {} } },
};

function card(id: string, categoryId: string, chosen = "Hearts"): Card {
  return {
    id,
    categoryId,
    name: id,
    description: "",
    properties: [
      { name: "title", type: "text", value: `title of ${id}` },
      { name: "suit", type: "choice", chosen },
    ],
  };
}

function fixture(): Omit<ProjectData, "project" | "projectName"> {
  return {
    categories: [structuredClone(base)],
    layouts: [
      layout("base-front", [element("e-title", "title"), element("e-suit", "suit"), element("e-fixed")]),
      layout("base-back", [element("e-back", "title")]),
    ],
    cards: [card("c1", "base"), card("c2", "base", "Spades"), card("c3", "base")],
  };
}

let projectCount = 0;
async function openProject(data = fixture()): Promise<string> {
  const name = `categories ${++projectCount}`;
  const project = await CreateProject(name);
  await SaveProjectData({ project, projectName: name, ...data });
  render(<App />);
  await act(() => state.loadProjectIntoState(project));
  return name;
}

/** The stored project once every write asked for so far has finished. */
async function stored(): Promise<ProjectData> {
  const project = state.appData.project!;
  await runInProjectQueue(project.name, async () => {});
  return LoadProjectData(project);
}

function comparable(data: ProjectData) {
  return { categories: data.categories, layouts: data.layouts, cards: data.cards };
}

async function expectStoredEqualsState() {
  await waitFor(async () => expect(comparable(await stored())).toEqual(comparable(state.appData)));
}

// The labels drawn in the tree, root first.
function treeLabels(): string[] {
  return screen.getAllByTestId("category-node").map((g) => g.querySelector("text")!.textContent!);
}

function node(name: string): Element {
  const { label } = nodeLabel(name);
  const found = screen.getAllByTestId("category-node").find((g) => g.querySelector("text")!.textContent === label);
  if (!found) throw new Error(`no tree node ${name}`);
  return found;
}

async function select(name: string) {
  fireEvent.click(node(name));
  await screen.findByLabelText("Category Name");
}

const byName = (name: string) => state.appData.categories.find((c) => c.name === name)!;
const layoutOf = (id: string | undefined) => state.appData.layouts.find((l) => l.id === id);

async function createCategory(name: string, child = false) {
  await userEvent.click(screen.getByRole("button", { name: child ? "Add Child" : "Create Category" }));
  const dialog = await screen.findByRole("dialog");
  const input = within(dialog).getByPlaceholderText("Category Name");
  await userEvent.clear(input);
  if (name !== "") await userEvent.type(input, name);
  await userEvent.click(within(dialog).getByRole("button", { name: child ? "Add Child" : "Add Category" }));
}

describe("category tree", () => {
  it("shows the root and the categories; a click selects, the root clears", async () => {
    await openProject();
    expect(screen.getByText("Select a category to view and edit its details.")).toBeTruthy();
    expect(node("Categories")).toBeTruthy();
    await select("Base");
    expect((screen.getByLabelText("Category Name") as HTMLInputElement).value).toBe("Base");
    fireEvent.click(node("Categories"));
    await screen.findByText("Select a category to view and edit its details.");
  });
});

describe("creating categories", () => {
  it.each(["Categories", "Base", ""])("refuses %j and keeps the dialog open", async (name) => {
    await openProject();
    await createCategory(name);
    expect(await screen.findByText("Invalid category name or ID, please try again!")).toBeTruthy();
    expect(state.appData.categories).toHaveLength(1);
    // Closing clears the message; the typed name stays.
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await userEvent.click(screen.getByRole("button", { name: "Create Category" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).queryByText("Invalid category name or ID, please try again!")).toBeNull();
    expect((within(dialog).getByPlaceholderText("Category Name") as HTMLInputElement).value).toBe(name);
  });

  it("creates a root category with placeholder layouts of the default size, selected", async () => {
    await openProject();
    await createCategory(" base");
    await waitFor(() => expect(state.appData.categories).toHaveLength(2));
    const created = byName(" base");
    expect(created).toEqual({
      name: " base",
      id: created.id,
      abstract: false,
      fields: [],
      layoutFrontsideId: created.layoutFrontsideId,
      layoutBacksideId: created.layoutBacksideId,
      choices: {},
    });
    const front = layoutOf(created.layoutFrontsideId)!;
    const back = layoutOf(created.layoutBacksideId)!;
    for (const [side, angle] of [
      [front, 20],
      [back, 0],
    ] as const) {
      const { elements, id: _id, ...size } = side;
      expect(size).toEqual(DEFAULT_LAYOUT_SETTINGS);
      expect(elements).toEqual([
        {
          id: expect.any(String),
          type: "text",
          angle,
          static: true,
          staticValue: "Fill out this empty layout!",
          inherited: false,
          overwritten: false,
          locked: false,
          pos: { x: 100, y: 400, width: 580, height: 300 },
          font: "Roboto",
          fontColor: "#ff0000ff",
          fontSize: "80",
          justification: "center",
        },
      ]);
    }
    expect(front.elements[0].id).not.toBe(back.elements[0].id);
    expect((screen.getByLabelText("Category Name") as HTMLInputElement).value).toBe(" base");
    await expectStoredEqualsState();
  });

  it("creates a child that starts from independent copies of its parent", async () => {
    await openProject();
    await select("Base");
    await createCategory("Kid", true);
    await waitFor(() => expect(state.appData.categories).toHaveLength(2));
    const parent = byName("Base");
    const kid = byName("Kid");
    expect(kid.parentCategoryId).toBe("base");
    expect(kid.fields).toEqual(parent.fields);
    expect(kid.choices).toEqual(parent.choices);
    expect(kid.layoutFrontsideId).not.toBe(parent.layoutFrontsideId);
    expect(kid.layoutBacksideId).not.toBe(parent.layoutBacksideId);
    const kidFront = layoutOf(kid.layoutFrontsideId)!;
    const parentFront = layoutOf(parent.layoutFrontsideId)!;
    expect({ ...kidFront, id: parentFront.id }).toEqual(parentFront);
    expect({ ...layoutOf(kid.layoutBacksideId)!, id: "base-back" }).toEqual(layoutOf("base-back"));
    expect(kidFront.elements.map((e) => e.id)).toEqual(["e-title", "e-suit", "e-fixed"]);
    expect(kidFront.elements[0]).not.toBe(parentFront.elements[0]);
    expect(kid.choices!.suit).not.toBe(parent.choices!.suit);
    expect(treeLabels()).toEqual(["Categories", "Base", "Kid"]);
    await expectStoredEqualsState();

    // An option deleted in the child stays in the parent.
    await userEvent.click(screen.getAllByRole("button", { name: "Add choice option" })[0]);
    const dialog = await screen.findByRole("dialog");
    await userEvent.click(within(dialog).getByRole("button", { name: "Delete choice Hearts" }));
    expect(Object.keys(byName("Kid").choices!.suit)).toEqual(["Spades"]);
    expect(Object.keys(byName("Base").choices!.suit)).toEqual(["Hearts", "Spades"]);
  });

  it("gives a child of a parent without a back layout an empty back of the default size", async () => {
    const data = fixture();
    data.layouts = data.layouts.filter((l) => l.id !== "base-back");
    await openProject(data);
    await select("Base");
    await createCategory("Kid", true);
    await waitFor(() => expect(state.appData.categories).toHaveLength(2));
    const kid = byName("Kid");
    expect(layoutOf(kid.layoutFrontsideId)!.elements).toHaveLength(3);
    const { id: _id, ...back } = layoutOf(kid.layoutBacksideId)!;
    expect(back).toEqual({ elements: [], ...DEFAULT_LAYOUT_SETTINGS });
    await expectStoredEqualsState();
  });
});

describe("renaming a category", () => {
  it("applies trimmed names and refuses taken, reserved and blank ones", async () => {
    const data = fixture();
    data.categories.push({ id: "other", name: "Other", abstract: false, fields: [], choices: {} });
    await openProject(data);
    await select("Base");
    const input = screen.getByLabelText("Category Name") as HTMLInputElement;
    for (const refused of ["Other", "Categories", "   ", "Base "]) {
      fireEvent.change(input, { target: { value: refused } });
      expect(screen.getByText("Category Name Invalid")).toBeTruthy();
      expect(input.value).toBe("Base");
      expect(byName("Base")).toBeTruthy();
    }
    fireEvent.blur(input);
    expect(screen.queryByText("Category Name Invalid")).toBeNull();
    await userEvent.type(input, "s");
    expect(byName("Bases").id).toBe("base");
    fireEvent.change(input, { target: { value: "  Pasted name  " } });
    await waitFor(() => expect(byName("Pasted name").id).toBe("base"));
    expect(input.value).toBe("Pasted name");
    expect(treeLabels()).toEqual(["Categories", "Pasted n...", "Other"]);
    expect(node("Pasted name").querySelector("title")!.textContent).toBe("Pasted name");
    await expectStoredEqualsState();
  });
});

describe("typing while saves run", () => {
  it("keeps every key of the category and field names, though the saves finish after later keys", async () => {
    const name = await openProject();
    await select("Base");
    // Hold the project's queue: every keystroke's save waits behind it.
    let release!: () => void;
    const held = runInProjectQueue(name, () => new Promise<void>((resolve) => (release = resolve)));
    const category = screen.getByLabelText("Category Name") as HTMLInputElement;
    await userEvent.type(category, " Deck");
    const field = screen.getAllByLabelText("Field Name")[0] as HTMLInputElement;
    await userEvent.type(field, " line");
    expect([category.value, field.value]).toEqual(["BaseDeck", "title line"]);
    release();
    await held;
    const saved = await stored();
    expect(saved.categories[0].name).toBe("BaseDeck");
    // A renamed field is stored as a new row, after the others.
    expect(saved.categories[0].fields.map((f) => f.fieldName)).toEqual(["suit", "title line"]);
    expect([category.value, field.value]).toEqual(["BaseDeck", "title line"]);
    expect(saved.cards.map((c) => c.properties.find((p) => p.type === "text")?.name)).toEqual([
      "title line",
      "title line",
      "title line",
    ]);
  });
});

describe("deleting a category", () => {
  function family(): Omit<ProjectData, "project" | "projectName"> {
    const data = fixture();
    const child: Category = {
      ...structuredClone(base),
      id: "mid",
      name: "Mid",
      parentCategoryId: "base",
      layoutFrontsideId: "mid-front",
      layoutBacksideId: "mid-back",
    };
    const grandchild: Category = {
      ...structuredClone(base),
      id: "low",
      name: "Low",
      parentCategoryId: "mid",
      layoutFrontsideId: "low-front",
      layoutBacksideId: undefined,
    };
    delete grandchild.layoutBacksideId;
    const sibling: Category = {
      ...structuredClone(base),
      id: "low2",
      name: "Low two",
      parentCategoryId: "mid",
      layoutFrontsideId: "low2-front",
      layoutBacksideId: "low2-back",
    };
    data.categories.push(child, grandchild, sibling);
    data.layouts.push(
      layout("mid-front", []),
      layout("mid-back", []),
      layout("low-front", [element("x", "title")]),
      layout("low2-front", []),
      layout("low2-back", []),
    );
    data.cards.push(card("m1", "mid"), card("m2", "mid"), card("l1", "low"));
    return data;
  }

  it("a category picked while the deleted one's rows are removed stays picked", async () => {
    const name = await openProject(family());
    await select("Low two");
    await userEvent.click(screen.getByRole("button", { name: "Delete Category" }));
    // Hold the project's queue, so the rows' deletes wait behind it.
    let release!: () => void;
    const held = runInProjectQueue(name, () => new Promise<void>((resolve) => (release = resolve)));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await select("Mid");
    release();
    await held;
    await waitFor(() => expect(state.appData.categories.map((c) => c.id)).toEqual(["base", "mid", "low"]));
    expect((screen.getByLabelText("Category Name") as HTMLInputElement).value).toBe("Mid");
  });

  it("needs two clicks, and a tree click in between starts over", async () => {
    await openProject(family());
    await select("Mid");
    await userEvent.click(screen.getByRole("button", { name: "Delete Category" }));
    expect(screen.getByRole("button", { name: "Click again to delete" })).toBeTruthy();
    fireEvent.click(node("Mid"));
    expect(screen.getByRole("button", { name: "Delete Category" })).toBeTruthy();
    expect(state.appData.categories).toHaveLength(4);
  });

  it("moves the children up, removes its layouts and cards, and the project reloads and saves cleanly", async () => {
    const name = await openProject(family());
    const errors = vi.spyOn(console, "error");
    await select("Mid");
    await userEvent.click(screen.getByRole("button", { name: "Delete Category" }));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await screen.findByText("Select a category to view and edit its details.");
    expect(state.appData.categories.map((c) => [c.id, c.parentCategoryId])).toEqual([
      ["base", undefined],
      ["low", "base"],
      ["low2", "base"],
    ]);
    expect(state.appData.layouts.map((l) => l.id)).not.toContain("mid-front");
    expect(state.appData.layouts.map((l) => l.id)).not.toContain("mid-back");
    expect(state.appData.cards.map((c) => c.id)).toEqual(["c1", "c2", "c3", "l1"]);
    expect(treeLabels()).toEqual(["Categories", "Base", "Low", "Low two"]);
    await expectStoredEqualsState();

    // A root with children: they become roots.
    await select("Base");
    await userEvent.click(screen.getByRole("button", { name: "Delete Category" }));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await screen.findByText("Select a category to view and edit its details.");
    expect(state.appData.categories.map((c) => [c.id, c.parentCategoryId])).toEqual([
      ["low", undefined],
      ["low2", undefined],
    ]);
    await expectStoredEqualsState();

    // Reopened at the next start, the project loads what was left and takes further saves.
    await runInProjectQueue(name, async () => {});
    cleanup();
    render(<App />);
    await waitFor(() => expect(state.appData.projectName).toBe(name));
    expect(state.appData.categories.map((c) => [c.id, c.parentCategoryId])).toEqual([
      ["low", undefined],
      ["low2", undefined],
    ]);
    expect(state.appData.cards.map((c) => c.id)).toEqual(["l1"]);
    await act(() =>
      state.setData((d) => ({ ...d, categories: d.categories.map((c) => ({ ...c, name: c.name + "!" })) })),
    );
    await expectStoredEqualsState();
    expect(errors).not.toHaveBeenCalled();
  });
});

describe("fields", () => {
  async function openFieldDialog() {
    await userEvent.click(screen.getByRole("button", { name: "Create Field" }));
    return screen.findByRole("dialog");
  }

  it.each([
    ["", "Invalid field name, try again."],
    ["Internal ID", "Invalid field name, try again."],
    ["Description", "Invalid field name, try again."],
    ["title", "Duplicate field name, choose a unique name."],
  ])("refuses %j: %s", async (name, message) => {
    await openProject();
    await select("Base");
    const dialog = await openFieldDialog();
    if (name) await userEvent.type(within(dialog).getByPlaceholderText("Field Name"), name);
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Field" }));
    expect(within(dialog).getByText(message)).toBeTruthy();
    expect(byName("Base").fields).toHaveLength(2);
    // Typing clears the message.
    await userEvent.type(within(dialog).getByPlaceholderText("Field Name"), "x");
    expect(within(dialog).queryByText(message)).toBeNull();
  });

  it.each([
    ["Text Field", { type: "text", value: "" }],
    ["Image Field", { type: "image", id: "", filename: "" }],
    ["Color Block Field", { type: "color", rgbaHex: "" }],
    ["Choice Field", { type: "choice", chosen: "-" }],
  ])("adds a %s at the end of every card of the category", async (button, value) => {
    const data = fixture();
    data.categories[0].choices!["constructor"] = { left: {} };
    data.categories.push({ id: "other", name: "Other", abstract: false, fields: [], choices: {} });
    data.cards.push({ id: "o1", categoryId: "other", name: "o", properties: [] });
    await openProject(data);
    await select("Base");
    const dialog = await openFieldDialog();
    await userEvent.click(within(dialog).getByRole("button", { name: button }));
    expect(within(dialog).getByRole("button", { name: button }).getAttribute("aria-pressed")).toBe("true");
    await userEvent.type(within(dialog).getByPlaceholderText("Field Name"), "constructor{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const category = byName("Base");
    expect(category.fields[2]).toEqual({ type: value.type, fieldName: "constructor", description: "" });
    expect(Object.hasOwn(category.choices!, "constructor")).toBe(true);
    expect(category.choices!["constructor"]).toEqual({});
    for (const c of state.appData.cards.filter((c) => c.categoryId === "base")) {
      expect(c.properties.map((p) => p.name)).toEqual(["title", "suit", "constructor"]);
      expect(c.properties[2]).toEqual({ name: "constructor", ...value });
    }
    expect(state.appData.cards.find((c) => c.id === "o1")!.properties).toEqual([]);
    // The new field is in no layout yet.
    expect(screen.getAllByTestId("not-in-layout")).toHaveLength(1);
    await expectStoredEqualsState();
    // Adding again at once reports the duplicate.
    const again = await openFieldDialog();
    expect((within(again).getByPlaceholderText("Field Name") as HTMLInputElement).value).toBe("constructor");
    await userEvent.click(within(again).getByRole("button", { name: "Add Field" }));
    expect(within(again).getByText("Duplicate field name, choose a unique name.")).toBeTruthy();
  });

  it("renames a choice field as typed; the cards and options follow, layouts stay bound to the old name", async () => {
    await openProject();
    await select("Base");
    const [, suitInput] = screen.getAllByLabelText("Field Name") as HTMLInputElement[];
    expect(screen.queryAllByTestId("not-in-layout")).toHaveLength(0);
    fireEvent.change(suitInput, { target: { value: "title" } });
    expect(screen.getByText("Duplicate field name, choose a unique name.")).toBeTruthy();
    expect(suitInput.value).toBe("suit");
    fireEvent.change(suitInput, { target: { value: "" } });
    expect(screen.getByText("Invalid field name, try again.")).toBeTruthy();
    fireEvent.change(suitInput, { target: { value: "__proto__" } });
    await waitFor(() => expect(byName("Base").fields[1].fieldName).toBe("__proto__"));
    expect(screen.queryByText("Invalid field name, try again.")).toBeNull();
    const category = byName("Base");
    expect(Object.keys(category.choices!)).toEqual(["title", "__proto__"]);
    expect(Object.hasOwn(category.choices!, "__proto__")).toBe(true);
    expect(category.choices!["__proto__"]).toEqual({ Hearts: { "e-suit": "red" }, Spades: {} });
    expect(state.appData.cards.map((c) => c.properties[1])).toEqual([
      { name: "__proto__", type: "choice", chosen: "Hearts" },
      { name: "__proto__", type: "choice", chosen: "Spades" },
      { name: "__proto__", type: "choice", chosen: "Hearts" },
    ]);
    expect(layoutOf("base-front")!.elements[1].fieldName).toBe("suit");
    expect(screen.getAllByTestId("not-in-layout")).toHaveLength(1);
    await expectStoredEqualsState();
    const reloaded = await stored();
    expect(Object.getPrototypeOf(reloaded.categories[0].choices)).toBe(Object.prototype);
  });

  it("renaming a text field leaves its entry under the old name", async () => {
    await openProject();
    await select("Base");
    const [titleInput] = screen.getAllByLabelText("Field Name");
    await userEvent.type(titleInput, "2");
    await waitFor(() => expect(byName("Base").fields[0].fieldName).toBe("title2"));
    expect(Object.keys(byName("Base").choices!)).toEqual(["title", "suit"]);
    expect(state.appData.cards[0].properties[0]).toEqual({ name: "title2", type: "text", value: "title of c1" });
  });

  it("deletes a field: elements of both sides turn static and empty, cards lose the value, options stay", async () => {
    await openProject();
    await select("Base");
    await userEvent.click(screen.getByRole("button", { name: "Delete field title" }));
    await waitFor(() => expect(byName("Base").fields.map((f) => f.fieldName)).toEqual(["suit"]));
    const front = layoutOf("base-front")!.elements;
    const back = layoutOf("base-back")!.elements;
    for (const e of [front[0], back[0]]) {
      expect(e).toMatchObject({ static: true, staticValue: "" });
      expect(e.fieldName).toBeUndefined();
    }
    expect(front[1]).toMatchObject({ static: false, fieldName: "suit" });
    expect(state.appData.cards.map((c) => c.properties.map((p) => p.name))).toEqual([["suit"], ["suit"], ["suit"]]);
    expect(Object.keys(byName("Base").choices!)).toEqual(["title", "suit"]);
    await expectStoredEqualsState();
  });
});

describe("choice options", () => {
  it("adds and deletes options in place and saves them directly", async () => {
    await openProject();
    await select("Base");
    const before = state.appData;
    await userEvent.click(screen.getByRole("button", { name: "Add choice option" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Modify Choice Options")).toBeTruthy();
    const input = within(dialog).getByPlaceholderText("Enter option name") as HTMLInputElement;
    expect(document.activeElement).toBe(input);
    const rows = () =>
      within(dialog)
        .getAllByRole("listitem")
        .map((li) => li.firstChild!.textContent);
    for (const ignored of ["-", "   ", "Hearts"]) {
      await userEvent.clear(input);
      await userEvent.type(input, `${ignored}{Enter}`);
      expect(input.value).toBe(ignored);
    }
    expect(rows()).toEqual(["Hearts", "Spades"]);
    for (const added of [" Hearts", "__proto__", "toString"]) {
      await userEvent.clear(input);
      await userEvent.type(input, added);
      await userEvent.click(within(dialog).getByRole("button", { name: "Add" }));
      expect(input.value).toBe("");
    }
    expect(rows()).toEqual(["Hearts", "Spades", " Hearts", "__proto__", "toString"]);
    // " Hearts" is named alike once blanks are folded; the first is "Hearts".
    await userEvent.click(within(dialog).getAllByRole("button", { name: "Delete choice Hearts" })[0]);
    expect(rows()).toEqual(["Spades", " Hearts", "__proto__", "toString"]);
    // No new state: the project's own objects carry the change.
    expect(state.appData).toBe(before);
    const suit = byName("Base").choices!.suit;
    expect(Object.keys(suit)).toEqual(["Spades", " Hearts", "__proto__", "toString"]);
    expect(Object.hasOwn(suit, "__proto__")).toBe(true);
    // Cards that chose the deleted option keep its name.
    expect(state.appData.cards[0].properties[1]).toEqual({ name: "suit", type: "choice", chosen: "Hearts" });
    const saved = await stored();
    expect(saved.categories[0].choices).toEqual(byName("Base").choices);
    await userEvent.click(within(dialog).getByRole("button", { name: "Exit" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    // A field added next is built from the category with its options.
    await userEvent.click(screen.getByRole("button", { name: "Create Field" }));
    const fieldDialog = await screen.findByRole("dialog");
    await userEvent.type(within(fieldDialog).getByPlaceholderText("Field Name"), "extra{Enter}");
    await waitFor(() => expect(byName("Base").fields).toHaveLength(3));
    expect(Object.keys(byName("Base").choices!.suit)).toEqual(["Spades", " Hearts", "__proto__", "toString"]);
    await expectStoredEqualsState();
  });

  it("deleting a field and creating it again gives an empty option table", async () => {
    await openProject();
    await select("Base");
    await userEvent.click(screen.getByRole("button", { name: "Delete field suit" }));
    await waitFor(() => expect(byName("Base").fields).toHaveLength(1));
    expect(byName("Base").choices!.suit).toEqual({ Hearts: { "e-suit": "red" }, Spades: {} });
    await userEvent.click(screen.getByRole("button", { name: "Create Field" }));
    const dialog = await screen.findByRole("dialog");
    await userEvent.click(within(dialog).getByRole("button", { name: "Choice Field" }));
    await userEvent.type(within(dialog).getByPlaceholderText("Field Name"), "suit{Enter}");
    await waitFor(() => expect(byName("Base").fields).toHaveLength(2));
    expect(byName("Base").choices!.suit).toEqual({});
    await userEvent.click(screen.getByRole("button", { name: "Add choice option" }));
    const options = await screen.findByRole("dialog");
    expect(within(options).queryAllByRole("listitem")).toHaveLength(0);
    await expectStoredEqualsState();
  });
});

describe("writes that fail", () => {
  // The project's connection goes away under the page, as a failing disk takes
  // it; loading it again is the disk coming back.
  async function connectionLost(): Promise<() => Promise<void>> {
    const db = state.appData.project!.db!;
    await runInProjectQueue(state.appData.project!.name, async () => {});
    await sql.close(db);
    return async () => void (await sql.load(db));
  }

  async function retried() {
    act(() => state.saves!.retry());
    await waitFor(() => expect(state.saves!.failure).toBeUndefined());
  }

  it("a failed direct save of the options is told and kept until a save stores it", async () => {
    await openProject();
    await select("Base");
    const back = await connectionLost();
    await userEvent.click(screen.getByRole("button", { name: "Add choice option" }));
    const dialog = await screen.findByRole("dialog");
    await userEvent.type(within(dialog).getByPlaceholderText("Enter option name"), "Clubs{Enter}");
    await waitFor(() =>
      expect(state.saves!.failure?.message).toBe("Your changes could not be saved: the project is no longer open."),
    );
    expect(state.saves!.failure?.detail).toContain("closed pool");
    expect(Object.keys(byName("Base").choices!.suit)).toEqual(["Hearts", "Spades", "Clubs"]);

    await back();
    await retried();
    expect(Object.keys((await stored()).categories[0].choices!.suit)).toEqual(["Hearts", "Spades", "Clubs"]);
  });

  it("a category deleted while writes fail is told, and the retried save removes its rows", async () => {
    await openProject();
    await select("Base");
    const back = await connectionLost();
    await userEvent.click(screen.getByRole("button", { name: "Delete Category" }));
    await userEvent.click(screen.getByRole("button", { name: "Click again to delete" }));
    await waitFor(() => expect(state.appData.categories).toHaveLength(0));
    expect(state.saves!.failure?.message).toBe("Your changes could not be saved: the project is no longer open.");

    await back();
    await retried();
    const saved = await stored();
    expect({ categories: saved.categories, layouts: saved.layouts, cards: saved.cards }).toEqual({
      categories: [],
      layouts: [],
      cards: [],
    });
  });
});
