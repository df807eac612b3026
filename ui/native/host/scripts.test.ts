// The scripts the host runs in the page before the page's own, as the page's
// window sees them: what crosses to the host and what the page gets back.
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { defaultTransport, invoke, invokeBytes, setTransport } from "../invoke";
import { installBridge } from "./bridge.js";
import { installDialogs } from "./dialogs.js";
import { installLinks } from "./links.js";

interface Ipc {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  invokeBytes(cmd: string, args?: unknown, body?: unknown, headers?: Record<string, string>): Promise<unknown>;
  files: {
    invoke(cmd: string, args?: unknown): Promise<{ value: unknown; file: number }>;
    close(file: number): void;
  } | null;
}

interface FakeWindow {
  __ovIpc?: Ipc;
  __ovPageFiles?: unknown;
  webkit?: unknown;
  fetch: (url: string, init: RequestInit) => Promise<Response>;
}

// A window whose script-message handler answers with `reply` and whose fetch with `answer`.
function page(options: {
  reply?: (text: string) => unknown;
  answer?: (url: string, init: RequestInit) => Response;
  pageFiles?: unknown;
  key?: string;
  noHandler?: boolean;
}) {
  const posted: string[] = [];
  const fetched: { url: string; init: RequestInit }[] = [];
  const win: FakeWindow = {
    fetch: async (url, init) => {
      fetched.push({ url, init });
      return (options.answer ?? (() => new Response("")))(url, init);
    },
  };
  if (!options.noHandler) {
    win.webkit = {
      messageHandlers: {
        ovbridge: {
          postMessage: async (text: string) => {
            posted.push(text);
            return (options.reply ?? (() => JSON.stringify({ ok: true, value: null })))(text);
          },
        },
      },
    };
  }
  if (options.pageFiles) win.__ovPageFiles = options.pageFiles;
  installBridge(win, options.key ?? "page-key");
  return { ipc: win.__ovIpc!, win, posted, fetched };
}

// The page's invoke speaking through the bridge script of a page, as it does
// through window.__ovIpc in the web view.
function pageSpeaksThrough(ipc: Ipc): void {
  setTransport({
    invoke: (cmd, args) => ipc.invoke(cmd, args),
    invokeBytes: (cmd, args, body, headers) => ipc.invokeBytes(cmd, args, body, headers),
  });
}

describe("the bridge script", () => {
  afterEach(() => setTransport(defaultTransport()));

  it("sends each command as one JSON string, with the arguments as the page's invoke encodes them", async () => {
    const { ipc, posted } = page({});
    pageSpeaksThrough(ipc);
    await invoke("plugin:sql|execute", {
      db: "sqlite:a.db",
      values: [new Uint8Array([1, 255]), undefined, new Map([["k", 2]])],
      skipped: undefined,
    });
    expect(posted).toHaveLength(1);
    expect(typeof posted[0]).toBe("string");
    expect(JSON.parse(posted[0])).toEqual({
      cmd: "plugin:sql|execute",
      args: { db: "sqlite:a.db", values: [[1, 255], null, { k: 2 }] },
      key: "page-key",
    });
  });

  it.each<[string, (text: string) => unknown, { value?: unknown; error?: string }]>([
    ["a value", () => JSON.stringify({ ok: true, value: [1, "x"] }), { value: [1, "x"] }],
    [
      "the host's error as a plain string",
      () => JSON.stringify({ ok: false, error: "disk full" }),
      { error: "disk full" },
    ],
    ["a reply that is no envelope", () => "<html>", { error: "invalid reply from the host" }],
    ["an envelope without its error", () => JSON.stringify({ ok: false }), { error: "invalid reply from the host" }],
    [
      "the engine's own failure as its message",
      () => Promise.reject(new Error("The page closed")),
      { error: "The page closed" },
    ],
  ])("answers %s", async (_name, reply, expected) => {
    const { ipc } = page({ reply });
    const outcome = ipc.invoke("greet", { name: "Ada" });
    if (expected.error !== undefined) await expect(outcome).rejects.toBe(expected.error);
    else await expect(outcome).resolves.toEqual(expected.value);
  });

  it("refuses at once where the web view has no message handler", async () => {
    await expect(page({ noHandler: true }).ipc.invoke("greet", {})).rejects.toBe("native bridge unavailable");
  });

  it("is defined once and cannot be replaced by the page", () => {
    const { ipc, win } = page({});
    installBridge(win, "another");
    expect(win.__ovIpc).toBe(ipc);
    expect(Object.isFrozen(ipc)).toBe(true);
    expect(Object.getOwnPropertyDescriptor(win, "__ovIpc")).toMatchObject({
      writable: false,
      enumerable: false,
      configurable: false,
    });
  });

  it("posts a body of bytes with the path and options as headers and its length announced", async () => {
    const { ipc, fetched } = page({ answer: () => new Response("") });
    const body = new Uint8Array([1, 2, 3]);
    await expect(
      ipc.invokeBytes("plugin:fs|write_file", { path: "/a b/é.zip", options: { append: true, skip: undefined } }, body),
    ).resolves.toBeNull();
    expect(fetched).toHaveLength(1);
    expect(fetched[0].url).toBe("ombrelvistan://localhost/__ov_ipc/plugin%3Afs%7Cwrite_file");
    expect(fetched[0].init.method).toBe("POST");
    expect(fetched[0].init.body).toBe(body);
    expect(fetched[0].init.headers).toEqual({
      path: encodeURIComponent("/a b/é.zip"),
      options: '{"append":true}',
      "Content-Type": "application/octet-stream",
      "X-Ov-Body-Length": "3",
    });
  });

  it("posts arguments without a body as JSON, and refuses a body that is not bytes", async () => {
    const { ipc, fetched } = page({ answer: () => new Response('{"size":4}') });
    pageSpeaksThrough(ipc);
    await expect(
      invokeBytes("plugin:fs|stat", { path: "/x", list: new Int16Array([-1]) }, undefined, { id: "7" }),
    ).resolves.toEqual({ size: 4 });
    expect(JSON.parse(fetched[0].init.body as string)).toEqual({ path: "/x", list: [-1] });
    expect(fetched[0].init.headers).toEqual({ id: "7", "Content-Type": "application/json" });
    await expect(ipc.invokeBytes("plugin:fs|write_file", {}, new Blob(["x"]))).rejects.toBe("unexpected invoke body");
  });

  it.each<[string, () => Response, { bytes?: number[]; error?: string }]>([
    ["bytes of the announced length", () => bytesResponse([[1, 2], [3]], 3), { bytes: [1, 2, 3] }],
    ["fewer bytes than announced", () => bytesResponse([[1, 2]], 3), { error: "invalid reply from the host" }],
    [
      "more bytes than announced",
      () =>
        bytesResponse(
          [
            [1, 2],
            [3, 4],
          ],
          3,
        ),
      { error: "invalid reply from the host" },
    ],
    ["the host's refusal as its text", () => new Response("not allowed", { status: 403 }), { error: "not allowed" }],
  ])("reads a reply of %s", async (_name, answer, expected) => {
    const outcome = page({ answer }).ipc.invokeBytes("plugin:fs|read_file", { path: "/x" });
    if (expected.error !== undefined) await expect(outcome).rejects.toBe(expected.error);
    else expect(Array.from((await outcome) as Uint8Array)).toEqual(expected.bytes);
  });

  it("hands the page's file channel to our own document alone and hides it from the window", async () => {
    const closed: number[] = [];
    const channel = {
      send: (text: string, done: (reply: string, file: number) => void) => {
        const { cmd } = JSON.parse(text) as { cmd: string };
        if (cmd === "plugin:fs|open_read") done(JSON.stringify({ ok: true, value: { size: 9 } }), 5);
        else done(JSON.stringify({ ok: false, error: "refused" }), 6);
      },
      close: (file: number) => closed.push(file),
    };
    const own = page({ pageFiles: channel });
    expect(own.win.__ovPageFiles).toBeUndefined();
    await expect(own.ipc.files!.invoke("plugin:fs|open_read", { path: "/x" })).resolves.toEqual({
      value: { size: 9 },
      file: 5,
    });
    // A failed answer's file is closed before the page hears of it.
    await expect(own.ipc.files!.invoke("plugin:fs|other", {})).rejects.toBe("refused");
    expect(closed).toEqual([6]);
    expect(page({ pageFiles: channel, key: "" }).ipc.files).toBeNull();
  });
});

