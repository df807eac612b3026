// A colour value as the keyboard sets it: typed into the text beside the
// picker, a key at a time, in Chromium.
import "../index.css";
import { cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { userEvent } from "vitest/browser";
import { afterEach, describe, expect, it } from "vitest";

import { ColorField, sixDigitColour, sixOrEightDigitColour } from "./ColorField";

afterEach(cleanup);

function Field({ start, accept }: { start: string; accept: (typed: string) => string | undefined }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <ColorField
        label="Tint"
        value={value}
        pickerValue={value.slice(0, 7)}
        onPick={setValue}
        accept={accept}
        onText={setValue}
      />
      <output data-testid="stored">{value}</output>
      <button>elsewhere</button>
    </>
  );
}

const stored = () => screen.getByTestId("stored").textContent;
const text = () => screen.getByRole("textbox", { name: "Tint text" }) as HTMLInputElement;

describe("a colour's text", () => {
  it.each([
    ["six digits", sixDigitColour, "#1A2b3C", "#1a2b3c"],
    ["six of six or eight digits", sixOrEightDigitColour, "#1A2b3C", "#1a2b3c"],
    ["eight digits", sixOrEightDigitColour, "#1A2b3C80", "#1a2b3c80"],
  ])("takes %s as typed, in lower case", async (_case, accept, typed, taken) => {
    render(<Field start="#000000" accept={accept} />);
    await userEvent.tripleClick(text());
    await userEvent.keyboard(typed);
    expect(stored()).toBe(taken);
    expect(text().getAttribute("aria-invalid")).toBeNull();
    expect((screen.getByLabelText("Tint") as HTMLInputElement).value).toBe(taken.slice(0, 7));
  });

  it("keeps what is typed half-way, marked invalid, and changes nothing until it is a colour", async () => {
    render(<Field start="#000000" accept={sixDigitColour} />);
    await userEvent.tripleClick(text());
    await userEvent.keyboard("#12");
    expect(text().value).toBe("#12");
    expect(text().getAttribute("aria-invalid")).toBe("true");
    expect(stored()).toBe("#000000");
    await userEvent.keyboard("ab56");
    expect(stored()).toBe("#12ab56");
    await userEvent.keyboard("7");
    expect(stored()).toBe("#12ab56");
    // Leaving it shows the value it holds.
    await userEvent.click(screen.getByRole("button", { name: "elsewhere" }));
    expect(text().value).toBe("#12ab56");
    expect(text().getAttribute("aria-invalid")).toBeNull();
  });

  it("is reached by the Tab key from the picker and shows a pick", async () => {
    render(<Field start="#000000" accept={sixDigitColour} />);
    const picker = screen.getByLabelText("Tint") as HTMLInputElement;
    picker.focus();
    await userEvent.tab();
    expect(document.activeElement).toBe(text());
    await userEvent.fill(picker, "#00ff00");
    expect(stored()).toBe("#00ff00");
    expect(text().value).toBe("#00ff00");
  });
});
