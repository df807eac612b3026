// Cloud backup over the real host services (through the harness) and the
// real sync service behind a recording relay; native confirmations answered
// by script.
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { unzipSync } from "fflate";
import { describe, expect, it, vi } from "vitest";

import {
  CreateProject,
  GetProjectSetting,
  ListProjects,
  LoadProject,
  LoadProjectData,
  SaveProjectSetting,
} from "../storage";
import { ExportProject, ImportProject } from "../storage/archive";
import type { Project } from "../storage/types";
import { backupProject, CLOUD_BACKUP_ID } from "../cloud/backup";
import { CloudBackups } from "./CloudBackups";
import { CloudSyncSettings } from "./CloudSyncSettings";
import { signIn, TestApp, useCloudTestbed, where } from "./testing/testbed";
import { emptyZip } from "../cloud/testing/relay";

const bed = useCloudTestbed();

/** A project with backup on: its backup file is on the service, owned by a new account. */
async function backedUp(name: string) {
  const token = await bed.sync.account("owner-" + name);
  const project = await CreateProject(name);
  const id = await bed.sync.upload(token, name + ".zip", emptyZip);
  await SaveProjectSetting(project, CLOUD_BACKUP_ID, id);
  return { project, token, id };
}

/** A setting of the project inside an archive, read by importing it once. */
async function settingInArchive(bytes: Uint8Array, setting: string): Promise<string | undefined> {
  const name = "inspect " + Math.random().toString(36).slice(2);
  await ImportProject(name, bytes);
  return GetProjectSetting(await LoadProject(name), setting);
}

const puts = () => bed.sync.seen("PUT", "/api/files/");

