// @vitest-environment jsdom
// The settings page over the real host services through the harness; the
// native dialogs are answered by script, and the page's requests to them are
// watched on their way to the host.
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_LAYOUT_SETTINGS, LAYOUT_DEFAULTS_KEY, LayoutDefaultsProvider } from "../frame/layoutDefaults";
import { defaultTransport, setTransport } from "../native/invoke";
import { startHarness, type Harness } from "../native/testing/harness";
import {
  CreateProject,
  DeleteProject,
  ListProjects,
  LoadProject,
  LoadProjectData,
  ProjectExists,
  SaveProjectData,
} from "../storage";
import { ImportProject } from "../storage/archive";
import type { Category } from "../storage/types";
import { LAST_PROJECT_KEY, useProjectState } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { AppRoutes } from "../routes";
import { Settings } from "./Settings";
import { readStored } from "../prefs/storedValue";
import { THEME_STORAGE_KEY, ThemeProvider } from "../frame/ThemeProvider";
import { UserContext, type UserContextValue } from "../frame/UserContext";

let h: Harness;
let state: UserContextValue;
const dialogCalls: { cmd: string; args: Record<string, unknown> }[] = [];

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function App() {
  const value = useProjectState();
  state = value;
  return (
    <LayoutDefaultsProvider>
      <UserContext.Provider value={value}>
        <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
          <MemoryRouter initialEntries={["/settings"]}>
            <AppRoutes views={{ "/settings": Settings, "/mainpage": () => <p>start page</p> }} />
            <Where />
          </MemoryRouter>
        </ThemeProvider>
      </UserContext.Provider>
    </LayoutDefaultsProvider>
  );
}

const where = () => screen.getByTestId("where").textContent;
const category: Category = {
  id: "c1",
  name: "Heroes",
  abstract: false,
  fields: [{ fieldName: "name", type: "text" }],
  choices: {},
};

async function openProject(name: string) {
  const project = await CreateProject(name);
  await SaveProjectData({ project, projectName: name, categories: [category], layouts: [], cards: [] });
  render(<App />);
  await act(() => state.loadProjectIntoState(project));
  return project;
}

beforeAll(async () => {
  h = await startHarness();
  setTransport({
    invoke: (cmd, args) => {
      if (cmd.startsWith("plugin:dialog|")) dialogCalls.push({ cmd, args: (args ?? {}) as Record<string, unknown> });
      return h.transport.invoke(cmd, args);
    },
    invokeBytes: (cmd, args, body, headers) => h.transport.invokeBytes(cmd, args, body, headers),
  });
  // The select list's primitive asks for these; jsdom has none.
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});
afterAll(async () => {
  setTransport(defaultTransport());
  await h?.stop();
});
let prefersDark = false;
beforeEach(() => {
  localStorage.clear();
  dialogCalls.length = 0;
  prefersDark = false;
  window.matchMedia = ((query: string) => ({
    matches: query === "(prefers-color-scheme: dark)" && prefersDark,
    media: query,
    addEventListener: () => {},
    removeEventListener: () => {},
  })) as unknown as typeof window.matchMedia;
});
afterEach(() => {
  cleanup();
  cancelScheduledBackup();
  vi.restoreAllMocks();
});

const exportDir = () => {
  const dir = join(h.home, "exports");
  mkdirSync(dir, { recursive: true });
  return dir;
};

