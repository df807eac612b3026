import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Project, ProjectData } from "../storage/types";

const storage = vi.hoisted(() => ({
  SaveProjectData: vi.fn<(data: ProjectData) => Promise<void>>(),
  LoadProjectData: vi.fn<(project: Project) => Promise<ProjectData>>(),
  LoadProject: vi.fn<(name: string) => Promise<Project>>(),
  GetProjectSetting: vi.fn<(project: Project, key: string) => Promise<string | undefined>>(),
  SaveProjectSetting: vi.fn<(project: Project, key: string, value: string) => Promise<void>>(),
  // A backup starts by taking its turn in the project's queue; nothing more
  // is needed to see that one started.
  runInProjectQueue: vi.fn<(name: string, task: () => Promise<unknown>) => Promise<unknown>>(),
  // What the page frame's rename dialog reaches for.
  ListProjects: vi.fn(async () => []),
  projectNameProblem: vi.fn(() => undefined),
}));
vi.mock("../storage", () => storage);

import { Nav } from "./Nav";
import { useProjectState } from "./projectState";
import { RETRY_MS } from "./saveKeeper";
import { UserContext, useUserContext } from "./UserContext";
import { cancelScheduledBackup } from "../cloud/backup";
import { AppRoutes } from "../routes";

const project: Project = { name: "p", db: "sqlite:/x/p.db" };
const data = (name: string): ProjectData => ({ project, projectName: name, categories: [], layouts: [], cards: [] });

