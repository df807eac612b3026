// @vitest-environment jsdom
// The print page over the real file and dialog services through the harness.
// The canvas is the one thing jsdom lacks: cards and sheets come from fakes
// that say what they hold, the sheets laid out by the real imposition plan.
import "fake-indexeddb/auto";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { unzipSync } from "fflate";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { UserContext, type UserContextValue } from "../frame/UserContext";
import type { Harness } from "../native/testing/harness";
import { useHarness } from "../native/testing/useHarness";
import { CardRenderProvider, type CardRenderEnvironment } from "../render/CardDisplay";
import { EMPTY_IMAGE, type RenderedPair } from "../render/renderer";
import type { Card, ProjectData } from "../storage/types";
import { planSheet } from "../print/imposition";
import type { MakeSheet } from "../print/printJob";
import { PrintPage } from "./PrintPage";

let h: Harness;

const frozen = (card: Card) => Object.freeze(card);
const goblin = frozen({ id: "goblin-17", categoryId: "monsters", name: "Goblin", properties: [] });
const orc = frozen({ id: "orc-2", categoryId: "monsters", name: "Orc", properties: [] });
const data: ProjectData = {
  project: { name: "Deck", db: "sqlite:/Deck.db" },
  projectName: "Deck",
  categories: [
    {
      id: "monsters",
      name: "Monsters",
      abstract: false,
      fields: [],
      layoutFrontsideId: "front",
      layoutBacksideId: "back",
    },
  ],
  layouts: ["front", "back"].map((id) => ({
    id,
    width: 750,
    height: 1050,
    margin: 5,
    cornerRoundness: 0,
    bgColor: "#fff",
    elements: [],
  })),
  cards: [goblin, orc],
};

// A card whose front layout has no width: the renderer gives it no pixels.
const ghost = frozen({ id: "ghost-1", categoryId: "spirits", name: "Ghost", properties: [] });
const withGhost: ProjectData = {
  ...data,
  categories: [
    ...data.categories,
    {
      id: "spirits",
      name: "Spirits",
      abstract: false,
      fields: [],
      layoutFrontsideId: "flat",
      layoutBacksideId: "back",
    },
  ],
  layouts: [
    ...data.layouts,
    { id: "flat", width: 0, height: 1050, margin: 0, cornerRoundness: 0, bgColor: "#fff", elements: [] },
  ],
  cards: [goblin, ghost, orc],
};

const text = (value: string) => Buffer.from(value).toString("base64");
const generateCard = vi.fn<CardRenderEnvironment["generateCard"]>(async (card, layout): Promise<RenderedPair> => {
  if (layout.width <= 0 || layout.height <= 0) return [EMPTY_IMAGE, EMPTY_IMAGE];
  return [
    `data:image/png;base64,${text(`${card.name}:${layout.id}`)}`,
    `data:image/png;base64,${text(`${card.name}:${layout.id}`)}`,
  ];
});

// An opaque grey PNG as wide as the sheet holds cards, one pixel high.
function sheetPng(cards: number): string {
  const chunk = (type: string, body: Buffer) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(body.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type), body])));
    return Buffer.concat([head, Buffer.from(type), body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(cards, 0);
  ihdr.writeUInt32BE(1, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(cards * 3, 128)]);
  const png = Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(row)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return "data:image/png;base64," + png.toString("base64");
}

const makeSheet: MakeSheet = async (
  fronts,
  backs,
  usingBacks,
  n,
  dpi,
  pageSize,
  cardSize,
  spacing,
  margin,
  centered,
) => {
  const plan = planSheet(fronts.length, backs.length, usingBacks, n, {
    dpi,
    pageSize,
    cardSize,
    spacing,
    margin,
    centered,
  });
  return plan ? sheetPng(plan.slots.length) : "";
};

function show(sheets: MakeSheet = makeSheet, appData: ProjectData = data) {
  const state: UserContextValue = {
    appData,
    setData: async () => {},
    realSetData: () => {},
    loadProjectIntoState: async () => {},
  };
  return render(
    <UserContext.Provider value={state}>
      <CardRenderProvider value={{ project: appData.project, generateCard }}>
        <MemoryRouter initialEntries={["/printpage"]}>
          <PrintPage makeSheet={sheets} />
        </MemoryRouter>
      </CardRenderProvider>
    </UserContext.Provider>,
  );
}

