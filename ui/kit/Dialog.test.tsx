import "@testing-library/jest-dom/vitest";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";

import { Dialog, DialogContent, DialogDescription, DialogTitle, DialogTrigger } from "./Dialog";
import { Sheet, SheetContent, SheetDescription, SheetTitle, SheetTrigger } from "./Sheet";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
  AlertDialogTrigger,
} from "./AlertDialog";
import { isSecondPress } from "./outsidePress";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// The page's clock as events carry it, set by each press: how long a render
// between two presses takes on a busy machine is no part of what they mean.
let now = 0;
beforeEach(() => {
  now = 1000;
  vi.spyOn(Event.prototype, "timeStamp", "get").mockImplementation(() => now);
});

// A press of the left button at a place in the window, `after` ms after the last one.
function press(
  user: ReturnType<typeof userEvent.setup>,
  target: Element,
  clientX: number,
  clientY: number,
  after = 1000,
) {
  now += after;
  return user.pointer({ keys: "[MouseLeft]", target, coords: { clientX, clientY } });
}

function DialogFixture({ onOpenChange }: { onOpenChange: (open: boolean) => void }) {
  return (
    <Dialog onOpenChange={onOpenChange}>
      <DialogTrigger>Open</DialogTrigger>
      <DialogContent>
        <DialogTitle>Rename</DialogTitle>
        <DialogDescription>Pick a new name</DialogDescription>
        <button>Body button</button>
      </DialogContent>
    </Dialog>
  );
}

function SheetFixture({ onOpenChange, side }: { onOpenChange: (open: boolean) => void; side?: "left" | "top" }) {
  return (
    <Sheet onOpenChange={onOpenChange}>
      <SheetTrigger>Open</SheetTrigger>
      <SheetContent side={side}>
        <SheetTitle>Filters</SheetTitle>
        <SheetDescription>Narrow the list</SheetDescription>
        <button>Body button</button>
      </SheetContent>
    </Sheet>
  );
}

describe.each([
  ["dialog", (f: (open: boolean) => void) => <DialogFixture onOpenChange={f} />, "after"],
  ["sheet", (f: (open: boolean) => void) => <SheetFixture onOpenChange={f} />, "before"],
  ["left sheet", (f: (open: boolean) => void) => <SheetFixture onOpenChange={f} side="left" />, "before"],
])("%s", (_name, draw, closePlace) => {
  it(`carries one "Close" button ${closePlace} its content that closes it`, async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    render(draw(onOpenChange));
    await user.click(screen.getByRole("button", { name: "Open" }));

    const panel = screen.getByRole("dialog");
    expect(panel).toHaveAccessibleName(/^(Rename|Filters)$/);
    const close = screen.getAllByRole("button", { name: "Close" });
    expect(close).toHaveLength(1);
    const body = screen.getByRole("button", { name: "Body button" });
    const order = close[0].compareDocumentPosition(body);
    expect(
      order & (closePlace === "after" ? Node.DOCUMENT_POSITION_PRECEDING : Node.DOCUMENT_POSITION_FOLLOWING),
    ).toBeTruthy();

    await user.click(close[0]);
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes on a click outside it", async () => {
    const user = userEvent.setup();
    render(draw(() => {}));
    await press(user, screen.getByRole("button", { name: "Open" }), 20, 20);
    await press(user, document.querySelector("[data-slot$=-overlay]")!, 300, 200);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  // Its second click lands on the overlay that the first one opened under the pointer.
  it("stays open after a double click on what opened it, and closes on a click outside after it", async () => {
    const user = userEvent.setup();
    render(draw(() => {}));
    await press(user, screen.getByRole("button", { name: "Open" }), 20, 20);
    await press(user, document.querySelector("[data-slot$=-overlay]")!, 21, 20, 120);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await press(user, document.querySelector("[data-slot$=-overlay]")!, 300, 200);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes on a press where it was opened, once past the double-click time", async () => {
    const user = userEvent.setup();
    render(draw(() => {}));
    await press(user, screen.getByRole("button", { name: "Open" }), 20, 20);
    await press(user, document.querySelector("[data-slot$=-overlay]")!, 20, 20, 700);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("stays open for a press on what stands above every overlay", async () => {
    const user = userEvent.setup();
    render(
      <>
        {draw(() => {})}
        <div data-above-overlays="" style={{ pointerEvents: "auto" }}>
          <button>Try again</button>
        </div>
      </>,
    );
    await press(user, screen.getByRole("button", { name: "Open" }), 20, 20);
    await press(user, screen.getByRole("button", { name: "Try again", hidden: true }), 300, 200);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});

describe("a second press", () => {
  const first = { time: 1000, x: 50, y: 50 };
  it.each([
    ["the same place soon after", { time: 1200, x: 50, y: 50 }, true],
    ["a few pixels off", { time: 1400, x: 55, y: 44 }, true],
    ["too late", { time: 1500, x: 50, y: 50 }, false],
    ["elsewhere", { time: 1100, x: 70, y: 50 }, false],
    ["before the first", { time: 900, x: 50, y: 50 }, false],
  ])("at %s is %s the double click's second", (_case, second, repeated) => {
    expect(isSecondPress(first, second)).toBe(repeated);
  });
  it("is never one without a first press", () => {
    expect(isSecondPress(undefined, first)).toBe(false);
  });
});

describe("alert dialog", () => {
  function Fixture({ onOpenChange }: { onOpenChange: (open: boolean) => void }) {
    return (
      <AlertDialog onOpenChange={onOpenChange}>
        <AlertDialogTrigger>Delete</AlertDialogTrigger>
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>Delete the project?</AlertDialogTitle>
            <AlertDialogDescription>This cannot be undone.</AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel>Keep</AlertDialogCancel>
            <AlertDialogAction>Delete it</AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    );
  }

  it("has no close button, focuses cancel and ignores a click outside", async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    render(<Fixture onOpenChange={onOpenChange} />);
    await user.click(screen.getByRole("button", { name: "Delete" }));

    expect(screen.getByRole("alertdialog")).toHaveAccessibleName("Delete the project?");
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    expect(screen.getByRole("button", { name: "Keep" })).toHaveFocus();

    await user.click(document.querySelector("[data-slot=alert-dialog-overlay]")!);
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();
    expect(onOpenChange).not.toHaveBeenCalledWith(false);
  });

  it.each([
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    [
      "cancel",
      async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Keep" })),
    ],
    [
      "action",
      async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Delete it" })),
    ],
  ])("closes through %s", async (_name, act) => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    render(<Fixture onOpenChange={onOpenChange} />);
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await act(user);
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
