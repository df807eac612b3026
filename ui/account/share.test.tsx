// Share codes over the real host services (through the harness) and the
// real sync service behind a recording relay.
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";

import { writeStored } from "../prefs/storedValue";
import { CreateProject, GetProjectSetting, ListProjects, LoadProject, SaveProjectSetting } from "../storage";
import { ExportProject, ImportProject } from "../storage/archive";
import type { Project } from "../storage/types";
import { backupProject, CLOUD_BACKUP_ID } from "../cloud/backup";
import { Sharing } from "./Sharing";
import { ShareCodeImport } from "./ShareCodeImport";
import { exportForSharing } from "../cloud/share";
import { emptyZip, type Answer } from "../cloud/testing/relay";
import { signIn, TestApp, useCloudTestbed, where } from "./testing/testbed";

const bed = useCloudTestbed();

async function settingInArchive(bytes: Uint8Array, setting: string): Promise<string | undefined> {
  const name = "inspect " + Math.random().toString(36).slice(2);
  await ImportProject(name, bytes);
  return GetProjectSetting(await LoadProject(name), setting);
}

describe("sharing section", () => {
  async function section(project?: Project) {
    render(<TestApp path="/settings" views={{ "/settings": Sharing }} />);
    if (project) await act(async () => bed.state().loadProjectIntoState(await LoadProject(project.name)));
  }
  const shared = () => bed.sync.seen("POST", "/api/files/share/upload");

  it("shows the logged-out notice while signed out and the account once signed in", async () => {
    await section();
    expect(screen.getByText("Syncing and Sharing")).toBeTruthy();
    expect(screen.getByText("You are logged out, please log in to enable syncing and sharing.")).toBeTruthy();
    const token = await bed.sync.account("lea");
    act(() => writeStored("account-token", token));
    expect(await screen.findByText("Logged in as lea")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Set Up or Modify Cloud Backup Settings" })).toBeTruthy();
  });

  it("replaces the block by a failed who-am-I call", async () => {
    signIn("stale");
    await section();
    expect(await screen.findByText("HttpError: Request failed with status code 401")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Generate Sharing Code" })).toBeNull();
  });

  it("makes a code of an archive without the backup id and gives the project its id back", async () => {
    signIn(await bed.sync.account("max"));
    const project = await CreateProject("Shared");
    await SaveProjectSetting(project, CLOUD_BACKUP_ID, "kept-id");
    await SaveProjectSetting(project, "project-id", "pid");
    await section(project);
    await userEvent.click(await screen.findByRole("button", { name: "Generate Sharing Code" }));
    const dialog = within(screen.getByRole("dialog"));
    await screen.findByTestId("share-code");
    const [upload] = shared();
    const { shareId } = upload!.answer!.json as { shareId: string };
    expect(shareId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(dialog.getByTestId("share-code").textContent).toBe(shareId);
    expect(dialog.getByText("Code Generated")).toBeTruthy();
    expect(upload!.form!.file_name).toEqual([{ value: "Shared.zip" }]);
    const archive = upload!.form!.file![0]!.bytes!;
    expect(await settingInArchive(archive, CLOUD_BACKUP_ID)).toBeUndefined();
    expect(await settingInArchive(archive, "project-id")).toBe("pid");
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBe("kept-id");
  });

  it("leaves a project without backup without a backup id", async () => {
    signIn(await bed.sync.account("ned"));
    const project = await CreateProject("NoBackup");
    await section(project);
    await userEvent.click(await screen.findByRole("button", { name: "Generate Sharing Code" }));
    await screen.findByTestId("share-code");
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBeUndefined();
  });

  it.each([
    { name: "a failed upload", answer: { status: 401 }, text: "ApiError: Unauthorized" },
    {
      name: "an answer without shareId",
      answer: { status: 200, headers: { "Content-Type": "application/json" }, body: "{}" },
      text: "Error: Malformed server response: no shareId",
    },
  ])("shows $name under Code Generated, no code, and the id is back", async ({ answer, text }) => {
    signIn(await bed.sync.account("ola"));
    const project = await CreateProject("Broken");
    await SaveProjectSetting(project, CLOUD_BACKUP_ID, "id-1");
    bed.sync.answerOnce("POST", "/api/files/share/upload", answer);
    await section(project);
    await userEvent.click(await screen.findByRole("button", { name: "Generate Sharing Code" }));
    const dialog = within(screen.getByRole("dialog"));
    expect(await dialog.findByText(text)).toBeTruthy();
    expect(dialog.getByText("Code Generated")).toBeTruthy();
    expect(dialog.queryByTestId("share-code")).toBeNull();
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBe("id-1");
  });

  it("shows No Project Loaded without an open project", async () => {
    signIn(await bed.sync.account("pia"));
    await section();
    await userEvent.click(await screen.findByRole("button", { name: "Generate Sharing Code" }));
    const dialog = within(screen.getByRole("dialog"));
    expect(dialog.getByText("No Project Loaded")).toBeTruthy();
    expect(dialog.getByText("Code Generated")).toBeTruthy();
    expect(shared()).toEqual([]);
  });

  it("says Copied! only after the clipboard took the code, and hides both while a new code is made", async () => {
    signIn(await bed.sync.account("quin"));
    const project = await CreateProject("Copy");
    await section(project);
    const writes: string[] = [];
    let refuse = true;
    const warned = vi.spyOn(console, "warn").mockImplementation(() => {});
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: {
        writeText: async (text: string) => {
          if (refuse) throw new Error("denied");
          writes.push(text);
        },
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Generate Sharing Code" }));
    const dialog = within(screen.getByRole("dialog"));
    const first = (await dialog.findByTestId("share-code")).textContent!;

    await userEvent.click(dialog.getByRole("button", { name: "Copy" }));
    await waitFor(() => expect(warned).toHaveBeenCalled());
    expect(dialog.queryByText("Copied!")).toBeNull();

    refuse = false;
    await userEvent.click(dialog.getByRole("button", { name: "Copy" }));
    expect(await dialog.findByText("Copied!")).toBeTruthy();
    expect(writes).toEqual([first]);

    await userEvent.keyboard("{Escape}");
    const release = bed.sync.hold("POST", "/api/files/share/upload");
    await userEvent.click(screen.getByRole("button", { name: "Generate Sharing Code" }));
    const again = within(screen.getByRole("dialog"));
    expect(await again.findByText("Generating Code")).toBeTruthy();
    expect(again.queryByTestId("share-code")).toBeNull();
    expect(again.queryByText("Copied!")).toBeNull();
    release();
    await waitFor(() => expect(again.getByTestId("share-code").textContent).not.toBe(first));
    expect(again.getByText("Code Generated")).toBeTruthy();
  });
});

describe("the backup id while a share archive is made", () => {
  it("is never missing for a backup that runs meanwhile", async () => {
    const token = await bed.sync.account("rob");
    const project = await CreateProject("Racing");
    const id = await bed.sync.upload(token, "Racing.zip", emptyZip);
    await SaveProjectSetting(project, CLOUD_BACKUP_ID, id);
    const sharing = exportForSharing(project);
    const backup = backupProject(project, token);
    await Promise.all([sharing, backup]);
    expect(bed.sync.seen("PUT").map((put) => put.path)).toEqual(["/api/files/" + id]);
    expect(await settingInArchive(await sharing, CLOUD_BACKUP_ID)).toBeUndefined();
    expect(await GetProjectSetting(project, CLOUD_BACKUP_ID)).toBe(id);
  });
});

describe("share-code import page", () => {
  function page() {
    render(<TestApp path="/ImportProject" views={{ "/ImportProject": ShareCodeImport, "/OpenProject": () => null }} />);
  }
  // A code of the right form that the service never issued.
  const code = "0a1b2c3d-4e5f-4789-abcd-ef0123456789";

  /** Shares a new project under `filename` from another account; its code. */
  async function share(filename: string, settings: Record<string, string> = {}) {
    const source = await CreateProject("source " + Math.random().toString(36).slice(2));
    for (const [name, value] of Object.entries(settings)) await SaveProjectSetting(source, name, value);
    const shared = await bed.sync.upload(
      await bed.sync.account("someone"),
      filename,
      await ExportProject(source),
      "share",
    );
    const { DeleteProject } = await import("../storage");
    await DeleteProject(source);
    return shared;
  }

  async function submit(text: string) {
    if (text) await userEvent.type(screen.getByRole("textbox", { name: "Share code" }), text);
    await userEvent.click(screen.getByRole("button", { name: "Import" }));
  }

  it.each([code.toUpperCase(), " " + code, code + " ", "abc", ""])(
    "refuses %j as Invalid Share Code without a request",
    async (text) => {
      page();
      await submit(text);
      expect(await screen.findByText("Invalid Share Code")).toBeTruthy();
      expect(bed.sync.requests).toEqual([]);
      expect(screen.getByRole("button", { name: "Import" })).toHaveProperty("disabled", false);
    },
  );

  it("imports under the name less one .zip, without a session and without its backup id", async () => {
    const shared = await share("Deck.zip.zip", { [CLOUD_BACKUP_ID]: "someone-elses", colour: "red" });
    page();
    await submit(shared);
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    expect(await ListProjects()).toEqual(["Deck.zip"]);
    const imported = await LoadProject("Deck.zip");
    expect(await GetProjectSetting(imported, CLOUD_BACKUP_ID)).toBeUndefined();
    expect(await GetProjectSetting(imported, "colour")).toBe("red");
    const [get] = bed.sync.requests;
    expect(get!.path).toBe("/api/files/share/" + shared);
    expect(get!.headers.authorization).toBeUndefined();
  });

  it("imports a name with letters beyond ASCII as it was shared", async () => {
    const shared = await share("Zwölf Drachen – ☃.zip");
    page();
    await submit(shared);
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    expect(await ListProjects()).toEqual(["Zwölf Drachen – ☃"]);
  });

  it("imports under a free name when the name is taken", async () => {
    await CreateProject("Deck");
    const shared = await share("Deck.zip");
    page();
    await submit(shared);
    await waitFor(() => expect(where()).toBe("/OpenProject"));
    expect((await ListProjects()).sort()).toEqual(["Deck", "Deck (1)"]);
  });

  it("shows a code the service does not know and imports nothing", async () => {
    page();
    await submit(code);
    expect(await screen.findByText("HttpError: Request failed with status code 404")).toBeTruthy();
    expect(bed.sync.requests[0]!.answer!.status).toBe(404);
    expect(await ListProjects()).toEqual([]);
  });

  it.each([
    {
      name: "an answer without a file name",
      answer: { status: 200, headers: { "Content-Type": "application/zip" }, body: new Uint8Array([1]) },
      text: "Error: The service's answer names no project",
    },
    {
      name: "a file name that is no project name",
      answer: {
        status: 200,
        headers: { "Content-Type": "application/zip", filename: "../x.zip" },
        body: new Uint8Array([1]),
      },
      text: 'Error: Invalid project name "../x": the name contains a slash or a backslash',
    },
  ])("shows $name and imports nothing", async ({ answer, text }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bed.sync.answerOnce("GET", "/api/files/share/" + code, answer as Answer);
    page();
    await submit(code);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(where()).toBe("/ImportProject");
    expect(await ListProjects()).toEqual([]);
    expect(screen.getByRole("button", { name: "Import" })).toHaveProperty("disabled", false);
  });

  it("disables the input and both buttons while busy", async () => {
    const shared = await share("Slow.zip");
    const release = bed.sync.hold("GET", "/api/files/share/" + shared);
    page();
    await submit(shared);
    await waitFor(() => expect(bed.sync.requests).toHaveLength(1));
    expect(screen.getByRole("textbox", { name: "Share code" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Import" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Back" })).toHaveProperty("disabled", true);
    release();
    await waitFor(() => expect(where()).toBe("/OpenProject"));
  });
});