const tileOf = (name: string) =>
  screen.getAllByTestId("print-card-tile").find((tile) => within(tile).queryAllByAltText(name).length > 0)!;

async function raise(user: ReturnType<typeof userEvent.setup>, name: string, times: number) {
  await waitFor(() => expect(tileOf(name)).toBeTruthy());
  for (let i = 0; i < times; i++)
    await user.click(within(tileOf(name)).getByRole("button", { name: `Increase quantity of ${name}` }));
}

const pngWidth = (bytes: Uint8Array) => Buffer.from(bytes).readUInt32BE(16);

let seen = 0;
async function newMessages(): Promise<string[]> {
  const all = await h.messages();
  const fresh = all.slice(seen).map((m) => m.message);
  seen = all.length;
  return fresh;
}

function exportsDir(): string {
  const dir = join(h.home, "exports");
  mkdirSync(dir, { recursive: true });
  return dir;
}

// The writer runs after the click's handler has handed over; wait for the file.
async function written(path: string): Promise<Buffer> {
  let bytes: Buffer | undefined;
  await waitFor(() => {
    bytes = readFileSync(path);
  });
  return bytes!;
}

const running = useHarness();
beforeAll(async () => {
  h = running.harness;
});
afterEach(() => {
  cleanup();
  generateCard.mockClear();
});

