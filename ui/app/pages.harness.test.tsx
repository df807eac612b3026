// @vitest-environment jsdom
// The start, new-project and open-project pages and the frame, over the real
// host services through the harness; the native dialogs are answered by script.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Harness } from "../native/testing/harness";
import { useHarness } from "../native/testing/useHarness";
import { ExportProject } from "../storage/archive";
import { CreateProject, DeleteProject, ListProjects, LoadProject, LoadProjectData } from "../storage";
import type { Category } from "../storage/types";
import { Mainpage } from "./Mainpage";
import { Nav } from "../frame/Nav";
import { NewProject } from "./NewProject";
import { OpenProject } from "./OpenProject";
import { useProjectState } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { AppRoutes } from "../routes";
import { renameProject } from "../frame/renameProject";
import { readStored } from "../prefs/storedValue";
import { UserContext, useUserContext, type UserContextValue } from "../frame/UserContext";

let h: Harness;
let state: UserContextValue;

function Probe() {
  state = useUserContext();
  return <Nav title="Probe">body of {state.appData.projectName ?? "nothing"}</Nav>;
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

function App({ path }: { path: string }) {
  const value = useProjectState();
  state = value;
  return (
    <UserContext.Provider value={value}>
      <MemoryRouter initialEntries={[path]}>
        <AppRoutes
          views={{
            "/mainpage": Mainpage,
            "/newproject": NewProject,
            "/OpenProject": OpenProject,
            "/categoryviewer": Probe,
          }}
        />
        <Where />
      </MemoryRouter>
    </UserContext.Provider>
  );
}

const where = () => screen.getByTestId("where").textContent;

// The message boxes shown since the last call.
let seenMessages = 0;
async function newMessages(): Promise<string[]> {
  const all = await h.messages();
  const fresh = all.slice(seenMessages).map((shown) => shown.message);
  seenMessages = all.length;
  return fresh;
}

const running = useHarness();
beforeAll(async () => {
  h = running.harness;
});
beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  cancelScheduledBackup();
  vi.restoreAllMocks();
});

describe("open-project page", () => {
  it("says so when there are no projects", async () => {
    render(<App path="/OpenProject" />);
    expect(await screen.findByText("No Projects")).toBeTruthy();
    expect(screen.getByText("Projects")).toBeTruthy();
    await userEvent.click(screen.getByRole("link", { name: "Back" }));
    expect(where()).toBe("/mainpage");
  });

  it("lists capitals first and opens the project clicked", async () => {
    for (const name of ["a", "B", "zeta", "Alpha"]) await CreateProject(name);
    render(<App path="/OpenProject" />);
    await screen.findByRole("button", { name: "zeta" });
    const names = screen.getAllByRole("button").map((button) => button.textContent);
    expect(names.filter((name) => ["a", "B", "zeta", "Alpha"].includes(name!))).toEqual(["Alpha", "B", "a", "zeta"]);
    await userEvent.click(screen.getByRole("button", { name: "B" }));
    await waitFor(() => expect(where()).toBe("/CategoryViewer"));
    await waitFor(() => expect(state.appData.projectName).toBe("B"));
    expect(readStored("last-loaded-project", "")).toBe("B");
    for (const name of ["a", "B", "zeta", "Alpha"]) await DeleteProject(await LoadProject(name));
  });
});

describe("start page", () => {
  it("disables Cloud Backups while signed out and leads there once signed in", async () => {
    render(<App path="/mainpage" />);
    const disabled = screen.getByRole("button", { name: "Cloud Backups" });
    expect((disabled as HTMLButtonElement).disabled).toBe(true);
    cleanup();
    // A stored value that is not a text is no session.
    localStorage.setItem("account-token", "5");
    render(<App path="/mainpage" />);
    expect((screen.getByRole("button", { name: "Cloud Backups" }) as HTMLButtonElement).disabled).toBe(true);
    cleanup();
    localStorage.setItem("account-token", JSON.stringify("token"));
    render(<App path="/mainpage" />);
    expect(screen.getByRole("link", { name: "Cloud Backups" }).getAttribute("href")).toBe("/CloudBackups");
    expect(screen.getByRole("link", { name: "New Project" }).getAttribute("href")).toBe("/Newproject");
  });

  it("imports a picked project file under a free name and shows the list", async () => {
    const project = await CreateProject("Deck");
    const dir = join(h.home, "exports");
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, "Deck.ombrelvistan"), await ExportProject(project));
    for (const expected of ["Deck (1)", "Deck (2)"]) {
      render(<App path="/mainpage" />);
      await h.dialog([join(dir, "Deck.ombrelvistan")]);
      await userEvent.click(screen.getByRole("button", { name: "Import File" }));
      await waitFor(() => expect(where()).toBe("/OpenProject"));
      expect(await screen.findByRole("button", { name: expected })).toBeTruthy();
      cleanup();
    }
    // Cancelling the dialog imports nothing and stays.
    render(<App path="/mainpage" />);
    await h.dialog([null]);
    await userEvent.click(screen.getByRole("button", { name: "Import File" }));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(where()).toBe("/mainpage");
    for (const name of ["Deck", "Deck (1)", "Deck (2)"]) await DeleteProject(await LoadProject(name));
  });
});

