import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it } from "vitest";

import { UserContext, type UserContextValue } from "../frame/UserContext";
import { emptyProjectData } from "../storage/types";
import { HelpPage } from "./HelpPage";
import { helpTopics } from "./helpTopics";

const state: UserContextValue = {
  appData: { ...emptyProjectData(), projectName: "Deck" },
  setData: async () => {},
  realSetData: () => {},
  loadProjectIntoState: async () => {},
};

afterEach(cleanup);

function show() {
  render(
    <UserContext.Provider value={state}>
      <MemoryRouter>
        <HelpPage />
      </MemoryRouter>
    </UserContext.Provider>,
  );
}

const topicPanel = () => screen.getByRole("heading", { name: "Help Topics" }).parentElement!;
const selectedTopics = () =>
  within(topicPanel())
    .getAllByRole("button")
    .filter((button) => button.getAttribute("aria-pressed") === "true")
    .map((button) => button.textContent);
const crumbs = () => [...document.querySelectorAll('[data-slot="breadcrumb-item"]')].map((item) => item.textContent);
const sectionButtons = () =>
  within(document.querySelector('[data-slot="help-sections"]') as HTMLElement).getAllByRole("button");
const selectedSection = () =>
  sectionButtons()
    .filter((b) => b.getAttribute("aria-pressed") === "true")
    .map((b) => b.textContent);

// Clicks through the whole frame are slow in jsdom when every layer runs at once.
describe("help centre", { timeout: 20_000 }, () => {
  it("opens at Overview and Introduction, framed and titled", () => {
    show();
    expect(screen.getByRole("heading", { name: "Help Center" })).toBeTruthy();
    expect(
      within(topicPanel())
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Overview", "Card Viewer", "Category Management", "Layout Editor", "Print", "Card Table", "Settings"]);
    expect(selectedTopics()).toEqual(["Overview"]);
    expect(crumbs()).toEqual(["Help Center", "Overview", "Introduction"]);
    expect(selectedSection()).toEqual(["Introduction"]);
    expect(screen.getByText("Welcome to the Ombrelvistan!")).toBeTruthy();
    // The frame's sidebar is there too.
    expect(screen.getByRole("button", { name: "Deck" })).toBeTruthy();
  });

  it("a topic opens at its first section, and its section id does not select another topic", async () => {
    show();
    await userEvent.click(within(topicPanel()).getByRole("button", { name: "Card Viewer" }));
    expect(selectedTopics()).toEqual(["Card Viewer"]);
    expect(crumbs()).toEqual(["Help Center", "Card Viewer", "Card Viewer Overview"]);
    expect(sectionButtons().map((b) => b.textContent)).toEqual([
      "Card Viewer Overview",
      "Text Editor",
      "Symbol Integration",
    ]);
    expect(screen.getByText("Card Viewer: Your Design Window")).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Symbol Integration" }));
    expect(crumbs()).toEqual(["Help Center", "Card Viewer", "Symbol Integration"]);
    expect(screen.getByText("Dynamic Symbol Management")).toBeTruthy();
    // Choosing the chosen topic again goes back to its first section.
    await userEvent.click(within(topicPanel()).getByRole("button", { name: "Card Viewer" }));
    expect(crumbs()).toEqual(["Help Center", "Card Viewer", "Card Viewer Overview"]);
  });

  it("the breadcrumb's Help Center leads back to Overview and Introduction", async () => {
    show();
    await userEvent.click(within(topicPanel()).getByRole("button", { name: "Print" }));
    await userEvent.click(screen.getByRole("button", { name: "Print Preview" }));
    expect(crumbs()).toEqual(["Help Center", "Print", "Print Preview"]);
    expect(screen.getByText("Visualize Before Printing")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Help Center" }));
    expect(selectedTopics()).toEqual(["Overview"]);
    expect(crumbs()).toEqual(["Help Center", "Overview", "Introduction"]);
  });

  it("starts at Introduction again when shown anew", async () => {
    show();
    await userEvent.click(within(topicPanel()).getByRole("button", { name: "Settings" }));
    cleanup();
    show();
    expect(crumbs()).toEqual(["Help Center", "Overview", "Introduction"]);
  });

  const everySection = helpTopics.flatMap((topic) => topic.sections.map((section) => [topic, section] as const));

  it.each(
    everySection.map(([topic, section]) => [topic.title, section.title, section.content.heading, topic, section]),
  )("%s / %s shows its heading %s", async (_topicTitle, sectionTitle, heading, topic) => {
    show();
    await userEvent.click(within(topicPanel()).getByRole("button", { name: topic.title }));
    await userEvent.click(screen.getByRole("button", { name: sectionTitle }));
    expect(crumbs()).toEqual(["Help Center", topic.title, sectionTitle]);
    expect(screen.getByRole("heading", { name: sectionTitle })).toBeTruthy();
    expect(screen.getByText(heading)).toBeTruthy();
  });

  it("shows the Getting Started path as six numbered steps", async () => {
    show();
    await userEvent.click(screen.getByRole("button", { name: "Getting Started" }));
    const steps = [...document.querySelectorAll('[data-slot="help-timeline"] > li')];
    expect(steps.map((step) => step.querySelector("p")?.textContent)).toEqual([
      "Category Setup",
      "Card Creation",
      "Layout Design",
      "Text Refinement",
      "Card Table Simulation",
      "Finalization & Sharing",
    ]);
    expect(steps.map((step) => step.querySelector("span")?.textContent)).toEqual(["1", "2", "3", "4", "5", "6"]);
  });
});