describe("backupProject", () => {
  it("uploads nothing for a project without a backup id", async () => {
    const project = await CreateProject("Plain");
    await backupProject(project, await bed.sync.account("x"));
    expect(bed.sync.requests).toEqual([]);
  });

  it("replaces the backup file with the project's archive and nothing else", async () => {
    const { project, token, id } = await backedUp("Deck");
    await backupProject(project, token);
    const [put] = puts();
    expect(put!.path).toBe("/api/files/" + id);
    expect(put!.headers.authorization).toBe("Bearer " + token);
    expect(Object.keys(put!.form!)).toEqual(["file"]);
    expect(put!.form!.file![0]!.type).toBe("application/zip");
    const archive = put!.form!.file![0]!.bytes!;
    expect(Object.keys(unzipSync(archive))).toContain("Deck/Deck.db");
    expect(await settingInArchive(archive, CLOUD_BACKUP_ID)).toBe(id);
    expect(await bed.sync.download(token, id)).toEqual(archive);
  });

  it("fails with the service's refusal and leaves the setting", async () => {
    const { project, id } = await backedUp("Refused");
    await expect(backupProject(project, "wrong-token")).rejects.toThrow("Unauthorized");
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBe(id);
  });

  it("runs one upload per project at a time, and one more after it for changes made meanwhile", async () => {
    const { project, token } = await backedUp("Busy");
    const release = bed.sync.hold("PUT", /^\/api\/files\//);
    const first = backupProject(project, token);
    await waitFor(() => expect(puts()).toHaveLength(1));
    await SaveProjectSetting(project, "marker", "changed during the upload");
    const second = backupProject(project, token);
    const third = backupProject(project, token);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(puts()).toHaveLength(1);
    release();
    await Promise.all([first, second, third]);
    expect(puts()).toHaveLength(2);
    expect(await settingInArchive(puts()[1]!.form!.file![0]!.bytes!, "marker")).toBe("changed during the upload");
    // Nothing is left waiting: the next call uploads at once.
    await backupProject(project, token);
    expect(puts()).toHaveLength(3);
  });
});

describe("automatic backup", () => {
  async function openProject(project: Project) {
    render(<TestApp path="/x" views={{}} />);
    await act(() => bed.state().loadProjectIntoState(project));
    return LoadProjectData(project);
  }

  it("backs up once, 1000 ms after the last of five saves 200 ms apart", async () => {
    const { project, token } = await backedUp("Edited");
    signIn(token);
    const data = await openProject(project);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    for (let save = 0; save < 5; save++) {
      await act(() => bed.state().setData({ ...data, cards: [] }));
      if (save < 4) await act(() => vi.advanceTimersByTimeAsync(200));
    }
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(puts()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    // The page's own waitFor runs on the faked clock.
    await vi.waitFor(() => expect(puts()).toHaveLength(1));
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(puts()).toHaveLength(1);
  });

  it("uploads nothing while signed out, even with a backup id", async () => {
    const { project } = await backedUp("Offline");
    const data = await openProject(project);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    await act(() => bed.state().setData({ ...data }));
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(bed.sync.requests).toEqual([]);
  });
});

describe("backup settings", () => {
  async function settingsFor(project: Project) {
    render(<TestApp path="/settings" views={{ "/settings": CloudSyncSettings }} />);
    await act(async () => bed.state().loadProjectIntoState(await LoadProject(project.name)));
    await userEvent.click(screen.getByRole("button", { name: "Set Up or Modify Cloud Backup Settings" }));
    return within(screen.getByRole("dialog"));
  }

  it("enables backup: one upload named after the project, the id stored, then one replace of that id", async () => {
    const token = await bed.sync.account("gil");
    signIn(token);
    const project = await CreateProject("Tarot");
    const dialog = await settingsFor(project);
    expect(dialog.getByText("Backup Settings")).toBeTruthy();
    expect(await dialog.findByText("Cloud backup is disabled.")).toBeTruthy();
    await userEvent.click(dialog.getByRole("button", { name: "Enable Cloud Backup" }));
    expect(await dialog.findByText("Cloud backup is enabled.")).toBeTruthy();

    const [upload] = bed.sync.seen("POST", "/api/files/upload");
    expect(upload!.form!.file_name).toEqual([{ value: "Tarot.zip" }]);
    const uploadId = (await bed.sync.backups(token))[0]!.uuid;
    expect(upload!.answer!.json).toEqual({ uploadId });
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBe(uploadId);
    await waitFor(() =>
      expect(puts().map((put) => `${put.path} ${put.answer?.status}`)).toEqual([`/api/files/${uploadId} 204`]),
    );
    expect(await settingInArchive((await bed.sync.download(token, uploadId))!, CLOUD_BACKUP_ID)).toBe(uploadId);
    expect(dialog.getByRole("button", { name: "Disable and Delete Cloud Backup" })).toBeTruthy();
  });

  it.each([
    { name: "a refused token", token: "nobody", answer: undefined, text: "ApiError: Unauthorized" },
    {
      name: "an empty uploadId",
      token: "",
      answer: { status: 200, headers: { "Content-Type": "application/json" }, body: '{"uploadId":""}' },
      text: "Error: Malformed server response: no uploadId",
    },
    {
      name: "an uploadId that is a number",
      token: "",
      answer: { status: 200, headers: { "Content-Type": "application/json" }, body: '{"uploadId":7}' },
      text: "Error: Malformed server response: no uploadId",
    },
  ])("shows $name as a failure and stores nothing", async ({ token, answer, text }) => {
    signIn(token || (await bed.sync.account("hal")));
    if (answer) bed.sync.answerOnce("POST", "/api/files/upload", answer);
    const project = await CreateProject("Fails");
    const dialog = await settingsFor(project);
    await userEvent.click(await dialog.findByRole("button", { name: "Enable Cloud Backup" }));
    expect(await dialog.findByText(text)).toBeTruthy();
    expect(dialog.getByText("Cloud backup is disabled.")).toBeTruthy();
    expect(dialog.getByRole("button", { name: "Enable Cloud Backup" })).toHaveProperty("disabled", false);
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBeUndefined();
    expect(puts()).toEqual([]);
  });

  it("disables backup: the setting goes and the file is deleted on the service", async () => {
    const { project, token, id } = await backedUp("Gone");
    signIn(token);
    const dialog = await settingsFor(project);
    await userEvent.click(await dialog.findByRole("button", { name: "Disable and Delete Cloud Backup" }));
    expect(await dialog.findByText("Cloud backup is disabled.")).toBeTruthy();
    expect(bed.sync.seen("DELETE").map((seen) => seen.path)).toEqual(["/api/files/" + id]);
    expect(await bed.sync.backups(token)).toEqual([]);
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBeUndefined();
  });

  it("disables backup whose file is already gone, telling only the console", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const { project, token, id } = await backedUp("Vanished");
    await bed.sync.remove(token, id);
    signIn(token);
    const dialog = await settingsFor(project);
    await userEvent.click(await dialog.findByRole("button", { name: "Disable and Delete Cloud Backup" }));
    expect(await dialog.findByText("Cloud backup is disabled.")).toBeTruthy();
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBeUndefined();
    expect(logged.mock.calls.some((call) => String(call[1]).includes("Not Found"))).toBe(true);
  });
});

describe("cloud backup list", () => {
  async function stored(token: string, filename: string, project: Project) {
    return bed.sync.upload(token, filename, await ExportProject(project));
  }

  function listPage() {
    render(<TestApp path="/CloudBackups" views={{ "/CloudBackups": CloudBackups, "/OpenProject": () => null }} />);
  }

  it("goes to the start page while signed out", async () => {
    listPage();
    await waitFor(() => expect(where()).toBe("/mainpage"));
  });

  it("shows No Cloud Backups when the listing fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    signIn("refused");
    listPage();
    await waitFor(() => expect(bed.sync.seen("GET", "/api/files")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(screen.getByText("No Cloud Backups")).toBeTruthy();
  });

  it("names entries less one .zip, in the service's order, with refresh for local names", async () => {
    const token = await bed.sync.account("ivy");
    const source = await CreateProject("Local");
    for (const filename of ["Deck.zip.zip", "mid.zip.cards", "Local.zip", "NoEnding"]) {
      await stored(token, filename, source);
    }
    signIn(token);
    listPage();
    await screen.findByText("Deck.zip");
    const rows = screen
      .getAllByRole("listitem")
      .map((row) => [within(row).getByRole("button").getAttribute("aria-label"), row.textContent]);
    expect(rows).toEqual([
      ["Download Deck.zip", "Deck.zip"],
      ["Download mid.zip.cards", "mid.zip.cards"],
      ["Refresh Local", "Local"],
      ["Download NoEnding", "NoEnding"],
    ]);
  });

  it("downloads a backup under a free name and shows the open-project page", async () => {
    const token = await bed.sync.account("jay");
    const original = await CreateProject("Tarot");
    await SaveProjectSetting(original, "colour", "blue");
    await stored(token, "Tarot.zip", original);
    const { DeleteProject } = await import("../storage");
    await DeleteProject(original);
    signIn(token);
    listPage();
    const download = await screen.findByRole("button", { name: "Download Tarot" });
    // A project of that name made after the page was shown.
    await CreateProject("Tarot");
    await userEvent.click(download);
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    expect((await ListProjects()).sort()).toEqual(["Tarot", "Tarot (1)"]);
    expect(await GetProjectSetting(await LoadProject("Tarot (1)"), "colour")).toBe("blue");
    const [get] = bed.sync.seen("GET", "/api/files/");
    expect(get!.headers.authorization).toBe("Bearer " + token);
  });

  async function refreshable() {
    const token = await bed.sync.account("kim");
    const local = await CreateProject("Runes");
    await SaveProjectSetting(local, "version", "local");
    const backup = await CreateProject("Runes backup source");
    await SaveProjectSetting(backup, "version", "cloud");
    const bytes = await ExportProject(backup);
    const { DeleteProject } = await import("../storage");
    await DeleteProject(backup);
    // Each test lists this account's backups afresh: one Runes backup only.
    for (const old of await bed.sync.backups(token)) await bed.sync.remove(token, old.uuid);
    const id = await bed.sync.upload(token, "Runes.zip", bytes);
    signIn(token);
    return { id };
  }

  it("asks before refreshing, and keeps the local project when the answer is no", async () => {
    const { id } = await refreshable();
    listPage();
    await bed.harness.dialog([false]);
    await userEvent.click(await screen.findByRole("button", { name: "Refresh Runes" }));
    await waitFor(() => expect(bed.sync.seen("GET", "/api/files/" + id)).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(where()).toBe("/CloudBackups");
    expect(await ListProjects()).toEqual(["Runes"]);
    expect(await GetProjectSetting(await LoadProject("Runes"), "version")).toBe("local");
  });

  it("replaces the local project by the backup under the same name once confirmed", async () => {
    await refreshable();
    listPage();
    await bed.harness.dialog([true]);
    await userEvent.click(await screen.findByRole("button", { name: "Refresh Runes" }));
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    expect(await ListProjects()).toEqual(["Runes"]);
    expect(await GetProjectSetting(await LoadProject("Runes"), "version")).toBe("cloud");
  });

  it("reopens the restored copy when the refreshed project was the open one", async () => {
    await refreshable();
    listPage();
    await act(async () => bed.state().loadProjectIntoState(await LoadProject("Runes")));
    await bed.harness.dialog([true]);
    await userEvent.click(await screen.findByRole("button", { name: "Refresh Runes" }));
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    const open = bed.state().appData.project!;
    expect(await GetProjectSetting(open, "version")).toBe("cloud");
  });

  it.each([
    { name: "a failed download", answer: { status: 500 }, asks: false },
    {
      name: "bytes that are no project",
      answer: { status: 200, headers: { "Content-Type": "application/zip" }, body: new Uint8Array([1, 2, 3]) },
      asks: true,
    },
  ])("keeps the local project after $name", async ({ answer, asks }) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const { id } = await refreshable();
    bed.sync.answerOnce("GET", "/api/files/" + id, answer);
    listPage();
    if (asks) await bed.harness.dialog([true]);
    await userEvent.click(await screen.findByRole("button", { name: "Refresh Runes" }));
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(where()).toBe("/CloudBackups");
    expect(await ListProjects()).toEqual(["Runes"]);
    expect(await GetProjectSetting(await LoadProject("Runes"), "version")).toBe("local");
  });
});