describe("new-project page", () => {
  beforeAll(async () => {
    await CreateProject("Taken");
    await CreateProject("abc");
  });

  it.each([
    ["abc", "Project name must be longer then 3 characters"],
    ["Taken", "Project name is taken"],
    ["a/bc", "Project name contains a slash or a backslash"],
    ["taken", undefined],
  ])("%s: %s", async (name, message) => {
    render(<App path="/newproject" />);
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    await userEvent.type(screen.getByPlaceholderText("project_name"), name);
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    if (message) {
      expect(await screen.findByText(message)).toBeTruthy();
      expect(where()).toBe("/newproject");
      expect(document.activeElement).toBe(screen.getByPlaceholderText("project_name"));
    } else {
      await waitFor(() => expect(where()).toBe("/CategoryViewer"));
      await waitFor(() => expect(state.appData.projectName).toBe(name));
      await DeleteProject(state.appData.project!);
    }
  });

  it("creates a project holding exactly the starter records and opens it", async () => {
    render(<App path="/newproject" />);
    await userEvent.type(screen.getByPlaceholderText("project_name"), "Fresh project");
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    await waitFor(() => expect(state.appData.projectName).toBe("Fresh project"));
    const stored = await LoadProjectData(await LoadProject("Fresh project"));
    const category: Category = {
      id: "main-category",
      name: "Main Category",
      abstract: false,
      layoutFrontsideId: "main-layout",
      fields: [{ fieldName: "name", type: "text" }],
      choices: {},
    };
    expect(stored.categories).toEqual([category]);
    expect(stored.cards).toEqual([]);
    expect(stored.layouts).toEqual([
      {
        id: "main-layout",
        width: 750,
        height: 1050,
        margin: 5,
        cornerRoundness: 5,
        bgColor: "#ffffff",
        elements: [
          {
            id: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
            type: "text",
            angle: 0,
            static: false,
            fieldName: "name",
            inherited: false,
            overwritten: false,
            locked: false,
            pos: { x: 50, y: 20, width: 580, height: 50 },
            font: "Roboto",
            fontColor: "#000000ff",
            fontSize: "60",
            justification: "center",
          },
        ],
      },
    ]);
    expect(state.appData.categories).toEqual(stored.categories);
    await DeleteProject(state.appData.project!);
  });

  it("does not open a project whose creation failed, shows the failure and keeps Create disabled meanwhile", async () => {
    render(<App path="/newproject" />);
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    // Made after the page read the list, so only the creation finds it.
    await CreateProject("late");
    await newMessages();
    await userEvent.type(screen.getByPlaceholderText("project_name"), "late");
    const create = screen.getByRole("button", { name: "Create" });
    fireEvent.click(create);
    await waitFor(() => expect((create as HTMLButtonElement).disabled).toBe(true));
    await waitFor(() => expect(where()).toBe("/CategoryViewer"));
    await waitFor(async () => expect(await newMessages()).toEqual(["Error: Project late already exists"]));
    expect(state.appData.project).toBeUndefined();
    await DeleteProject(await LoadProject("late"));
  });
});