function bytesResponse(chunks: number[][], announced: number): Response {
  const stream = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(new Uint8Array(chunk));
      controller.close();
    },
  });
  return new Response(stream, {
    headers: { "Content-Type": "application/octet-stream", "Content-Length": String(announced) },
  });
}

describe("the dialog and link scripts", () => {
  const sent: { cmd: string; args: unknown }[] = [];
  beforeAll(() => {
    const ipc = {
      invoke: (cmd: string, args: unknown) => {
        sent.push({ cmd, args });
        return cmd === "plugin:dialog|confirm" ? Promise.resolve(true) : new Promise(() => {});
      },
    };
    Object.defineProperty(window, "__ovIpc", { value: ipc, configurable: true });
    installDialogs(window);
    installLinks(window);
  });

  it("shows alerts without waiting and answers confirm with the user's choice", async () => {
    sent.length = 0;
    expect(window.alert("Name taken")).toBeUndefined();
    window.alert(new Error("boom"));
    window.alert(42 as unknown as string);
    window.alert();
    await expect(window.confirm("Sure?") as unknown as Promise<boolean>).resolves.toBe(true);
    expect(sent).toEqual([
      { cmd: "plugin:dialog|message", args: { message: "Name taken" } },
      { cmd: "plugin:dialog|message", args: { message: "Error: boom" } },
      { cmd: "plugin:dialog|message", args: { message: "42" } },
      { cmd: "plugin:dialog|message", args: { message: "" } },
      { cmd: "plugin:dialog|confirm", args: { message: "Sure?" } },
    ]);
  });

  it.each<[string, string, string | null]>([
    [
      "a web link for a new window, clicked on its text",
      '<a target="_blank" href="https://example.org/help"><span id="t">help</span></a>',
      "https://example.org/help",
    ],
    [
      "a mail link for a new window",
      '<a id="t" target="_blank" href="mailto:someone@example.org">mail</a>',
      "mailto:someone@example.org",
    ],
    ["a link for the same window", '<a id="t" href="https://example.org/self">self</a>', null],
    [
      "a link to the page's own files",
      '<a id="t" target="_blank" href="ombrelvistan://localhost/other.html">local</a>',
      null,
    ],
    ["something that is not a link", '<button id="t">plain</button>', null],
  ])("hands %s to the desktop only when it leaves the page", (_name, html, opened) => {
    sent.length = 0;
    document.body.innerHTML = html;
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    document.getElementById("t")!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(opened !== null);
    expect(sent).toEqual(opened === null ? [] : [{ cmd: "plugin:shell|open", args: { path: opened } }]);
  });
});
