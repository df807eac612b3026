import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { defaultTransport, invoke, setTransport } from "./invoke";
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

describe("the bridge through the harness", () => {
  it("greets", async () => {
    await expect(invoke<string>("greet", { name: "Ada" })).resolves.toBe(
      "Hello, Ada! You've been greeted from the native host!",
    );
  });

  it.each(["greeter", "Greet", "greet ", "plugin"])("rejects %j as not found", async (cmd) => {
    await expect(invoke(cmd, { name: "x" })).rejects.toBe(`Command ${cmd} not found`);
  });

  it("refuses a service command the capability does not grant", async () => {
    await expect(invoke("plugin:window|close", {})).rejects.toBe(
      "Command plugin:window|close not allowed by ACL",
    );
  });

  it("answers out of order by id when commands overlap", async () => {
    const names = Array.from({ length: 50 }, (_, i) => `n${i}`);
    const replies = await Promise.all(names.map((name) => invoke<string>("greet", { name })));
    expect(replies).toEqual(names.map((name) => `Hello, ${name}! You've been greeted from the native host!`));
  });

  it("keeps the harness's own commands out of the bridge", async () => {
    await expect(invoke("harness|nothing")).rejects.toBe("Command harness|nothing not found");
  });
});