describe("frame", () => {
  async function openInFrame(name: string) {
    const project = await CreateProject(name);
    render(<App path="/categoryviewer" />);
    await act(() => state.loadProjectIntoState(project));
    return project;
  }

  it("toggles the sidebar with Ctrl+B and Meta+B, but not when the key was already taken", async () => {
    await openInFrame("keys");
    const sidebar = () => document.querySelector('[data-slot="sidebar"]')!.getAttribute("data-state");
    expect(sidebar()).toBe("expanded");
    const ctrlB = new KeyboardEvent("keydown", { key: "b", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(ctrlB));
    expect(sidebar()).toBe("collapsed");
    expect(ctrlB.defaultPrevented).toBe(true);
    act(() => void fireEvent.keyDown(window, { key: "b", metaKey: true }));
    expect(sidebar()).toBe("expanded");

    // A text editor's bold claims the key first.
    const editor = document.createElement("textarea");
    document.body.append(editor);
    editor.addEventListener("keydown", (event) => event.preventDefault());
    act(() => void fireEvent.keyDown(editor, { key: "b", ctrlKey: true }));
    expect(sidebar()).toBe("expanded");
    editor.remove();
    await userEvent.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    expect(sidebar()).toBe("collapsed");
    await DeleteProject(state.appData.project!);
  });

  it("shows the project's name and the entries", async () => {
    await openInFrame("entries");
    expect(await screen.findByRole("button", { name: "entries" })).toBeTruthy();
    const links = within(document.querySelector('[data-slot="sidebar"]') as HTMLElement).getAllByRole("link");
    expect(links.map((link) => [link.textContent, link.getAttribute("href")])).toEqual([
      ["Create Card", "/CardViewer"],
      ["Categories", "/CategoryViewer"],
      ["Layout Editor", "/layout"],
      ["Print", "/printpage"],
      ["Settings", "/settings"],
      ["Help", "/help"],
      ["Card Table", "/cardtable"],
      ["Main Menu", "/"],
    ]);
    await DeleteProject(state.appData.project!);
  });

  async function saveName(typed: string | undefined) {
    await userEvent.click(screen.getByRole("button", { name: state.appData.projectName }));
    const input = await screen.findByLabelText("Project Name");
    if (typed !== undefined) {
      await userEvent.clear(input);
      if (typed) await userEvent.type(input, typed);
    }
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
  }

  it.each([
    ["nothing typed", undefined, undefined],
    ["the same name", "stay", undefined],
    ["an emptied field", "", undefined],
    ["blanks", "   ", "Project name cannot be empty."],
    ["a taken name", "other", "Project name is taken"],
  ])("saving %s closes the dialog and changes nothing", async (_what, typed, alert) => {
    const other = (await ListProjects()).includes("other") ? await LoadProject("other") : await CreateProject("other");
    await openInFrame("stay");
    const before = (await ListProjects()).sort();
    await newMessages();
    await saveName(typed);
    await waitFor(() => expect(screen.queryByText("Edit Project")).toBeNull());
    expect(await newMessages()).toEqual(alert ? [alert] : []);
    expect(state.appData.projectName).toBe("stay");
    expect((await ListProjects()).sort()).toEqual(before);
    await DeleteProject(state.appData.project!);
    void other;
  });

  it("renames with every change made just before, and the old name is gone", async () => {
    await openInFrame("before");
    const extra: Category = { id: "late-category", name: "Late", abstract: false, fields: [], choices: {} };
    await userEvent.click(screen.getByRole("button", { name: "before" }));
    await userEvent.type(await screen.findByLabelText("Project Name"), "{Control>}a{/Control}after");
    // Not awaited, and Save pressed at once: the rename must still see the change.
    void state.setData((data) => ({ ...data, categories: [...data.categories, extra] }));
    fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await waitFor(() => expect(screen.queryByText("Edit Project")).toBeNull());
    expect(screen.getByRole("button", { name: "after" })).toBeTruthy();
    expect(state.appData.projectName).toBe("after");
    expect(readStored("last-loaded-project", "")).toBe("after");
    const names = await ListProjects();
    expect(names).toContain("after");
    expect(names).not.toContain("before");
    const stored = await LoadProjectData(await LoadProject("after"));
    expect(stored.categories).toEqual([extra]);
    await DeleteProject(state.appData.project!);
  });

  it("copies changes whose saves are still running when the rename starts", async () => {
    await openInFrame("busy");
    const cards = Array.from({ length: 500 }, (_, i) => ({
      id: `card-${i}`,
      categoryId: "none",
      name: `Card ${i}`,
      properties: [],
    }));
    const category: Category = { id: "none", name: "Cards", abstract: false, fields: [], choices: {} };
    void state.setData((data) => ({ ...data, categories: [category] }));
    void state.setData((data) => ({ ...data, cards }));
    await act(() => renameProject(state.appData.project!, "busy renamed", state.loadProjectIntoState));
    const stored = await LoadProjectData(await LoadProject("busy renamed"));
    expect(stored.cards.map((card) => card.id)).toEqual(cards.map((card) => card.id));
    expect(await ListProjects()).not.toContain("busy");
    await DeleteProject(state.appData.project!);
  });
});