// Real host work and many renders per test: more than the default few seconds on a loaded machine.
describe("print page", { timeout: 30_000 }, () => {
  it("answers every print with the in-page dialog while no card is chosen", async () => {
    const user = userEvent.setup();
    show();
    for (const button of ["Print", "Print Preview", "Quick Print as ZIP"]) {
      await user.click(screen.getByRole("button", { name: button }));
      const dialog = await screen.findByRole("dialog", { name: "No Cards to Print" });
      expect(within(dialog).getByText("You need to select at least one card before printing.")).toBeTruthy();
      await user.click(within(dialog).getByRole("button", { name: "OK" }));
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    }
    expect(await newMessages()).toEqual([]);
  });

  it("prints ten copies with backs as a ZIP of sheets and as a PDF, at the path the user picks", async () => {
    const user = userEvent.setup();
    show();
    await raise(user, "Goblin", 10);
    await user.click(screen.getByLabelText("Include Backsides"));
    const zipPath = join(exportsDir(), "Deck.zip");
    await h.dialog([zipPath]);
    await user.click(screen.getByRole("button", { name: "Print" }));
    const entries = unzipSync(new Uint8Array(await written(zipPath)));
    expect(Object.keys(entries)).toEqual(["Deck[1].png", "Deck[2].png", "Deck[3].png", "Deck[4].png"]);
    expect(Object.values(entries).map(pngWidth)).toEqual([9, 9, 1, 1]);

    // Only a lower-case ending picks the PDF.
    const upperPath = join(exportsDir(), "Deck.PDF");
    await h.dialog([upperPath]);
    await user.click(screen.getByRole("button", { name: "Print" }));
    expect((await written(upperPath)).subarray(0, 2).toString()).toBe("PK");

    const pdfPath = join(exportsDir(), "Deck.pdf");
    await h.dialog([pdfPath]);
    await user.click(screen.getByRole("button", { name: "Print" }));
    const pdf = (await written(pdfPath)).toString("latin1");
    expect(pdf.startsWith("%PDF")).toBe(true);
    expect(pdf.match(/\/Type\s*\/Page\b/g)).toHaveLength(4);
    // A cancelled dialog writes nothing and says nothing.
    await h.dialog([null]);
    await user.click(screen.getByRole("button", { name: "Print" }));
    expect(await newMessages()).toEqual([]);
  });

  it("quick-prints every copy with its back under names that never clash", async () => {
    const user = userEvent.setup();
    show();
    await raise(user, "Goblin", 3);
    await user.click(screen.getByLabelText("Include Backsides"));
    const path = join(exportsDir(), "quick.zip");
    await h.dialog([path]);
    await user.click(screen.getByRole("button", { name: "Quick Print as ZIP" }));
    const entries = unzipSync(new Uint8Array(await written(path)));
    expect(Object.keys(entries)).toEqual([
      "Goblin.png",
      "Goblin_backside.png",
      "Goblin(1).png",
      "Goblin(1)_backside.png",
      "Goblin(2).png",
      "Goblin(2)_backside.png",
    ]);
    expect(Buffer.from(entries["Goblin(1)_backside.png"]).toString()).toBe("Goblin:back");
  });

  it("quick-prints the other cards when one has a layout without pixels, and names the one left out", async () => {
    const user = userEvent.setup();
    show(makeSheet, withGhost);
    await user.click(screen.getByRole("button", { name: "Add All" }));
    await raise(user, "Ghost", 1);
    await user.click(screen.getByLabelText("Include Backsides"));
    await newMessages();
    const path = join(exportsDir(), "ghost.zip");
    await h.dialog([path]);
    await user.click(screen.getByRole("button", { name: "Quick Print as ZIP" }));
    const entries = unzipSync(new Uint8Array(await written(path)));
    // The ghost's back layout has pixels and is kept.
    expect(Object.keys(entries)).toEqual([
      "Goblin.png",
      "Goblin_backside.png",
      "Ghost_backside.png",
      "Ghost(1)_backside.png",
      "Orc.png",
      "Orc_backside.png",
    ]);
    await waitFor(async () => expect((await h.messages()).length).toBeGreaterThan(seen));
    expect(await newMessages()).toEqual(['Left out, because the layout has no width or height: "Ghost".']);

    // Nothing but the ghost: nothing to write, and no save dialog.
    cleanup();
    show(makeSheet, withGhost);
    await raise(user, "Ghost", 1);
    await user.click(screen.getByRole("button", { name: "Quick Print as ZIP" }));
    await waitFor(async () => expect((await h.messages()).length).toBeGreaterThan(seen));
    expect(await newMessages()).toEqual(['Left out, because the layout has no width or height: "Ghost".']);
  });

  it("shows a failed write in the native message box", async () => {
    const user = userEvent.setup();
    show();
    await raise(user, "Orc", 1);
    await newMessages();
    const path = join(exportsDir(), "no such folder", "Deck.zip");
    await h.dialog([path]);
    await user.click(screen.getByRole("button", { name: "Print" }));
    await waitFor(async () => {
      const shown = await h.messages();
      expect(shown.length).toBeGreaterThan(seen);
    });
    const [message] = await newMessages();
    expect(message).toMatch(/^The file could not be written: .+/);
  });

  it("names the card whose render failed in the message box, for a quick print and for a print", async () => {
    const user = userEvent.setup();
    const usual = generateCard.getMockImplementation()!;
    generateCard.mockImplementation(async (card, layout, ...rest) => {
      if (card.name === "Orc" && layout.id === "back") throw new Error("failed to load image");
      return usual(card, layout, ...rest);
    });
    try {
      show();
      await user.click(screen.getByRole("button", { name: "Add All" }));
      await user.click(screen.getByLabelText("Include Backsides"));
      await newMessages();
      const failure = 'The card "Orc" could not be rendered: failed to load image';
      await user.click(screen.getByRole("button", { name: "Quick Print as ZIP" }));
      await waitFor(async () => expect((await h.messages()).length).toBeGreaterThan(seen));
      expect(await newMessages()).toEqual([`The quick print was not written. ${failure}`]);

      await user.click(screen.getByRole("button", { name: "Print" }));
      await waitFor(async () => expect((await h.messages()).length).toBeGreaterThan(seen));
      expect(await newMessages()).toEqual([`The sheets were not printed. CardRenderError: ${failure}`]);
    } finally {
      generateCard.mockImplementation(usual);
    }
  });

  it("shows a refused setting in the page and prints nothing until it is put right", async () => {
    const user = userEvent.setup();
    show();
    await raise(user, "Orc", 1);
    const dpi = screen.getByLabelText("DPI");
    await user.clear(dpi);
    // A field cannot be emptied: the clear is refused, "0" replaces the text.
    fireEvent.change(dpi, { target: { value: "0" } });
    expect(await screen.findByRole("alert")).toHaveProperty(
      "textContent",
      "Error: The DPI must be a number greater than 0.",
    );
    await user.click(screen.getByRole("button", { name: "Print Preview" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.change(dpi, { target: { value: "100.7" } });
    fireEvent.blur(dpi);
    expect((dpi as HTMLInputElement).value).toBe("100");
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    await user.click(screen.getByRole("button", { name: "Print Preview" }));
    const preview = await screen.findByRole("dialog", { name: "Print Preview" });
    expect(within(preview).getByTestId("sheet-number").textContent).toBe("1");
    expect((within(preview).getByRole("button", { name: "Next sheet" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("previews the sheets of the newest quantities when an earlier rebuild ends last", async () => {
    const user = userEvent.setup();
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    // The rebuild of one copy hangs until the test lets it go.
    const slowForOne: MakeSheet = async (fronts, ...rest) => {
      if (fronts.length === 1) await held;
      return makeSheet(fronts, ...rest);
    };
    show(slowForOne);
    await raise(user, "Goblin", 1);
    await user.click(screen.getByRole("button", { name: "Add All" }));
    for (let i = 0; i < 8; i++)
      await user.click(within(tileOf("Goblin")).getByRole("button", { name: "Increase quantity of Goblin" }));
    await user.click(screen.getByRole("button", { name: "Print Preview" }));
    release();
    const preview = await screen.findByRole("dialog", { name: "Print Preview" });
    // 10 Goblins and 1 Orc: two sheets, the second holding two cards; the
    // preview opens on the first, the second follows.
    const next = within(preview).getByRole("button", { name: "Next sheet" }) as HTMLButtonElement;
    await waitFor(() => expect(next.disabled).toBe(false));
    await user.click(next);
    expect(within(preview).getByTestId("sheet-number").textContent).toBe("2");
    const sheet = within(preview).getByRole("img", { name: "Sheet 2" }) as HTMLImageElement;
    expect(pngWidth(Buffer.from(sheet.src.split(",")[1], "base64"))).toBe(2);
    expect((within(preview).getByRole("button", { name: "Next sheet" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("opens the preview on the first sheet while the later ones are still being made", async () => {
    const user = userEvent.setup();
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const laterWait: MakeSheet = async (fronts, backs, usingBacks, n, ...rest) => {
      if (n > 0) await held;
      return makeSheet(fronts, backs, usingBacks, n, ...rest);
    };
    show(laterWait);
    // 20 copies: three sheets of 9, 9 and 2 cards.
    await raise(user, "Goblin", 20);
    await user.click(screen.getByRole("button", { name: "Print Preview" }));
    const preview = await screen.findByRole("dialog", { name: "Print Preview" });
    const sheet = () => within(preview).getByRole("img", { name: /^Sheet / }) as HTMLImageElement;
    expect(sheet().alt).toBe("Sheet 1");
    expect(pngWidth(Buffer.from(sheet().src.split(",")[1], "base64"))).toBe(9);
    const next = within(preview).getByRole("button", { name: "Next sheet" }) as HTMLButtonElement;
    expect(next.disabled).toBe(true);

    release();
    await waitFor(() => expect(next.disabled).toBe(false));
    await user.click(next);
    await user.click(next);
    await waitFor(() => expect(sheet().alt).toBe("Sheet 3"));
    expect(pngWidth(Buffer.from(sheet().src.split(",")[1], "base64"))).toBe(2);
    expect(next.disabled).toBe(true);
    // Every sheet came in without sending the preview back to the first.
    expect(within(preview).getByTestId("sheet-number").textContent).toBe("3");
  });

  it("keeps a field's text when an edit has no leading number, and searches card ids", async () => {
    const user = userEvent.setup();
    show();
    const width = screen.getByLabelText("Page Width") as HTMLInputElement;
    fireEvent.change(width, { target: { value: "abc" } });
    expect(width.value).toBe("8.5");
    fireEvent.change(width, { target: { value: "9x" } });
    expect(width.value).toBe("9x");
    fireEvent.blur(width);
    expect(width.value).toBe("9");

    await user.type(screen.getByPlaceholderText("Search"), "17");
    await waitFor(() => expect(screen.getAllByTestId("print-card-tile")).toHaveLength(1));
    expect(within(screen.getByRole("listbox", { name: "Suggestions" })).getByText("goblin-17")).toBeTruthy();
  });
});
