import "fake-indexeddb/auto";
import { act, cleanup, createEvent, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { UserContext, type UserContextValue } from "../frame/UserContext";
import { CardRenderProvider, type CardRenderEnvironment } from "../render/CardDisplay";
import type { RenderedPair } from "../render/renderer";
import type { Card, ProjectData } from "../storage/types";
import { CardTable, CardTableSimulator } from "./CardTable";

const card = (id: string, categoryId: string): Card => Object.freeze({ id, categoryId, name: id, properties: [] });
const layout = (id: string) => ({
  id,
  width: 750,
  height: 1050,
  margin: 0,
  cornerRoundness: 0,
  bgColor: "#fff",
  elements: [],
});

const data = (cards: Card[]): ProjectData => ({
  project: { name: "Deck", db: "sqlite:/Deck.db" },
  projectName: "Deck",
  categories: [
    { id: "full", name: "Full", abstract: false, fields: [], layoutFrontsideId: "front", layoutBacksideId: "back" },
    { id: "frontOnly", name: "Front only", abstract: false, fields: [], layoutFrontsideId: "front" },
  ],
  layouts: [layout("front"), layout("back")],
  cards,
});

const generateCard = vi.fn<CardRenderEnvironment["generateCard"]>(async (c, l): Promise<RenderedPair> => [
  `data:image/png;base64,${c.id}-${l.id}`,
  `data:image/png;base64,${c.id}-${l.id}`,
]);

// jsdom lays nothing out: the table's inner size is whatever the test says.
const tableSize = { width: 1000, height: 700 };
beforeAll(() => {
  for (const [name, key] of [
    ["clientWidth", "width"],
    ["clientHeight", "height"],
  ] as const) {
    Object.defineProperty(HTMLElement.prototype, name, {
      configurable: true,
      get(this: HTMLElement) {
        return this.dataset.testid === "card-table" ? tableSize[key] : 0;
      },
    });
  }
});
beforeEach(() => {
  tableSize.width = 1000;
  tableSize.height = 700;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// No swaps at all: the deck keeps the project's order, top card first.
const keepOrder = () => 0.999;

function show(cards: Card[], random = keepOrder) {
  const value: UserContextValue = {
    appData: data(cards),
    setData: async () => {},
    realSetData: () => {},
    loadProjectIntoState: async () => {},
  };
  return render(
    <UserContext.Provider value={value}>
      <CardRenderProvider value={{ project: value.appData.project, generateCard }}>
        <CardTableSimulator random={random} />
      </CardRenderProvider>
    </UserContext.Provider>,
  );
}

const counter = () => screen.getByTestId("deck-count").textContent;
const tableCards = () => screen.queryAllByTestId("table-card");
const wait = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

describe("deck", () => {
  it("is shuffled from the project's cards and shows its top card's back", async () => {
    // r = 0 swaps every card with the first: a b c becomes b c a.
    show([card("a", "full"), card("b", "frontOnly"), card("c", "full")], () => 0);
    expect(counter()).toBe("Cards: 3");
    const deck = screen.getByTestId("deck");
    expect(deck.style.left).toBe("900px");
    expect(deck.style.top).toBe("568px");
    // The top card "b" has no back layout: the plain pile with the count.
    expect(deck.textContent).toBe("Deck (3)");
  });

  it("draws the top card to the middle, ignores clicks during the flight, and draws again after it", async () => {
    show([card("a", "full"), card("b", "full")]);
    await waitFor(() => expect(within(screen.getByTestId("deck")).getByAltText("a")).toBeTruthy());
    fireEvent.click(screen.getByTestId("deck"));
    expect(counter()).toBe("Cards: 1");
    expect(tableCards().map((c) => c.dataset.cardId)).toEqual(["a"]);
    expect(tableCards()[0].style.transform).toBe("translate(420px,238px)");
    expect(tableCards()[0].dataset.face).toBe("back");
    const flying = screen.getByTestId("flying-card");
    expect(flying.style.getPropertyValue("--start-x")).toBe("900px");
    expect(flying.style.getPropertyValue("--end-y")).toBe("238px");
    // At once, while the card is surely still in flight (on a busy machine
    // the wait for the next picture can outlast the flight).
    fireEvent.click(screen.getByTestId("deck"));
    expect(counter()).toBe("Cards: 1");
    // The pile now shows the new top card's back.
    await waitFor(() => expect(within(screen.getByTestId("deck")).getByAltText("b")).toBeTruthy());

    await waitFor(() => expect(screen.queryByTestId("flying-card")).toBeNull(), { timeout: 10_000 });
    fireEvent.click(screen.getByTestId("deck"));
    expect(counter()).toBe("Cards: 0");
    expect(screen.queryByTestId("deck")).toBeNull();
    expect(tableCards()).toHaveLength(2);
  });

  it("gathers and reshuffles on Reset Table, ending a flight at once", async () => {
    const user = userEvent.setup();
    show([card("a", "full"), card("b", "full")]);
    fireEvent.click(screen.getByTestId("deck"));
    await user.click(screen.getByRole("button", { name: "Reset Table" }));
    expect(screen.queryByTestId("flying-card")).toBeNull();
    expect(tableCards()).toHaveLength(0);
    expect(counter()).toBe("Cards: 2");
  });

  it("keeps the table when the window only grows taller, and starts over when it grows wider", async () => {
    show([card("a", "full"), card("b", "full")]);
    fireEvent.click(screen.getByTestId("deck"));
    tableSize.height = 900;
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(screen.getByTestId("deck").style.top).toBe("768px");
    expect(tableCards()).toHaveLength(1);
    tableSize.width = 1200;
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(tableCards()).toHaveLength(0);
    expect(counter()).toBe("Cards: 2");
  });

  it("shows nothing to draw without cards", async () => {
    const user = userEvent.setup();
    show([]);
    expect(counter()).toBe("Cards: 0");
    expect(screen.queryByTestId("deck")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Reset Table" }));
    expect(counter()).toBe("Cards: 0");
  });
});

describe("table cards", () => {
  async function drawn(cards: Card[]) {
    show(cards);
    fireEvent.click(screen.getByTestId("deck"));
    await waitFor(() => expect(screen.queryByTestId("flying-card")).toBeNull(), { timeout: 10_000 });
    return tableCards()[0];
  }

  function pressAndRelease(element: HTMLElement, heldMs: number, travel: number) {
    const now = vi.spyOn(Date, "now").mockReturnValue(10_000);
    fireEvent.mouseDown(element, { clientX: 100, clientY: 100, button: 0 });
    now.mockReturnValue(10_000 + heldMs);
    fireEvent.mouseUp(document, { clientX: 100 + travel, clientY: 100, button: 0 });
    now.mockRestore();
  }

  it.each([
    ["a quick still click turns it over", 50, 0, "front"],
    ["a press held over 200 ms does not", 250, 0, "back"],
    ["a press moved over 5 pixels does not", 50, 6, "back"],
  ])("%s", async (_case, held, travel, face) => {
    const tile = await drawn([card("a", "full")]);
    pressAndRelease(tile, held, travel);
    await wait(30);
    expect(tableCards()[0].dataset.face).toBe(face);
  });

  it("turns over on a quick click whose release the page handles late", async () => {
    const tile = await drawn([card("a", "full")]);
    const at = (make: typeof createEvent.mouseDown, target: Element | Document, timeStamp: number) => {
      const event = make(target, { clientX: 100, clientY: 100, button: 0 });
      Object.defineProperty(event, "timeStamp", { value: timeStamp });
      fireEvent(target, event);
    };
    const now = vi.spyOn(Date, "now").mockReturnValue(10_000);
    at(createEvent.mouseDown, tile, 10_000);
    // The page was busy: its clock reads long after the person let go 50 ms after the press.
    now.mockReturnValue(10_900);
    at(createEvent.mouseUp, document, 10_050);
    now.mockRestore();
    await wait(30);
    expect(tableCards()[0].dataset.face).toBe("front");
  });

  it.each(["Enter", " "])("turns over when %j is pressed on it", async (key) => {
    const tile = await drawn([card("a", "full")]);
    fireEvent.keyDown(tile, { key });
    await wait(30);
    expect(tableCards()[0].dataset.face).toBe("front");
  });

  it("stays where a drag leaves it, still above the pile and in drawing order", async () => {
    const tile = await drawn([card("a", "full"), card("b", "full")]);
    fireEvent.mouseDown(tile, { clientX: 100, clientY: 100, button: 0 });
    fireEvent.mouseMove(document, { clientX: 150, clientY: 400 });
    fireEvent.mouseUp(document, { clientX: 150, clientY: 400 });
    await wait(30);
    expect(tableCards()[0].style.transform).toBe("translate(470px,538px)");
    expect(tableCards()[0].dataset.face).toBe("back");
    fireEvent.click(screen.getByTestId("deck"));
    expect(tableCards().map((c) => c.dataset.cardId)).toEqual(["a", "b"]);
    expect(tableCards()[0].style.transform).toBe("translate(470px,538px)");
  });

  // A busy page takes several moves before React gets to draw: the card is
  // where the pointer is, not where the moves it drew add up to.
  it("follows the pointer through moves the page takes before it draws again", async () => {
    const tile = await drawn([card("a", "full")]);
    // Dispatched as the browser does, outside act(), so nothing is drawn between them.
    const send = (target: EventTarget, type: string, clientX: number, clientY: number) =>
      target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX, clientY, button: 0 }));
    send(tile, "mousedown", 100, 100);
    send(document, "mousemove", 120, 200);
    send(document, "mousemove", 140, 300);
    send(document, "mousemove", 150, 400);
    await act(() => wait(30));
    expect(tableCards()[0].style.transform).toBe("translate(470px,538px)");
    send(document, "mousemove", 160, 410);
    send(document, "mouseup", 170, 420);
    await act(() => wait(30));
    expect(tableCards()[0].style.transform).toBe("translate(490px,558px)");
    expect(tableCards()[0].dataset.face).toBe("back");
  });

  it.each([
    ["past the bottom right", 9_000, 9_000, "translate(1000px,700px)"],
    ["past the top left", -9_000, -9_000, "translate(0px,0px)"],
  ])("stays on the table when dragged %s", async (_case, clientX, clientY, transform) => {
    const tile = await drawn([card("a", "full")]);
    fireEvent.mouseDown(tile, { clientX: 100, clientY: 100, button: 0 });
    fireEvent.mouseMove(document, { clientX, clientY });
    fireEvent.mouseUp(document, { clientX, clientY });
    await wait(30);
    // jsdom gives the card no size, so its corner may reach the table's far edge.
    expect(tableCards()[0].style.transform).toBe(transform);
  });

  it("turns a card without a back layout over to a plain back", async () => {
    const tile = await drawn([card("a", "frontOnly")]);
    expect(within(tile).getByTestId("plain-back")).toBeTruthy();
    pressAndRelease(tile, 50, 0);
    await wait(30);
    expect(tableCards()[0].dataset.face).toBe("front");
  });

  it("lays a card of a missing category down as the grey tile with its id", async () => {
    const tile = await drawn([card("lost-9", "nowhere")]);
    expect(tile.textContent).toBe("Missing data for card lost-9");
    expect(tile.dataset.face).toBeUndefined();
  });
});

describe("background", () => {
  it("applies a chosen image and goes back to dark green", async () => {
    const user = userEvent.setup();
    URL.createObjectURL = vi.fn(() => "blob:ombrelvistan://localhost/bg");
    URL.revokeObjectURL = vi.fn();
    show([card("a", "full")]);
    const table = screen.getByTestId("card-table");
    expect(table.style.backgroundColor).toBe("rgb(22, 101, 52)");

    await user.click(screen.getByRole("button", { name: "Change table background" }));
    const dialog = await screen.findByRole("dialog", { name: "Change Table Background" });
    expect((within(dialog).getByRole("button", { name: "Apply Background" }) as HTMLButtonElement).disabled).toBe(true);
    await user.upload(
      within(dialog).getByLabelText("Background image"),
      new File(["x"], "felt.png", { type: "image/png" }),
    );
    expect(within(dialog).getByText("Selected: felt.png")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Apply Background" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(table.style.backgroundImage).toContain("blob:ombrelvistan://localhost/bg");

    await user.click(screen.getByRole("button", { name: "Change table background" }));
    expect(await screen.findByText("Selected: felt.png")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Reset to Default" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(table.style.backgroundColor).toBe("rgb(22, 101, 52)");
    expect(table.style.backgroundImage).toBe("");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:ombrelvistan://localhost/bg");
  });
});

describe("page", () => {
  it("frames the table with the title Card Table", () => {
    window.matchMedia = ((query: string) => ({
      matches: false,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    })) as unknown as typeof window.matchMedia;
    const value: UserContextValue = {
      appData: data([]),
      setData: async () => {},
      realSetData: () => {},
      loadProjectIntoState: async () => {},
    };
    render(
      <UserContext.Provider value={value}>
        <CardRenderProvider value={{ project: undefined, generateCard }}>
          <MemoryRouter>
            <CardTable />
          </MemoryRouter>
        </CardRenderProvider>
      </UserContext.Provider>,
    );
    expect(screen.getByRole("heading", { name: "Card Table" })).toBeTruthy();
    expect(screen.getByTestId("card-table")).toBeTruthy();
  });
});
