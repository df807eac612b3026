// Refusals as a screen reader meets them, on the real pages in Chromium over
// the real host services: each refused attempt inserts an alert that carries
// its words (an alert whose text changes in place is never announced), and the
// focus lands on the refused field only once that field is marked invalid and
// described by the message, so moving there reads it.
import "./index.css";
import { act, cleanup, render, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter } from "react-router";
import { page, userEvent } from "vitest/browser";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { Account } from "./account/Account";
import { ShareCodeImport } from "./account/ShareCodeImport";
import { NewProject } from "./app/NewProject";
import { CardViewer } from "./cards/CardViewer";
import { CategoryViewer } from "./categories/CategoryViewer";
import { LayoutDefaultsProvider } from "./frame/layoutDefaults";
import { useProjectState } from "./frame/projectState";
import { UserContext, type UserContextValue } from "./frame/UserContext";
import { defaultTransport, setTransport } from "./native/invoke";
import { startHost, type Host } from "./native/testing/hostBridge";
import { appRenderEnvironment } from "./render/appRenderer";
import { CardRenderProvider } from "./render/CardDisplay";
import { CreateProject, DeleteProject, SaveProjectData } from "./storage";
import type { Category, Layout, Project } from "./storage/types";

let host: Host;
let state: UserContextValue | undefined;

function App({ View }: { View: ComponentType }) {
  const value = useProjectState();
  state = value;
  return (
    <LayoutDefaultsProvider>
      <UserContext.Provider value={value}>
        <CardRenderProvider value={appRenderEnvironment(value.appData.project)}>
          <MemoryRouter>
            <View />
          </MemoryRouter>
        </CardRenderProvider>
      </UserContext.Provider>
    </LayoutDefaultsProvider>
  );
}

const layout = (id: string): Layout => ({
  id,
  width: 250,
  height: 350,
  margin: 5,
  cornerRoundness: 5,
  bgColor: "#ffffffff",
  elements: [],
});
const monsters: Category = {
  id: "monsters",
  name: "Monsters",
  abstract: false,
  fields: [{ fieldName: "title", type: "text", description: "" }],
  layoutFrontsideId: "m-front",
  choices: {},
};

let project: Project | undefined;
async function showInProject(View: ComponentType): Promise<void> {
  project = await CreateProject(`heard ${Date.now()}`);
  await SaveProjectData({
    project,
    projectName: project.name,
    categories: [monsters],
    layouts: [layout("m-front")],
    cards: [],
  });
  render(<App View={View} />);
  await act(() => state!.loadProjectIntoState(project!));
}

// What a screen reader is told: alerts as they are inserted, and the field the
// focus lands on as it reads it at that moment.
interface Heard {
  alerts: string[];
  focus: { field: Element; invalid: string | null; description: string }[];
}
let heard: Heard;
let stopListening = () => {};

function listen(): void {
  heard = { alerts: [], focus: [] };
  const observer = new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue;
        for (const alert of [node, ...node.querySelectorAll("*")])
          if (alert.getAttribute("role") === "alert") heard.alerts.push(alert.textContent ?? "");
      }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  const onFocus = (event: FocusEvent) => {
    const field = event.target as Element;
    const ids = (field.getAttribute?.("aria-describedby") ?? "").split(/\s+/).filter(Boolean);
    heard.focus.push({
      field,
      invalid: field.getAttribute?.("aria-invalid") ?? null,
      description: ids.map((id) => document.getElementById(id)?.textContent ?? "").join(" "),
    });
  };
  document.addEventListener("focusin", onFocus, true);
  stopListening = () => {
    observer.disconnect();
    document.removeEventListener("focusin", onFocus, true);
  };
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 50));

beforeAll(async () => {
  await page.viewport(1280, 900);
  host = await startHost();
  setTransport(host.transport);
});
beforeEach(() => localStorage.clear());
afterEach(async () => {
  stopListening();
  cleanup();
  if (project) await DeleteProject(project).catch(() => {});
  project = undefined;
});
afterAll(async () => {
  setTransport(defaultTransport());
  await host?.stop();
});

interface Case {
  view: string;
  /** Shows the view and brings it to the moment before the refused press. */
  show: () => Promise<void>;
  /** The press that is refused. */
  press: string;
  field: () => HTMLElement;
  message: string;
}

const cases: Case[] = [
  {
    view: "new project",
    show: async () => {
      render(<App View={NewProject} />);
      await userEvent.type(screen.getByLabelText("Project Name"), "abc");
    },
    press: "Create",
    field: () => screen.getByLabelText("Project Name"),
    message: "Project name must be longer then 3 characters",
  },
  {
    view: "log-in",
    show: async () => {
      render(<App View={Account} />);
    },
    press: "Log In",
    field: () => screen.getAllByLabelText("Username")[0]!,
    message: "Username is required",
  },
  {
    view: "share code",
    show: async () => {
      render(<App View={ShareCodeImport} />);
      await userEvent.type(screen.getByLabelText("Share code"), "not a code");
    },
    press: "Import",
    field: () => screen.getByLabelText("Share code"),
    message: "Invalid Share Code",
  },
  {
    view: "card form",
    show: async () => {
      await showInProject(CardViewer);
      await screen.findByRole("button", { name: "Submit New Card" });
    },
    press: "Submit New Card",
    field: () => screen.getByLabelText("Internal ID"),
    message: "Name cannot be empty",
  },
  {
    view: "new category",
    show: async () => {
      await showInProject(CategoryViewer);
      await userEvent.click(screen.getByRole("button", { name: "Create Category" }));
      await userEvent.type(await screen.findByPlaceholderText("Category Name"), "Monsters");
    },
    press: "Add Category",
    field: () => screen.getByPlaceholderText("Category Name"),
    message: "Invalid category name or ID, please try again!",
  },
  {
    view: "new field",
    show: async () => {
      await showInProject(CategoryViewer);
      await userEvent.click(await screen.findByRole("treeitem", { name: "Monsters" }));
      await userEvent.click(await screen.findByRole("button", { name: "Create Field" }));
      await screen.findByPlaceholderText("Field Name");
    },
    press: "Add Field",
    field: () => screen.getByPlaceholderText("Field Name"),
    message: "Invalid field name, try again.",
  },
];

describe("a refusal is heard", () => {
  it.each(cases)("$view: as an alert with its words, and on the refused field the focus lands on", async (each) => {
    await each.show();
    listen();
    for (const attempt of [1, 2]) {
      await userEvent.click(screen.getByRole("button", { name: each.press }));
      await expect.poll(() => heard.alerts.filter((text) => text.includes(each.message)).length).toBe(attempt);
      await pause();
      const landed = heard.focus.at(-1);
      expect(landed?.field, `attempt ${attempt}: the focus is on the refused field`).toBe(each.field());
      expect(landed?.invalid).toBe("true");
      expect(landed?.description).toContain(each.message);
    }
  });
});
