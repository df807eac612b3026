import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";

import { oneClick, useOneAtATime } from "./press";

afterEach(cleanup);

// A click as the browser reports it: detail is its place in a run of quick
// clicks (2 for the second click of a double click), 0 for Enter or Space.
const press = (detail: number) => fireEvent.click(screen.getByRole("button"), { detail });

describe("oneClick", () => {
  it.each([
    [[1], 1],
    [[1, 2], 1],
    [[1, 2, 3], 1],
    // Two single clicks further apart than a double click: two intents.
    [[1, 1], 2],
    // Keys have no click count.
    [[0, 0], 2],
  ])("clicks of counts %j run the handler %i time(s)", (counts, runs) => {
    const handler = vi.fn();
    render(<button onClick={oneClick(handler)}>Delete</button>);
    for (const detail of counts) press(detail);
    expect(handler).toHaveBeenCalledTimes(runs);
  });
});

function Waiting({ action }: { action: () => Promise<unknown> }) {
  const oneAtATime = useOneAtATime();
  return (
    <button aria-disabled={oneAtATime.busy || undefined} onClick={oneAtATime(action)}>
      Export
    </button>
  );
}

describe("useOneAtATime", () => {
  it("says the button takes no press while its action runs, and no longer once it has ended", async () => {
    let finish = () => {};
    render(<Waiting action={() => new Promise<void>((resolve) => (finish = resolve))} />);
    const button = screen.getByRole("button");
    expect(button.getAttribute("aria-disabled")).toBeNull();
    press(1);
    await vi.waitFor(() => expect(button.getAttribute("aria-disabled")).toBe("true"));
    finish();
    await vi.waitFor(() => expect(button.getAttribute("aria-disabled")).toBeNull());
  });

  it("ignores presses while the action runs and takes the next one after it ends, however it ended", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    let finish: (outcome: "resolve" | "reject") => void = () => {};
    const action = vi.fn(
      () =>
        new Promise<void>((resolve, reject) => {
          finish = (outcome) => (outcome === "resolve" ? resolve() : reject(new Error("the disk is full")));
        }),
    );
    render(<Waiting action={action} />);

    press(1);
    press(2);
    press(1);
    press(0);
    expect(action).toHaveBeenCalledTimes(1);

    finish("reject");
    await vi.waitFor(() => expect(logged).toHaveBeenCalled());
    press(1);
    expect(action).toHaveBeenCalledTimes(2);
    finish("resolve");
    await new Promise((resolve) => setTimeout(resolve, 0));
    press(0);
    expect(action).toHaveBeenCalledTimes(3);
    logged.mockRestore();
  });

  it("drops the second click of a double click even when the action has already ended", async () => {
    const action = vi.fn(() => Promise.resolve());
    render(<Waiting action={action} />);
    press(1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    press(2);
    expect(action).toHaveBeenCalledTimes(1);
  });

  it("is free again after an action that throws before its first wait", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const action = vi.fn((): Promise<void> => {
      throw new Error("no project");
    });
    render(<Waiting action={action} />);
    press(1);
    await vi.waitFor(() => expect(logged).toHaveBeenCalledTimes(1));
    press(1);
    expect(action).toHaveBeenCalledTimes(2);
    await vi.waitFor(() => expect(logged).toHaveBeenCalledTimes(2));
    logged.mockRestore();
  });
});
