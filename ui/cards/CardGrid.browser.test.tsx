// The card grid as the application shows it: the real renderer and its
// environment in Chromium, over a project stored through the real host, with
// every command to the host counted.
import "../index.css";
import { cleanup, render } from "@testing-library/react";
import { page } from "vitest/browser";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { defaultTransport, setTransport, type Transport } from "../native/invoke";
import { startHost, type Host } from "../native/testing/hostBridge";
import { appRenderEnvironment } from "../render/appRenderer";
import { CardRenderProvider } from "../render/CardDisplay";
import { pngBytes, textBlock } from "../render/testing/fixtures";
import { CreateProject, DeleteProject, SaveFile } from "../storage";
import type { Card, Category, Layout, Project, ProjectData } from "../storage/types";
import { CardGrid } from "./CardGrid";

const LIST_FILES = "SELECT id, name FROM Files";

interface Sent {
  cmd: string;
  query?: string;
  values?: unknown[];
}

let host: Host;
let project: Project;
const sent: Sent[] = [];

function counting(inner: Transport): Transport {
  const note = (cmd: string, args: unknown) => {
    const { query, values } = (args ?? {}) as { query?: string; values?: unknown[] };
    sent.push({ cmd, query, values });
  };
  return {
    invoke: (cmd, args) => (note(cmd, args), inner.invoke(cmd, args)),
    invokeBytes: (cmd, args, body, headers) => (note(cmd, args), inner.invokeBytes(cmd, args, body, headers)),
  };
}

const listings = () => sent.filter((command) => command.query === LIST_FILES).length;
const loadsOf = (fileId: string) =>
  sent.filter((command) => command.query?.startsWith("SELECT data FROM Files") && command.values?.[0] === fileId)
    .length;

const symbol = (color: string) => pngBytes(8, 8, (ctx) => ((ctx.fillStyle = color), ctx.fillRect(0, 0, 8, 8)));

beforeAll(async () => {
  await page.viewport(1280, 1000);
  host = await startHost();
  setTransport(counting(host.transport));
  project = await CreateProject("grid");
  await SaveFile(project, "symbol-star", "star", await symbol("#ffcc00"));
});

afterEach(cleanup);

afterAll(async () => {
  await DeleteProject(project);
  setTransport(defaultTransport());
  await host?.stop();
});

// A run of the test suite never finds a tile of an earlier one in the image cache.
const run = crypto.randomUUID();

const side = (id: string, text: string): Layout => ({
  id,
  width: 200,
  height: 280,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#ffffffff",
  elements: [textBlock(`${id}-text`, { x: 10, y: 10, width: 180, height: 100 }, text)],
});

function projectData(count: number): ProjectData {
  const category: Category = {
    id: "cat",
    name: "Deck",
    abstract: false,
    layoutFrontsideId: "front",
    layoutBacksideId: "back",
    fields: [],
  };
  const cards = Array.from({ length: count }, (_, i): Card => ({
    id: `${run}-${i}`,
    categoryId: "cat",
    name: `Card ${i}`,
    properties: [],
  }));
  return {
    project,
    categories: [category],
    layouts: [side("front", "Deals {$star} damage"), side("back", "Back {$star}")],
    cards,
  };
}

function Grid({ data }: { data: ProjectData }) {
  return (
    <CardRenderProvider value={appRenderEnvironment(data.project)}>
      <div style={{ width: 1200, height: 900 }}>
        <CardGrid cards={data.cards} appData={data} onCardClick={() => {}} />
      </div>
    </CardRenderProvider>
  );
}

/** Resolves when every mounted tile shows both its faces; the number of tiles. */
async function allShown(): Promise<number> {
  return vi.waitFor(
    () => {
      const tiles = document.querySelectorAll('[data-slot="card-tile"]').length;
      expect(tiles).toBeGreaterThan(0);
      expect(document.querySelectorAll('[data-slot="card-display-image"]').length).toBe(2 * tiles);
      return tiles;
    },
    { timeout: 20_000 },
  );
}

describe("the card grid's renders", () => {
  it("read the project's file list once for all the tiles' sides, and once more after a stored file changes", async () => {
    const data = projectData(8);
    sent.length = 0;
    const view = render(<Grid data={data} />);
    expect(await allShown()).toBe(8);
    expect(listings()).toBe(1);
    expect(loadsOf("symbol-star")).toBe(1);

    // A symbol stored meanwhile is in the list the next render is handed.
    await SaveFile(project, "symbol-moon", "moon", await symbol("#3366ff"));
    const changed = { ...data, layouts: [side("front", "Deals {$moon} damage"), data.layouts[1]] };
    sent.length = 0;
    view.rerender(<Grid data={changed} />);
    await vi.waitFor(() => expect(loadsOf("symbol-moon")).toBe(1), { timeout: 20_000 });
    await allShown();
    expect(listings()).toBe(1);
  });
});
