// The real services behind the real window: the page's alert and the file
// commands, which must answer exactly as they do through the harness.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "../../ui/native/testing/harness";
import { artifactsDir, findWindows, startApp, waitFor, xprop, type AppSession } from "./support/app";

let app: AppSession;
let harness: Harness;

beforeAll(async () => {
  [app, harness] = await Promise.all([startApp(), startHarness()]);
});

afterAll(async () => {
  await Promise.all([app?.stop(), harness?.stop()]);
});

describe("the page's alert", () => {
  it("returns at once and shows one message box per call", async () => {
    const before = findWindows(app.pid);
    expect(before).toHaveLength(1);
    const returned = await app.run<string>(`alert("First"); alert(new TypeError("Second")); return "returned";`);
    expect(returned).toBe("returned");
    const boxes = await waitFor(() => {
      const now = findWindows(app.pid).filter((id) => !before.includes(id));
      return now.length === 2 ? now : undefined;
    });
    for (const id of boxes) {
      expect(xprop(id, "WM_NAME")).toContain('"ombrelvistan"');
      expect(xprop(id, "WM_TRANSIENT_FOR")).toContain(`window id # 0x${Number(before[0]).toString(16)}`);
    }
    mkdirSync(artifactsDir, { recursive: true });
    spawnSync("import", ["-window", "root", join(artifactsDir, "alert.png")]);
    // OK closes each box; the page never waited for them.
    for (const id of boxes) spawnSync("xdotool", ["windowactivate", "--sync", id, "key", "Return"]);
    await waitFor(() => (findWindows(app.pid).length === 1 ? true : undefined));
  });
});

type Step = { cmd: string; args?: Record<string, unknown>; body?: number[]; headers?: Record<string, string> };
type Answer = { ok: true; value: unknown } | { ok: true; bytes: number[] } | { ok: false; error: string };

const DATA = "@DATA@";

// Paths under @DATA@ are inside each side's own application data folder.
const steps: Step[] = [
  { cmd: "plugin:path|resolve_directory", args: { directory: 14 } },
  { cmd: "plugin:path|join", args: { paths: [DATA, "user-projects", "a", "..", "b"] } },
  { cmd: "plugin:path|basename", args: { path: `${DATA}/user-projects/x.db.db`, ext: ".db" } },
  { cmd: "plugin:fs|exists", args: { path: `${DATA}/user-projects` } },
  { cmd: "plugin:fs|mkdir", args: { path: `${DATA}/user-projects/p`, options: { recursive: true } } },
  { cmd: "plugin:fs|mkdir", args: { path: `${DATA}/user-projects/p`, options: { recursive: true } } },
  { cmd: "plugin:fs|exists", args: { path: `${DATA}/user-projects/p` } },
  {
    cmd: "plugin:fs|write_file",
    body: [0, 1, 2, 254, 255, 10, 13],
    headers: { path: encodeURIComponent(`${DATA}/user-projects/p/a b.bin`), options: "{}" },
  },
  { cmd: "plugin:fs|read_file", args: { path: `${DATA}/user-projects/p/a b.bin` } },
  { cmd: "plugin:fs|write_file", body: [], headers: { path: encodeURIComponent(`${DATA}/user-projects/p/empty`) } },
  { cmd: "plugin:fs|read_file", args: { path: `${DATA}/user-projects/p/empty` } },
  { cmd: "plugin:fs|read_dir", args: { path: `${DATA}/user-projects/p` } },
  { cmd: "plugin:fs|read_file", args: { path: `${DATA}/user-projects/p/missing` } },
  { cmd: "plugin:fs|write_file", body: [1], headers: {} },
  { cmd: "plugin:fs|exists", args: { path: "/etc/passwd" } },
  { cmd: "plugin:fs|read_file", args: { path: "/etc/passwd" } },
  { cmd: "plugin:fs|exists", args: { path: 5 } },
  { cmd: "plugin:fs|remove", args: { path: `${DATA}/user-projects/p`, options: { recursive: true } } },
  { cmd: "plugin:fs|exists", args: { path: `${DATA}/user-projects/p` } },
  { cmd: "plugin:fs|no_such" },
];

const raw = new Set(["plugin:fs|write_file", "plugin:fs|read_file"]);

