import "@testing-library/jest-dom/vitest";
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { z } from "zod";

import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "./Form";
import { Input } from "./Input";

afterEach(cleanup);

const schema = z.object({
  title: z.string().min(1, "Title is required"),
  email: z.string().email("Enter an email"),
});

// Two fields: "title" has an empty message slot, "email" puts its own text in it.
function Fixture() {
  const form = useForm<z.infer<typeof schema>>({
    resolver: zodResolver(schema),
    defaultValues: { title: "", email: "" },
  });
  return (
    <Form {...form}>
      <form onSubmit={form.handleSubmit(() => {})}>
        <FormField
          control={form.control}
          name="title"
          render={({ field }) => (
            <FormItem data-testid="item-title">
              <FormLabel>Title</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
              <FormDescription>Shown on the card</FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="email"
          render={({ field }) => (
            <FormItem data-testid="item-email">
              <FormLabel>Email</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
              <FormDescription>For receipts</FormDescription>
              <FormMessage>We never share it</FormMessage>
            </FormItem>
          )}
        />
        <button type="submit">Save</button>
      </form>
    </Form>
  );
}

type Step = "untouched" | "failed submit" | "corrected";

async function reach(step: Step) {
  const user = userEvent.setup();
  render(<Fixture />);
  if (step === "untouched") return;
  await user.click(screen.getByRole("button", { name: "Save" }));
  await screen.findByText("Title is required");
  if (step === "corrected") {
    await user.type(screen.getByLabelText("Title"), "Dragon");
    await user.type(screen.getByLabelText("Email"), "a@b.co");
    await waitFor(() => expect(screen.queryByText("Title is required")).toBeNull());
  }
}

describe("form wiring", () => {
  it.each<[Step, "title" | "email", string | null]>([
    ["untouched", "title", null],
    ["untouched", "email", "We never share it"],
    ["failed submit", "title", "Title is required"],
    ["failed submit", "email", "Enter an email"],
    ["corrected", "title", null],
    ["corrected", "email", "We never share it"],
  ])("%s: %s shows message %j and is described accordingly", async (step, name, message) => {
    await reach(step);
    const item = screen.getByTestId(`item-${name}`);
    const label = item.querySelector("label")!;
    const control = screen.getByLabelText(label.textContent!);
    const description = item.querySelector("[data-slot=form-description]")!;
    const messageEl = item.querySelector("[data-slot=form-message]");
    const invalid = step === "failed submit";

    // The label targets the control itself, not a wrapper.
    expect(control.tagName).toBe("INPUT");
    expect(label).toHaveAttribute("for", control.id);
    expect(control.id).toMatch(/-form-item$/);
    const itemId = control.id.slice(0, -"-form-item".length);
    expect(description.id).toBe(`${itemId}-form-item-description`);

    if (message === null) {
      expect(messageEl).toBeNull();
    } else {
      expect(messageEl).toHaveTextContent(message);
      expect(messageEl!.id).toBe(`${itemId}-form-item-message`);
    }
    expect(control).toHaveAttribute("aria-invalid", String(invalid));
    expect(control.getAttribute("aria-describedby")).toBe(
      invalid ? `${description.id} ${itemId}-form-item-message` : description.id,
    );
    expect(label).toHaveAttribute("data-error", String(invalid));
  });

  it("gives every item its own ids", async () => {
    await reach("failed submit");
    const ids = [...document.querySelectorAll("[id]")].map((el) => el.id);
    expect(ids).toHaveLength(6);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("refuses parts placed outside a field", () => {
    function Orphan() {
      const form = useForm();
      return (
        <Form {...form}>
          <FormItem>
            <FormLabel>Lost</FormLabel>
          </FormItem>
        </Form>
      );
    }
    const quiet = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Orphan />)).toThrow("useFormField should be used within <FormField>");
    } finally {
      console.error = quiet;
    }
  });
});
