import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Project, ProjectData } from "../storage/types";

const storage = vi.hoisted(() => ({
  SaveProjectData: vi.fn<(data: ProjectData) => Promise<void>>(),
  LoadProjectData: vi.fn<(project: Project) => Promise<ProjectData>>(),
  LoadProject: vi.fn<(name: string) => Promise<Project>>(),
  GetProjectSetting: vi.fn<(project: Project, key: string) => Promise<string | undefined>>(),
  SaveProjectSetting: vi.fn<(project: Project, key: string, value: string) => Promise<void>>(),
  ListProjects: vi.fn(async () => []),
  projectNameProblem: vi.fn(() => undefined),
}));
vi.mock("../storage", () => storage);

import { Nav } from "./Nav";
import { useProjectState } from "./projectState";
import { RETRY_MS } from "./saveKeeper";
import { UserContext, useUserContext } from "./UserContext";

const project: Project = { name: "p", db: "sqlite:/x/p.db" };
const full = "(code: 13) database or disk is full";
const readOnly = "(code: 8) attempt to write a readonly database";

// A page in the frame whose button adds one letter to the project's name, as a keystroke would.
function Typist() {
  const { appData, setData } = useUserContext();
  const type = () => setData((data) => ({ ...data, projectName: `${data.projectName}x` })).catch(() => {});
  return <button onClick={type}>type into {appData.projectName}</button>;
}

function App() {
  const state = useProjectState();
  return (
    <UserContext.Provider value={state}>
      <MemoryRouter>
        <Nav title="Page">
          <Typist />
        </Nav>
      </MemoryRouter>
    </UserContext.Provider>
  );
}

// What the close question of the host is answered with.
const askClose = () => (window as unknown as { __ovUnstoredChanges?: () => Promise<boolean> }).__ovUnstoredChanges!();

async function start() {
  storage.LoadProjectData.mockResolvedValue({ project, projectName: "n", categories: [], layouts: [], cards: [] });
  localStorage.setItem("last-loaded-project", JSON.stringify("p"));
  storage.LoadProject.mockResolvedValue(project);
  render(<App />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(screen.getByRole("button", { name: "type into n" })).toBeTruthy();
}

const typeKey = () => act(async () => fireEvent.click(screen.getByRole("button", { name: /^type into/ })));
const stored = () => storage.SaveProjectData.mock.calls.at(-1)?.[0].projectName;

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  for (const fn of Object.values(storage)) fn.mockReset();
  storage.GetProjectSetting.mockResolvedValue("existing-id");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the notice of a failed save", () => {
  it("stays while saves fail, keeps every change, and goes once a retry stores them", async () => {
    await start();
    let failWith: string | undefined = full;
    storage.SaveProjectData.mockImplementation(async () => {
      if (failWith) throw new Error(failWith);
    });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(await askClose()).toBe(false);

    await typeKey();
    const notice = screen.getByRole("alert");
    expect(notice.textContent).toContain("Your changes could not be saved: the disk is full.");
    expect(notice.textContent).toContain(full);
    expect(await askClose()).toBe(true);

    // The next change is saved with everything before it.
    await typeKey();
    await typeKey();
    expect(stored()).toBe("nxxx");
    expect(screen.getByRole("button", { name: "type into nxxx" })).toBeTruthy();

    // Tried again every few seconds with the latest state.
    failWith = readOnly;
    const calls = storage.SaveProjectData.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MS));
    expect(storage.SaveProjectData.mock.calls.length).toBe(calls + 1);
    expect(stored()).toBe("nxxx");
    expect(screen.getByRole("alert").textContent).toContain(
      "Your changes could not be saved: the project file cannot be written.",
    );

    // "Try again" saves at once; its success takes the notice away.
    failWith = undefined;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(storage.SaveProjectData.mock.calls.length).toBe(calls + 2);
    expect(stored()).toBe("nxxx");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(await askClose()).toBe(false);

    // Saves work again: nothing more is tried, and nothing else changes.
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MS * 3));
    expect(storage.SaveProjectData.mock.calls.length).toBe(calls + 2);
    await typeKey();
    expect(stored()).toBe("nxxxx");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("is not shown while saves work", async () => {
    await start();
    storage.SaveProjectData.mockResolvedValue(undefined);
    await typeKey();
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MS * 2));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(storage.SaveProjectData).toHaveBeenCalledTimes(1);
  });
});