describe("export", { timeout: 20_000 }, () => {
  it("writes the project's archive at the picked path, named after the project", async () => {
    await openProject("v1.2 deck");
    const path = join(exportDir(), "picked.ombrelvistan");
    await h.dialog([path]);
    await userEvent.click(screen.getByRole("button", { name: "Export Project" }));
    await waitFor(() => expect(existsSync(path)).toBe(true));
    expect(dialogCalls).toEqual([
      { cmd: "plugin:dialog|save", args: { options: { defaultPath: "v1.2 deck.ombrelvistan" } } },
    ]);
    // The file is a whole project: imported under another name it holds the records.
    await waitFor(async () => {
      await ImportProject("reimported", new Uint8Array(readFileSync(path)));
    });
    const copy = await LoadProject("reimported");
    expect((await LoadProjectData(copy)).categories).toEqual([category]);
    await DeleteProject(copy);
    await DeleteProject(state.appData.project!);
  });

  it("writes nothing when the dialog is cancelled", async () => {
    await openProject("cancelled");
    await h.dialog([null]);
    const errors = vi.spyOn(console, "error");
    await userEvent.click(screen.getByRole("button", { name: "Export Project" }));
    await waitFor(() => expect(dialogCalls).toHaveLength(1));
    await act(() => new Promise((settle) => setTimeout(settle, 100)));
    expect(errors).not.toHaveBeenCalled();
    expect(await h.messages()).toEqual([]);
    expect(where()).toBe("/settings");
    await DeleteProject(state.appData.project!);
  });

  it("does nothing without an open project", async () => {
    render(<App />);
    await userEvent.click(screen.getByRole("button", { name: "Export Project" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete Project" }));
    await act(() => new Promise((settle) => setTimeout(settle, 50)));
    expect(dialogCalls).toEqual([]);
  });
});

describe("delete", { timeout: 20_000 }, () => {
  it("asks first and keeps the project when the answer is no", async () => {
    await openProject("kept");
    await h.dialog([false]);
    await userEvent.click(screen.getByRole("button", { name: "Delete Project" }));
    await waitFor(() => expect(dialogCalls).toHaveLength(1));
    expect(dialogCalls[0]).toEqual({
      cmd: "plugin:dialog|confirm",
      args: { message: "This action cannot be reverted. Are you sure?", title: "Delete kept", kind: "warning" },
    });
    await act(() => new Promise((settle) => setTimeout(settle, 100)));
    expect(where()).toBe("/settings");
    expect(await ProjectExists("kept")).toBe(true);
    expect(state.appData.projectName).toBe("kept");
    await DeleteProject(state.appData.project!);
  });

  it("deletes the project's folder on yes and shows the start page", async () => {
    await CreateProject("bystander");
    await openProject("doomed");
    await h.dialog([true]);
    await userEvent.click(screen.getByRole("button", { name: "Delete Project" }));
    await waitFor(() => expect(where()).toBe("/mainpage"));
    expect(existsSync(join(h.dataDir, "user-projects", "doomed"))).toBe(false);
    expect(await ListProjects()).toEqual(["bystander"]);
    // Nothing is left to reopen or to save into.
    expect(state.appData.project).toBeUndefined();
    expect(readStored(LAST_PROJECT_KEY, "")).toBe("");
    await DeleteProject(await LoadProject("bystander"));
  });
});

describe("layout defaults", { timeout: 20_000 }, () => {
  const stored = () => readStored(LAYOUT_DEFAULTS_KEY, DEFAULT_LAYOUT_SETTINGS);
  const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

  it("edits a working copy that is stored only on save", async () => {
    render(<App />);
    expect(field("Height (px)").value).toBe("1050");
    expect(field("Background Color").value).toBe("#ffffff");
    expect(field("Background Color text").value).toBe("#ffffffff");

    await userEvent.clear(field("Height (px)"));
    await userEvent.type(field("Height (px)"), "12.9");
    // As typed while the field has the focus; the integer taken once it is left.
    expect(field("Height (px)").value).toBe("12.9");
    fireEvent.change(field("Width (px)"), { target: { value: "-40" } });
    await userEvent.clear(field("Margin (px)"));
    expect(field("Margin (px)").value).toBe("");
    fireEvent.change(field("Background Color"), { target: { value: "#12ab34" } });
    await userEvent.click(field("Corner Roundness (px)"));
    expect(field("Height (px)").value).toBe("12");
    expect(field("Margin (px)").value).toBe("0");
    expect(field("Background Color text").value).toBe("#12ab34ff");
    expect(stored()).toEqual(DEFAULT_LAYOUT_SETTINGS);

    await userEvent.click(screen.getByRole("button", { name: "Save Default Settings" }));
    expect(stored()).toEqual({ height: 12, width: -40, margin: 0, cornerRoundness: 5, bgColor: "#12ab34ff" });

    // Any text is taken as the colour, unchecked.
    await userEvent.clear(field("Background Color text"));
    await userEvent.type(field("Background Color text"), "not a colour");
    await userEvent.click(screen.getByRole("button", { name: "Save Default Settings" }));
    expect(stored()).toMatchObject({ bgColor: "not a colour" });

    // Shown again later, the page starts from what was stored.
    cleanup();
    render(<App />);
    expect(field("Height (px)").value).toBe("12");
  }, 30_000);

  it("a stored value that is no record reads as the defaults", () => {
    localStorage.setItem(LAYOUT_DEFAULTS_KEY, "42");
    render(<App />);
    expect(field("Width (px)").value).toBe("750");
  });
});

describe("theme", { timeout: 20_000 }, () => {
  const trigger = () => screen.getByRole("combobox");

  async function choose(label: string) {
    await userEvent.click(trigger());
    await userEvent.click(await screen.findByRole("option", { name: label }));
  }

  it("lists the themes in their groups", async () => {
    render(<App />);
    expect(trigger().textContent).toBe("Dark");
    await userEvent.click(trigger());
    const groups = screen.getAllByRole("group").map((group) => [
      group.firstElementChild?.textContent,
      within(group)
        .getAllByRole("option")
        .map((option) => option.textContent),
    ]);
    expect(groups).toEqual([
      ["Default", ["Light", "Dark", "System"]],
      ["Light Themes", ["Rose", "Blue", "Green", "Sunset", "Forest", "Candy", "Ocean"]],
      ["Dark Themes", ["Cyberpunk", "Midnight", "Dracula", "Nordic", "Hacker", "Galaxy", "Retro"]],
    ]);
  });

  it.each([
    ["Dracula", "dracula", false, "dracula"],
    ["Light", "light", true, "light"],
    ["System", "system", true, "dark"],
    ["System", "system", false, "light"],
  ])("choosing %s stores %s and colours the page", async (label, name, dark, shownClass) => {
    prefersDark = dark;
    render(<App />);
    await choose(label);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(name);
    expect(document.documentElement.classList.contains(shownClass)).toBe(true);
    expect(trigger().textContent).toBe(label);
  });
});