function place(step: Step, dataDir: string): Step {
  const text = JSON.stringify(step)
    .split(DATA)
    .join(dataDir)
    .split(encodeURIComponent(DATA))
    .join(encodeURIComponent(dataDir));
  return JSON.parse(text) as Step;
}

function generic(answer: Answer, dataDir: string): Answer {
  return JSON.parse(JSON.stringify(answer).split(dataDir).join(DATA)) as Answer;
}

async function throughWindow(step: Step): Promise<Answer> {
  return app.run<Answer>(
    `
    const [step, raw] = args;
    const ipc = window.__ovIpc;
    try {
      const value = raw
        ? await ipc.invokeBytes(step.cmd, step.args ?? {}, step.body ? new Uint8Array(step.body) : undefined, step.headers)
        : await ipc.invoke(step.cmd, step.args ?? {});
      return value instanceof Uint8Array ? { ok: true, bytes: Array.from(value) } : { ok: true, value };
    } catch (error) {
      return { ok: false, error };
    }`,
    step,
    raw.has(step.cmd),
  );
}

async function throughHarness(step: Step): Promise<Answer> {
  const reply = await harness.send({
    cmd: step.cmd,
    args: step.args ?? {},
    body: step.body ? new Uint8Array(step.body) : undefined,
    headers: step.headers,
  });
  if (reply.ok && "bytes" in reply) return { ok: true, bytes: Array.from(reply.bytes) };
  return reply as Answer;
}

describe("the file and path commands", () => {
  it("answer in the window exactly as through the harness", async () => {
    const appData = await throughWindow(steps[0]);
    expect(appData.ok && "value" in appData && String(appData.value)).toBe(app.home.appData);
    const windowAnswers: Answer[] = [];
    const harnessAnswers: Answer[] = [];
    for (const step of steps) {
      windowAnswers.push(generic(await throughWindow(place(step, app.home.appData)), app.home.appData));
      harnessAnswers.push(generic(await throughHarness(place(step, harness.dataDir)), harness.dataDir));
    }
    const table = steps.map((step, i) => ({ step: step.cmd, window: windowAnswers[i], harness: harnessAnswers[i] }));
    for (const row of table) expect(row.window, row.step).toEqual(row.harness);
    // The raw-byte path carried the bytes both ways.
    expect(windowAnswers[8]).toEqual({ ok: true, bytes: [0, 1, 2, 254, 255, 10, 13] });
    expect(windowAnswers[10]).toEqual({ ok: true, bytes: [] });
    expect(windowAnswers[15]).toEqual({ ok: false, error: "forbidden path: /etc/passwd" });
  });

  it("carry 8 MiB of bytes through the window intact", async () => {
    const path = `${app.home.appData}/big.bin`;
    const same = await app.run<boolean>(
      `
      const [path] = args;
      const bytes = new Uint8Array(8 << 20);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 13)) & 255;
      await window.__ovIpc.invokeBytes("plugin:fs|write_file", {}, bytes, { path: encodeURIComponent(path), options: "{}" });
      const back = await window.__ovIpc.invokeBytes("plugin:fs|read_file", { path });
      return back instanceof Uint8Array && back.length === bytes.length && back.every((b, i) => b === bytes[i]);`,
      path,
    );
    expect(same).toBe(true);
  });

  // Large files cross in parts side by side and are read back in ranges.
  it("write a file in parts sent at once, out of order, and read it back in ranges", async () => {
    const outcome = await app.run<unknown>(
      `
      const [path] = args;
      const ipc = window.__ovIpc;
      const piece = (3 << 20) + 1;
      const bytes = new Uint8Array(4 * piece);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 13 + (i >> 12)) & 255;
      const id = await ipc.invoke("plugin:fs|open_write", { path, size: bytes.length });
      const written = [3, 1, 0, 2].map((n) =>
        ipc.invokeBytes("plugin:fs|write_part", {}, bytes.slice(n * piece, (n + 1) * piece), { id, offset: String(n * piece) }));
      await Promise.all(written);
      const before = await ipc.invoke("plugin:fs|exists", { path });
      await ipc.invoke("plugin:fs|commit_write", { id });
      const ranges = await Promise.all([0, 1, 2, 3].map((n) =>
        ipc.invokeBytes("plugin:fs|read_file", { path, options: { offset: n * piece, length: piece } })));
      const same = ranges.every((range, n) => range.length === piece && range.every((b, i) => b === bytes[n * piece + i]));
      const late = await ipc.invokeBytes("plugin:fs|write_part", {}, new Uint8Array([1]), { id, offset: "0" }).then(() => "written", (e) => e);
      return { before, same, size: (await ipc.invoke("plugin:fs|stat", { path })).size, late };`,
      `${app.home.appData}/parts.bin`,
    );
    expect(outcome).toEqual({
      before: false,
      same: true,
      size: 4 * ((3 << 20) + 1),
      late: expect.stringMatching(/^no file write w[0-9a-f]+ is open/),
    });
  });

  it("refuse a body that is not bytes, and go on answering", async () => {
    const outcome = await app.run<unknown>(
      `
      const refused = await window.__ovIpc
        .invokeBytes("plugin:fs|write_file", {}, new Blob([new Uint8Array([1])]), { path: encodeURIComponent(args[0]) })
        .then(() => "written", (e) => e);
      return [refused, await window.__ovIpc.invoke("plugin:fs|exists", { path: args[0] })];`,
      `${app.home.appData}/blob.bin`,
    );
    expect(outcome).toEqual(["unexpected invoke body", false]);
  });

  // The host reads a body in growing chunks, sized ahead by the length the
  // page announces; neither a chunk's edge nor a wrong announcement may cut
  // or pad the bytes written.
  it.each([
    { size: 1 << 20, announced: undefined },
    { size: (1 << 20) + 1, announced: undefined },
    { size: (3 << 20) + 5, announced: undefined },
    { size: (3 << 20) + 5, announced: "10" },
    { size: 1000, announced: String(64 << 20) },
    { size: 1000, announced: "not a number" },
    { size: 0, announced: "5" },
  ])("write the whole body of $size bytes, announced as $announced", async ({ size, announced }) => {
    const path = `${app.home.appData}/body-${size}-${announced ?? "none"}.bin`;
    const outcome = await app.run<{ status: number; same: boolean; length: number }>(
      `
      const [path, size, announced] = args;
      const bytes = new Uint8Array(size);
      for (let i = 0; i < size; i++) bytes[i] = (i * 7 + (i >> 11)) & 255;
      const headers = { path: encodeURIComponent(path), "Content-Type": "application/octet-stream" };
      if (announced !== null) headers["X-Ov-Body-Length"] = announced;
      const response = await fetch("ombrelvistan://localhost/__ov_ipc/" + encodeURIComponent("plugin:fs|write_file"), {
        method: "POST", body: bytes, headers,
      });
      const back = await window.__ovIpc.invokeBytes("plugin:fs|read_file", { path });
      return { status: response.status, length: back.length, same: back.length === size && back.every((b, i) => b === bytes[i]) };`,
      path,
      size,
      announced ?? null,
    );
    expect(outcome).toEqual({ status: 200, length: size, same: true });
  });
});