beforeEach(() => {
  localStorage.clear();
  for (const fn of Object.values(storage)) fn.mockReset();
  storage.SaveProjectData.mockResolvedValue(undefined);
  storage.runInProjectQueue.mockResolvedValue(undefined);
  storage.GetProjectSetting.mockResolvedValue("existing-id");
});
afterEach(() => {
  cleanup();
  cancelScheduledBackup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("setData", () => {
  it("ignores a value without an open project", async () => {
    const { result } = renderHook(() => useProjectState());
    const before = result.current.appData;
    await act(() => result.current.setData({ categories: [], layouts: [], cards: [] }));
    expect(result.current.appData).toBe(before);
    expect(storage.SaveProjectData).not.toHaveBeenCalled();
  });

  it("rejects with the save's error, keeps the new state and schedules no backup", async () => {
    vi.useFakeTimers();
    localStorage.setItem("account-token", JSON.stringify("tok"));
    storage.SaveProjectData.mockRejectedValue(new Error("disk full"));
    const { result } = renderHook(() => useProjectState());
    await act(() => expect(result.current.setData(data("a"))).rejects.toThrow("disk full"));
    expect(result.current.appData.projectName).toBe("a");
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(storage.runInProjectQueue).not.toHaveBeenCalled();
  });

  it("passes the current state to a function argument", async () => {
    const { result } = renderHook(() => useProjectState());
    await act(() => result.current.setData(data("a")));
    await act(() => result.current.setData((d) => ({ ...d, projectName: d.projectName + "b" })));
    expect(storage.SaveProjectData).toHaveBeenLastCalledWith(expect.objectContaining({ projectName: "ab" }));
  });

  it.each([
    { token: JSON.stringify("tok"), backups: 1 },
    { token: undefined, backups: 0 },
    { token: JSON.stringify(""), backups: 0 },
    // What is not a text reads as signed out here as in every view.
    { token: "5", backups: 0 },
    { token: JSON.stringify({ token: "tok" }), backups: 0 },
    { token: "not json", backups: 0 },
  ])(
    "with the stored token $token three quick changes give three saves and $backups backup(s) 1000 ms after the last",
    async ({ token, backups }) => {
      vi.useFakeTimers();
      vi.spyOn(console, "error").mockImplementation(() => {});
      if (token !== undefined) localStorage.setItem("account-token", token);
      const { result } = renderHook(() => useProjectState());
      for (const name of ["a", "b", "c"]) {
        await act(() => result.current.setData(data(name)));
        await act(() => vi.advanceTimersByTimeAsync(300));
      }
      expect(storage.SaveProjectData).toHaveBeenCalledTimes(3);
      await act(() => vi.advanceTimersByTimeAsync(699));
      expect(storage.runInProjectQueue).not.toHaveBeenCalled();
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(storage.runInProjectQueue).toHaveBeenCalledTimes(backups);
      if (backups) expect(storage.runInProjectQueue).toHaveBeenCalledWith(project.name, expect.any(Function));
    },
  );
});

describe("loadProjectIntoState", () => {
  it("commits only the latest of two loads, whichever finishes last", async () => {
    let resolveSlow!: (d: ProjectData) => void;
    const slowPromise = new Promise<ProjectData>((r) => (resolveSlow = r));
    const first: Project = { name: "first", db: "sqlite:/x/first.db" };
    const second: Project = { name: "second", db: "sqlite:/x/second.db" };
    storage.LoadProjectData.mockImplementation((p) =>
      p.name === "first" ? slowPromise : Promise.resolve({ ...data("second"), project: second }),
    );
    const { result } = renderHook(() => useProjectState());
    let firstDone!: Promise<void>;
    act(() => {
      firstDone = result.current.loadProjectIntoState(first);
    });
    await act(() => result.current.loadProjectIntoState(second));
    resolveSlow({ ...data("first"), project: first });
    await act(() => firstDone);
    expect(result.current.appData.projectName).toBe("second");
    expect(localStorage.getItem("last-loaded-project")).toBe(JSON.stringify("second"));
  });

  it.each([
    { stored: "existing-id", writes: 0 },
    { stored: undefined, writes: 1 },
    { stored: "", writes: 1 },
  ])("project-id $stored is written $writes time(s)", async ({ stored, writes }) => {
    storage.GetProjectSetting.mockResolvedValue(stored);
    storage.LoadProjectData.mockResolvedValue(data("p"));
    const { result } = renderHook(() => useProjectState());
    await act(() => result.current.loadProjectIntoState(project));
    expect(storage.SaveProjectSetting).toHaveBeenCalledTimes(writes);
    if (writes) {
      const id = storage.SaveProjectSetting.mock.calls[0]![2];
      expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    }
  });

  it("reopens the remembered project at start and starts empty when it is gone", async () => {
    localStorage.setItem("last-loaded-project", JSON.stringify("gone"));
    storage.LoadProject.mockRejectedValue(new Error("Project gone couldn't be found"));
    const { result } = renderHook(() => useProjectState());
    await act(async () => {});
    expect(storage.LoadProject).toHaveBeenCalledWith("gone");
    expect(result.current.appData.project).toBeUndefined();
    expect(localStorage.getItem("last-loaded-project")).toBe(JSON.stringify("gone"));
  });
});

describe("routes", () => {
  const View = ({ label }: { label: string }) => <p>{label}</p>;
  const views = {
    "/mainpage": () => <View label="start" />,
    "/categoryviewer": () => <View label="categories" />,
  };
  it.each([
    ["/", "start"],
    ["/example", "start"],
    ["/Mainpage", "start"],
    ["/CATEGORYVIEWER", "categories"],
    ["/categoryviewer/", "categories"],
    ["/nowhere", null],
    ["/layout", null],
  ])("%s shows %s", (path, label) => {
    const { container } = render(
      <MemoryRouter initialEntries={[path]}>
        <AppRoutes views={views} />
      </MemoryRouter>,
    );
    if (label) expect(screen.getByText(label)).toBeTruthy();
    else expect(container.textContent).toBe("");
  });
});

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
  vi.useFakeTimers();
  storage.LoadProjectData.mockResolvedValue({ project, projectName: "n", categories: [], layouts: [], cards: [] });
  localStorage.setItem("last-loaded-project", JSON.stringify("p"));
  storage.LoadProject.mockResolvedValue(project);
  render(<App />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(screen.getByRole("button", { name: "type into n" })).toBeTruthy();
}

const typeKey = () => act(async () => fireEvent.click(screen.getByRole("button", { name: /^type into/ })));
const stored = () => storage.SaveProjectData.mock.calls.at(-1)?.[0].projectName;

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
