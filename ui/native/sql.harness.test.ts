import { join as nodeJoin } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { mkdir } from "./fs";
import { Database } from "./sql";
import { useHarness } from "./testing/useHarness";

const ctx = useHarness();
let db: Database;

beforeAll(async () => {
  const folder = nodeJoin(ctx.harness.dataDir, "user-projects", "deck");
  await mkdir(folder, { recursive: true });
  db = await Database.load(`sqlite:${nodeJoin(folder, "deck.db")}`);
  await db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, a, b)");
});

describe("Database", () => {
  it("keeps the connection string as its path", () => {
    expect(db.path).toBe(`sqlite:${nodeJoin(ctx.harness.dataDir, "user-projects", "deck", "deck.db")}`);
  });

  it("executes and selects", async () => {
    await expect(db.execute("INSERT INTO t (a, b) VALUES ($1, $2)", ["one", 1])).resolves.toEqual({
      rowsAffected: 1,
      lastInsertId: 1,
    });
    await expect(db.select("SELECT a, b FROM t WHERE id = ?", [1])).resolves.toEqual([{ a: "one", b: 1 }]);
  });

  // What the host stored shows what crossed the bridge.
  it.each<[string, unknown, string]>([
    ["a byte array as a list of numbers", new Uint8Array([1, 2, 255]), "[1,2,255]"],
    ["a list's undefined entry as null", ["x", undefined], '["x",null]'],
    ["an object without its undefined keys", { kept: 1, dropped: undefined }, '{"kept":1}'],
    ["a map as an object", new Map([["k", new Uint8Array([7])]]), '{"k":[7]}'],
  ])("sends %s", async (_name, value, stored) => {
    const { lastInsertId } = await db.execute("INSERT INTO t (a) VALUES (?)", [value]);
    await expect(db.select("SELECT a FROM t WHERE id = ?", [lastInsertId])).resolves.toEqual([{ a: stored }]);
  });

  it("binds an undefined value as NULL", async () => {
    const { lastInsertId } = await db.execute("INSERT INTO t (a, b) VALUES (?, ?)", [undefined, 2]);
    await expect(db.select("SELECT a, b FROM t WHERE id = ?", [lastInsertId])).resolves.toEqual([{ a: null, b: 2 }]);
  });

  it("rejects a database failure with the engine's text", async () => {
    await expect(db.execute("INSERT INTO nowhere VALUES (1)")).rejects.toMatch(
      /^error returned from database: \(code: 1\) no such table: nowhere$/,
    );
  });

  it("refuses statements after close", async () => {
    const folder = nodeJoin(ctx.harness.dataDir, "user-projects", "deck");
    const other = await Database.load(`sqlite:${nodeJoin(folder, "other.db")}`);
    await expect(other.close()).resolves.toBe(true);
    await expect(other.select("SELECT 1")).rejects.toBe("attempted to acquire a connection on a closed pool");
    await expect(new Database(`sqlite:${nodeJoin(folder, "never.db")}`).select("SELECT 1")).rejects.toBe(
      `database sqlite:${nodeJoin(folder, "never.db")} not loaded`,
    );
  });
});

// Other people's projects and texts reach the host through these roads; none may take it down.
describe("the host's bounds", () => {
  const depth = 100_000;
  const deep = "[".repeat(depth) + "]".repeat(depth);
  const alive = () => expect(db.select("SELECT 2 AS two")).resolves.toEqual([{ two: 2 }]);

  it("answers a value past 512 MiB in words, without making it, and answers on", async () => {
    await expect(db.select("WITH s(n) AS (VALUES (1000000000)) SELECT zeroblob(n) AS data FROM s")).rejects.toBe(
      'the value of column "data" in row 1 takes more than 512 MiB as JSON text, more than one answer may hold',
    );
    await alive();
  });

  it.each<[string, () => Promise<unknown>, string]>([
    [
      "a request line",
      () =>
        ctx.harness.send({
          cmd: "plugin:sql|select",
          argsText: `{"db":${JSON.stringify(db.path)},"query":"SELECT $1","values":[${deep}]}`,
        }),
      "harness: a request must be one JSON object per line: JSON nested deeper than 128 levels",
    ],
    [
      "the arguments of a statement with bytes",
      () =>
        ctx.harness.send({
          cmd: "plugin:sql|execute_bytes",
          body: new Uint8Array([1]),
          headers: { args: `{"db":${JSON.stringify(db.path)},"query":"SELECT $1","values":[${deep}]}` },
        }),
      "invalid arguments for command execute_bytes: JSON nested deeper than 128 levels",
    ],
  ])("refuses JSON nested 100,000 deep in %s, and answers on", async (_road, send, refusal) => {
    await expect(send()).resolves.toEqual({ ok: false, error: refusal });
    await alive();
  });
});