// Files past a megabyte move through the page's file channel: the host opens
// the file after its usual checks and the page reads or writes it in place.
describe("the page's file channel", () => {
  it("is the page's own bridge's alone and reaches only files the host handed over", async () => {
    const outcome = await app.run<unknown>(
      `
      const files = window.__ovIpc.files;
      const tries = [0, 1, 2, 3, 4, 5, 10, 20, -1, 1.5, NaN].map((fd) => {
        try { return files.read(fd, 0, new Uint8Array(4)); } catch (e) { return String(e.message ?? e); }
      });
      const outside = await files.invoke("plugin:fs|open_read", { path: "/etc/passwd" }).then((r) => r, (e) => e);
      const noWrite = await files.invoke("plugin:fs|part_file", { id: "w-never" }).then((r) => r, (e) => e);
      return { hidden: typeof window.__ovPageFiles, kinds: Object.keys(files).sort(), tries: [...new Set(tries)], outside, noWrite };`,
    );
    expect(outcome).toEqual({
      hidden: "undefined",
      kinds: ["close", "invoke", "read", "write"],
      tries: ["read needs an open file, an offset and a byte array"],
      outside: "forbidden path: /etc/passwd",
      noWrite: "no file write w-never is open (it failed, was ended or was never opened)",
    });
  });

  it("writes parts into the host's file out of order and reads the file back in pieces", async () => {
    const outcome = await app.run<unknown>(
      `
      const [path] = args;
      const { invoke, files } = window.__ovIpc;
      const piece = (3 << 20) + 7;
      const bytes = new Uint8Array(4 * piece);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 29 + (i >> 10)) & 255;
      const id = await invoke("plugin:fs|open_write", { path, size: bytes.length });
      const { file: out } = await files.invoke("plugin:fs|part_file", { id });
      for (const n of [2, 0, 3, 1]) {
        files.write(out, n * piece, bytes.subarray(n * piece, (n + 1) * piece));
        await invoke("plugin:fs|wrote_part", { id, offset: n * piece, length: piece });
      }
      files.close(out);
      const early = await invoke("plugin:fs|exists", { path });
      await invoke("plugin:fs|commit_write", { id });
      const { value, file } = await files.invoke("plugin:fs|open_read", { path });
      const back = new Uint8Array(value.size);
      // Read through views at odd offsets, as the page's buffers are.
      const got = [files.read(file, 0, back.subarray(0, 5)), files.read(file, 5, back.subarray(5)), files.read(file, back.length, new Uint8Array(9))];
      files.close(file);
      const closed = (() => { try { files.read(file, 0, new Uint8Array(1)); return "read"; } catch { return "closed"; } })();
      return { early, size: value.size, got, same: back.every((b, i) => b === bytes[i]), closed };`,
      `${app.home.appData}/channel.bin`,
    );
    expect(outcome).toEqual({
      early: false,
      size: 4 * ((3 << 20) + 7),
      got: [5, 4 * ((3 << 20) + 7) - 5, 0],
      same: true,
      closed: "closed",
    });
  });
});

