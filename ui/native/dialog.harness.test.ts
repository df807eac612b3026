import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { confirm, message, open, save } from "./dialog";
import { defaultTransport, setTransport } from "./invoke";
import { startHarness, type Harness } from "./testing/harness";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
  setTransport(harness.transport);
});

afterAll(async () => {
  setTransport(defaultTransport());
  await harness?.stop();
});

describe("dialog wrappers", () => {
  it("open and save answer the picked path, or null when cancelled", async () => {
    const picked = `${harness.home}/a.json`;
    await harness.dialog([picked, null, `${harness.home}/b.zip`]);
    await expect(open({ filters: [{ name: "JSON", extensions: ["json"] }] })).resolves.toBe(picked);
    await expect(save({ defaultPath: "b.zip" })).resolves.toBeNull();
    await expect(save({ defaultPath: "b.zip" })).resolves.toBe(`${harness.home}/b.zip`);
    await expect(open()).resolves.toBeNull();
  });

  it.each<[string, boolean[], boolean]>([
    ["accepted", [true], true],
    ["declined", [false], false],
    ["not answered", [], false],
  ])("confirm %s", async (_name, answers, expected) => {
    await harness.dialog(answers);
    await expect(confirm("Delete the project?", { title: "Delete", kind: "warning" })).resolves.toBe(expected);
  });

  it("shows message boxes with the product name and info by default", async () => {
    const before = (await harness.messages()).length;
    await message("Saved");
    await message("Export failed", { title: "Export", kind: "error" });
    expect((await harness.messages()).slice(before)).toEqual([
      { message: "Saved", title: "ombrelvistan", kind: "info" },
      { message: "Export failed", title: "Export", kind: "error" },
    ]);
  });
});
