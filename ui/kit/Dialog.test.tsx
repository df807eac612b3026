import "@testing-library/jest-dom/vitest";
import { afterEach, describe, expect, it, vi } from "vitest";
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

afterEach(cleanup);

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
    await user.click(screen.getByRole("button", { name: "Open" }));
    await user.click(document.querySelector("[data-slot$=-overlay]")!);
    expect(screen.queryByRole("dialog")).toBeNull();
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