// Other people's projects reach the host through the window's roads; none may take it down.
describe("the host's bounds in the window", () => {
  it("refuses JSON nested 100,000 deep on every road from the page, and answers on", async () => {
    const outcome = await app.run<unknown>(
      `
      const [path] = args;
      const { invoke, files } = window.__ovIpc;
      const db = await invoke("plugin:sql|load", { db: "sqlite:" + path });
      const deep = "[".repeat(100000) + "]".repeat(100000);
      const statement = '{"db":' + JSON.stringify(db) + ',"query":"SELECT $1","values":[' + deep + "]}";
      // A request posted to the app's scheme, its arguments as the body.
      const response = await fetch("ombrelvistan://localhost/__ov_ipc/" + encodeURIComponent("plugin:sql|execute"), {
        method: "POST", body: statement, headers: { "Content-Type": "application/json" },
      });
      const posted = [response.status, await response.text()];
      // A script message, as the bridge posts one.
      const message = await window.webkit.messageHandlers.ovbridge.postMessage(
        '{"cmd":"plugin:sql|execute","args":' + statement + "}");
      const after = await invoke("plugin:sql|select", { db, query: "SELECT 2 AS two", values: [] });
      return { posted, message: JSON.parse(message), after };`,
      `${app.home.appData}/bounds.db`,
    );
    expect(outcome).toEqual({
      posted: [400, "invalid arguments for command plugin:sql|execute: JSON nested deeper than 128 levels"],
      message: { ok: false, error: "invalid bridge message: JSON nested deeper than 128 levels" },
      after: [{ two: 2 }],
    });
  });

  it("refuses a value past 512 MiB in words, on the file channel and as rows, and answers on", async () => {
    const outcome = await app.run<unknown>(
      `
      const [path] = args;
      const { invoke, files } = window.__ovIpc;
      const db = await invoke("plugin:sql|load", { db: "sqlite:" + path });
      // Zeros the engine makes only when they are read.
      const query = "WITH s(n) AS (VALUES (600000000)) SELECT zeroblob(n) AS data FROM s";
      const channel = await files.invoke("plugin:sql|select_bytes", { db, query, values: [] }).then(() => "answered", (e) => e);
      const rows = await invoke("plugin:sql|select", { db, query, values: [] }).then(() => "answered", (e) => e);
      const after = await invoke("plugin:sql|select", { db, query: "SELECT 2 AS two", values: [] });
      return { channel, rows, after };`,
      `${app.home.appData}/bounds.db`,
    );
    expect(outcome).toEqual({
      channel: 'the value of column "data" in row 1 takes more than 512 MiB, more than one answer may hold',
      rows: 'the value of column "data" in row 1 takes more than 512 MiB as JSON text, more than one answer may hold',
      after: [{ two: 2 }],
    });
  });
});
