import { describe, expect, it } from "vitest";
import { invoke } from "./invoke";
import { startHarness } from "./testing/harness";
import { useHarness } from "./testing/useHarness";

const ctx = useHarness();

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
    await expect(invoke("plugin:window|close", {})).rejects.toBe("Command plugin:window|close not allowed by ACL");
  });

  it("answers out of order by id when commands overlap", async () => {
    const names = Array.from({ length: 50 }, (_, i) => `n${i}`);
    const replies = await Promise.all(names.map((name) => invoke<string>("greet", { name })));
    expect(replies).toEqual(names.map((name) => `Hello, ${name}! You've been greeted from the native host!`));
  });

  it("keeps the harness's own commands out of the bridge", async () => {
    await expect(invoke("harness|nothing")).rejects.toBe("Command harness|nothing not found");
  });

  it("finishes the commands in flight before it exits at the end of input", async () => {
    const own = await startHarness();
    const folder = `${own.dataDir}/user-projects`;
    await own.send({ cmd: "plugin:fs|mkdir", args: { path: folder, options: { recursive: true } } });
    const db = `sqlite:${folder}/slow.db`;
    await own.send({ cmd: "plugin:sql|load", args: { db } });
    const slow = own.send({
      cmd: "plugin:sql|select",
      args: {
        db,
        query:
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) SELECT count(*) AS c FROM n",
        values: [],
      },
    });
    await own.stop();
    await expect(slow).resolves.toEqual({ ok: true, value: [{ c: 2000000 }] });
  });

  it("hands web addresses to the desktop and refuses anything else", async () => {
    await invoke("plugin:shell|open", { path: "https://example.org/cards" });
    await expect(invoke("plugin:shell|open", { path: "/usr/bin/xterm" })).rejects.toEqual(expect.any(String));
    expect(await ctx.harness.launched()).toEqual(["https://example.org/cards"]);
  });
});
