// The symbol tiles in Chromium with the real style sheet, over a project
// stored through the real host: the buttons beside a hovered tile keep their
// colours whatever the theme.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { UserContext, type UserContextValue } from "../frame/UserContext";
import { defaultTransport, setTransport } from "../native/invoke";
import { startHost, type Host } from "../native/testing/hostBridge";
import { pngBytes } from "../render/testing/fixtures";
import { CreateProject, DeleteProject, SaveFile } from "../storage";
import { emptyProjectData, type Project } from "../storage/types";
import { SymbolGrid } from "./SymbolGrid";

let host: Host;
let project: Project;

beforeAll(async () => {
  await page.viewport(800, 600);
  host = await startHost();
  setTransport(host.transport);
  project = await CreateProject("symbol-tiles");
  const star = await pngBytes(8, 8, (ctx) => ((ctx.fillStyle = "#ffcc00"), ctx.fillRect(0, 0, 8, 8)));
  await SaveFile(project, "symbol-star", "star", star);
});

afterEach(() => {
  cleanup();
  document.documentElement.className = "";
});

afterAll(async () => {
  await DeleteProject(project);
  setTransport(defaultTransport());
  await host?.stop();
});

// Any colour syntax the browser reports, as sRGB bytes.
function srgb(colour: string): number[] {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, 1, 1);
  return [...ctx.getImageData(0, 0, 1, 1).data];
}

describe("a symbol tile's rename button", () => {
  it.each(["light", "dark", "dracula"])("is white with a dark pencil in the %s theme", async (theme) => {
    document.documentElement.className = theme;
    const context: UserContextValue = {
      appData: { ...emptyProjectData(), project, projectName: project.name },
      setData: () => Promise.resolve(),
      realSetData: () => {},
      loadProjectIntoState: () => Promise.resolve(),
    };
    render(
      <div className="bg-background p-8 text-foreground">
        <UserContext.Provider value={context}>
          <SymbolGrid handleSymbolClick={() => {}} />
        </UserContext.Provider>
      </div>,
    );
    // The library is listed, and the buttons drawn, after a few commands to the host.
    const tile = await vi.waitFor(() => page.getByRole("button", { name: "star" }).element(), 30_000);
    await userEvent.hover(tile);
    const rename = await vi.waitFor(() => page.getByRole("button", { name: "Rename symbol" }).element());

    expect(srgb(getComputedStyle(rename).backgroundColor)).toEqual([255, 255, 255, 255]);
    const pencil = srgb(getComputedStyle(rename.querySelector("svg")!).color);
    expect(Math.max(...pencil.slice(0, 3)), `pencil ${pencil.join(",")}`).toBeLessThan(64);
    // The delete button beside it stays red.
    const remove = page.getByRole("button", { name: "Delete symbol" }).element();
    const [r, g, b] = srgb(getComputedStyle(remove).backgroundColor);
    expect(r).toBeGreaterThan(g + 60);
    expect(r).toBeGreaterThan(b + 60);
  });
});
