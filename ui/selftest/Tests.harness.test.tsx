// @vitest-environment jsdom
// The self-test page over the real host services through the harness; only
// the fetch of the page's own image stands in for the web view's.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import type { Harness } from "../native/testing/harness";
import { useHarness } from "../native/testing/useHarness";
import { CreateProject, DeleteProject, ListProjects } from "../storage";
import { isHeld } from "./locks";
import { INVALID_PROJECT_PRESENT } from "./suites/projectSuites";
import { Case, Tests } from "./Tests";
import { file, tests } from "./tests";

let h: Harness;
// Through a variable: the bundler would take `new URL("…", import.meta.url)`
// for an asset of the page.
const here = import.meta.url;
const iconBytes = readFileSync(new URL("../public/assets/ovIcon-H1S3DcSK.png", here));

const running = useHarness();
beforeAll(async () => {
  h = running.harness;
  vi.stubGlobal("fetch", async (url: string) => {
    if (url !== file) return { ok: false, status: 404 };
    return {
      ok: true,
      status: 200,
      arrayBuffer: async () =>
        iconBytes.buffer.slice(iconBytes.byteOffset, iconBytes.byteOffset + iconBytes.byteLength),
    };
  });
});
afterAll(() => {
  vi.unstubAllGlobals();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const names = tests.map((test) => test.name);
const card = (name: string) => screen.getByTestId(`case-${name}`);
const noneHeld = () => waitFor(() => expect(names.filter(isHeld)).toEqual([]), { timeout: 30_000 });
const allSettled = () =>
  waitFor(() => expect(screen.queryAllByText("Awaiting Test Results")).toEqual([]), { timeout: 30_000 });
const projectsFolder = () => join(h.dataDir, "user-projects");

describe("self-test page", () => {
  it("shows only its title and the button before the first press", () => {
    render(<Tests />);
    expect(screen.getByText("Tests")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Run Tests" })).toBeTruthy();
    expect(screen.queryAllByTestId(/^case-/)).toEqual([]);
  });

  it("runs every suite together and shows each one passed with its duration", async () => {
    render(<Tests />);
    await userEvent.click(screen.getByRole("button", { name: "Run Tests" }));
    expect(screen.getAllByTestId(/^case-/).map((each) => each.dataset.testid)).toEqual(names.map((n) => `case-${n}`));
    await allSettled();
    for (const name of names) {
      const shown = within(card(name));
      expect(shown.getByText(name)).toBeTruthy();
      expect(shown.getByText("Test Passed")).toBeTruthy();
      expect(shown.getByRole("img", { name: "Passed" })).toBeTruthy();
      expect(shown.getByText(/^Test took \d+\.\d\d seconds?$/)).toBeTruthy();
    }
    expect(await ListProjects()).toEqual([]);
    expect(readdirSync(projectsFolder())).toEqual([]);
  }, 60_000);

  it("shows a left-behind project's failure and refuses to touch a folder named invalid project", async () => {
    const left = await CreateProject("temporary3");
    const folder = join(projectsFolder(), "invalid project");
    mkdirSync(folder);
    render(<Tests />);
    await userEvent.click(screen.getByRole("button", { name: "Run Tests" }));
    await allSettled();
    const failed = names.filter((name) => within(card(name)).queryByText("Test Failed"));
    expect(failed).toEqual(["DatabaseCardsTests", "ProjectListTests"]);
    expect(within(card("DatabaseCardsTests")).getByText("Project temporary3 already exists")).toBeTruthy();
    expect(within(card("DatabaseCardsTests")).getByRole("img", { name: "Failed" })).toBeTruthy();
    expect(within(card("DatabaseCardsTests")).getByText(/^Test took \d+\.\d\d seconds?$/)).toBeTruthy();
    expect(within(card("ProjectListTests")).getByText(INVALID_PROJECT_PRESENT)).toBeTruthy();
    expect(existsSync(folder)).toBe(true);
    rmSync(folder, { recursive: true });
    await DeleteProject(left);
    expect(await ListProjects()).toEqual([]);
  }, 60_000);

  it("a press while suites run gives fresh cards; those still running stay awaiting", async () => {
    render(<Tests />);
    const run = screen.getByRole("button", { name: "Run Tests" });
    await userEvent.click(run);
    expect(names.every(isHeld)).toBe(true);
    await userEvent.click(run);
    await waitFor(() => expect(screen.getAllByTestId(/^case-/)).toHaveLength(names.length));
    await noneHeld();
    // The earlier runs finished, but these cards never started theirs.
    await act(() => new Promise((settle) => setTimeout(settle, 50)));
    expect(screen.getAllByText("Awaiting Test Results")).toHaveLength(names.length);
    await userEvent.click(run);
    await waitFor(() => expect(screen.getAllByText("Test Passed")).toHaveLength(names.length), { timeout: 30_000 });
    expect(await ListProjects()).toEqual([]);
  }, 60_000);
});

describe("result card", () => {
  const start = 1_700_000_000_000;

  it.each([
    [1000, "Test took 1.00 second"],
    [1004, "Test took 1.00 seconds"],
    [1005, "Test took 1.01 seconds"],
    [12_340, "Test took 12.34 seconds"],
  ])("a run of %i ms reads %s", async (ms, text) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(start);
    render(<Case test={{ name: `timed ${ms}`, run: async () => void vi.setSystemTime(start + ms) }} />);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByText("Test Passed")).toBeTruthy();
  });

  it.each([
    ["an error", new Error("Card wasn't saved"), "Card wasn't saved"],
    // A native refusal arrives as a bare text: it carries no message.
    ["a host's bare text", "Command plugin:fs|remove not allowed by ACL", ""],
    ["a record without a message", { code: 5 }, ""],
  ])("shows the message of %s", async (what, failure, message) => {
    render(
      <Case
        test={{
          name: `failing with ${what}`,
          run: async () => {
            throw failure;
          },
        }}
      />,
    );
    const failed = await screen.findByText("Test Failed");
    const lines = [...failed.parentElement!.querySelectorAll("p")].map((line) => line.textContent);
    expect(lines).toEqual(["Test Failed", message, expect.stringMatching(/^Test took 0\.\d\d seconds$/)]);
  });

  it("awaits with the spinner while its suite runs", async () => {
    let finish!: () => void;
    render(<Case test={{ name: "slow", run: () => new Promise<void>((settle) => (finish = settle)) }} />);
    expect(screen.getByText("Awaiting Test Results")).toBeTruthy();
    expect(document.querySelector('[data-slot="loading-spinner"]')?.getAttribute("class")).toContain("animate-spin");
    expect(screen.queryByRole("img", { name: /Passed|Failed/ })).toBeNull();
    act(() => finish());
    expect(await screen.findByText("Test Passed")).toBeTruthy();
    expect(isHeld("slow")).toBe(false);
  });
});
