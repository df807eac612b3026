// The window and its page: title, size, the embedded start page and the bridge.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { findWindows, repoRoot, sleep, startApp, xprop, type AppSession } from "./support/app";
import { processTree } from "./support/processes";

const dist = join(repoRoot, "ui", "dist");
let app: AppSession;

beforeAll(async () => {
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
});

describe("the window", () => {
  it('is titled "ombrelvistan", maximized and carries the icon', async () => {
    const id = app.windowId();
    expect(xprop(id, "WM_NAME")).toContain('"ombrelvistan"');
    const state = xprop(id, "_NET_WM_STATE");
    expect(state).toContain("_NET_WM_STATE_MAXIMIZED_VERT");
    expect(state).toContain("_NET_WM_STATE_MAXIMIZED_HORZ");
    const [screenWidth] = spawnSync("xdotool", ["getdisplaygeometry"], { encoding: "utf8" })
      .stdout.trim()
      .split(" ")
      .map(Number);
    const rect = await app.driver.manage().window().getRect();
    expect(rect.width).toBe(screenWidth);
    expect(xprop(id, "_NET_WM_ICON")).toContain("Icon (32 x 28)");
    await app.screenshot("start-page");
  });

  // Mesa's software rasteriser, which WebKit's GPU painting falls back to
  // without a GPU, takes the page's process down on a busy machine.
  it("paints on the CPU when the machine has no GPU", () => {
    const pages = processTree(app.pid).filter((p) => /WebKitWebProcess/.test(p.args));
    expect(pages.length).toBeGreaterThan(0);
    const hasGpu = existsSync("/dev/dri") && readdirSync("/dev/dri").some((n) => n.startsWith("renderD"));
    for (const p of pages) {
      const env = readFileSync(`/proc/${p.pid}/environ`, "utf8").split("\0");
      expect(env.includes("WEBKIT_SKIA_ENABLE_CPU_RENDERING=1"), `page process ${p.pid}`).toBe(!hasGpu);
    }
  });

  it("shows the start page from the embedded files, with its script and style sheet", async () => {
    // The router moves the start to its start-page route inside the fragment.
    expect(await app.driver.getCurrentUrl()).toMatch(/^ombrelvistan:\/\/localhost\/index\.html(#\/mainpage)?$/);
    const page = await app.run<{ html: string; scripts: string[]; sheets: { href: string; rules: number }[] }>(`
      return {
        html: await (await fetch("/index.html")).text(),
        scripts: [...document.scripts].map((s) => s.src),
        sheets: [...document.styleSheets]
          .filter((s) => s.href && s.href.startsWith(location.origin))
          .map((s) => ({ href: s.href, rules: s.cssRules.length })),
      };`);
    expect(page.html).toBe(readFileSync(join(dist, "index.html"), "utf8"));
    const assets = readdirSync(join(dist, "assets"));
    const script = assets.find((f) => f.endsWith(".js"))!;
    const sheet = assets.find((f) => f.endsWith(".css"))!;
    expect(page.scripts).toEqual([`ombrelvistan://localhost/assets/${script}`]);
    expect(page.sheets).toHaveLength(1);
    expect(page.sheets[0].href).toBe(`ombrelvistan://localhost/assets/${sheet}`);
    expect(page.sheets[0].rules).toBeGreaterThan(0);
    // The script ran: it rendered the start screen into #root.
    const heading = await app.driver.executeScript<string>("return document.querySelector('#root h1')?.textContent");
    expect(heading).toBe("Ombrelvistan");
  });

  // The tests tell the window from its dialogs by searching the display's
  // windows, while dialogs open and close under the search.
  it("is found by every search while other windows open and close", async () => {
    const main = app.windowId();
    const churn = spawn(
      "sh",
      ["-c", "while :; do xmessage -name churn x & p=$!; sleep 0.03; kill $p; wait $p 2>/dev/null; done"],
      { stdio: "ignore", detached: true },
    );
    try {
      await sleep(300);
      const found = Array.from({ length: 150 }, () => findWindows(app.pid));
      expect(found.filter((ids) => ids[0] !== main)).toEqual([]);
    } finally {
      process.kill(-churn.pid!, "SIGKILL");
    }
  });

  it("is a secure context", async () => {
    expect(await app.driver.executeScript("return window.isSecureContext")).toBe(true);
  });

  it("serves the start screen's icon as PNG bytes", async () => {
    const icon = await app.run<{ src: string; type: string; bytes: number[] }>(`
      const src = document.querySelector("#root img").getAttribute("src");
      const res = await fetch(src);
      return { src, type: res.headers.get("Content-Type"), bytes: Array.from(new Uint8Array(await res.arrayBuffer())) };`);
    expect(icon.src).toBe("/assets/ovIcon-H1S3DcSK.png");
    expect(icon.type).toBe("image/png");
    expect(Buffer.from(icon.bytes)).toEqual(readFileSync(join(dist, icon.src)));
    expect(icon.bytes.slice(0, 8)).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  });
});

describe("the bridge", () => {
  it("answers greet through window.__ovIpc", async () => {
    expect(await app.invoke("greet", { name: "Ada" })).toEqual({
      ok: true,
      value: "Hello, Ada! You've been greeted from the native host!",
    });
  });

  it("answers over the raw-byte path too, and rejects with bare strings", async () => {
    const out = await app.run<unknown[]>(`
      const ipc = window.__ovIpc;
      const settle = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error, type: typeof error }));
      return [
        await settle(ipc.invokeBytes("greet", { name: "Bo" })),
        await settle(ipc.invoke("no such command", {})),
        await settle(ipc.invokeBytes("plugin:nothing|here", {})),
      ];`);
    expect(out).toEqual([
      { ok: true, value: "Hello, Bo! You've been greeted from the native host!" },
      { ok: false, error: "Command no such command not found", type: "string" },
      { ok: false, error: "Command plugin:nothing|here not allowed by ACL", type: "string" },
    ]);
  });

  it("keeps many concurrent commands apart", async () => {
    const names = await app.run<string[]>(`
      const names = Array.from({ length: 200 }, (_, i) => "n" + i);
      return Promise.all(names.map((name, i) =>
        (i % 2 ? window.__ovIpc.invoke("greet", { name }) : window.__ovIpc.invokeBytes("greet", { name }))));`);
    expect(names).toHaveLength(200);
    names.forEach((text, i) => expect(text).toBe(`Hello, n${i}! You've been greeted from the native host!`));
  });
});

describe("a document of another origin", () => {
  let server: Server;
  let base = "";

  beforeAll(async () => {
    server = createServer((req, res) => {
      res.setHeader("Content-Type", "text/html");
      res.end(`<!doctype html><title>elsewhere</title><p>${req.url}</p>`);
    });
    await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
    const address = server.address();
    base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  });

  afterAll(async () => {
    await app.driver.get("ombrelvistan://localhost/index.html");
    server?.close();
  });

  const commands = ["greet", "plugin:fs|exists", "plugin:sql|load", "plugin:dialog|message", "plugin:shell|open"];

  const tryAll = () =>
    app.run<Record<string, unknown>>(
      `
      const [commands] = args;
      const settle = (p) => p.then((value) => ({ ok: true, value }), (error) => String(error));
      const out = {};
      const handler = window.webkit?.messageHandlers?.ovbridge;
      for (const cmd of commands) {
        out[cmd] = handler
          ? await settle(handler.postMessage(JSON.stringify({ cmd, args: { path: "/", name: "x", message: "m", db: "sqlite:a.db" } })).then(JSON.parse).then((e) => e.ok ? e : Promise.reject(e.error)))
          : "no message handler";
        out[cmd + " bytes"] = await settle(
          fetch("ombrelvistan://localhost/__ov_ipc/" + encodeURIComponent(cmd), {
            method: "POST", body: JSON.stringify({ path: "/" }), headers: { "Content-Type": "application/json" },
          }).then(async (r) => (r.ok ? { ok: true, value: await r.text() } : Promise.reject(await r.text()))));
      }
      // Bodies the engine cannot hand over whole (a Blob's) are refused like any other.
      const form = new FormData();
      form.append("file", new Blob([new Uint8Array([1, 2, 3])]));
      const bodies = { raw: new Uint8Array([1, 2, 3]), blob: new Blob([new Uint8Array([1, 2, 3])]), form };
      for (const [kind, body] of Object.entries(bodies)) {
        out["plugin:fs|write_file " + kind] = await settle(
          fetch("ombrelvistan://localhost/__ov_ipc/plugin%3Afs%7Cwrite_file", {
            method: "POST", body, headers: { path: encodeURIComponent("/tmp/x") },
          }).then(async (r) => (r.ok ? { ok: true } : Promise.reject(await r.text()))));
      }
      return out;`,
      commands,
    );

  const refusals = () => {
    const expected: Record<string, string> = {};
    for (const cmd of commands) {
      expected[cmd] = `Command ${cmd} not allowed by ACL`;
      expected[`${cmd} bytes`] = `Command ${cmd} not allowed by ACL`;
    }
    for (const kind of ["raw", "blob", "form"])
      expected[`plugin:fs|write_file ${kind}`] = "Command plugin:fs|write_file not allowed by ACL";
    return expected;
  };

  it('is refused every command with "not allowed by ACL"', async () => {
    await app.driver.get(`${base}/page`);
    expect(await app.driver.getCurrentUrl()).toBe(`${base}/page`);
    expect(await tryAll()).toEqual(refusals());
    // Its own copy of the page's bridge gets the same answers.
    expect(await app.invoke("greet", { name: "x" })).toEqual({ ok: false, error: "Command greet not allowed by ACL" });
  });

  it("is refused inside a frame of our own page", async () => {
    await app.driver.get("ombrelvistan://localhost/index.html");
    await app.run(
      `
      const frame = document.createElement("iframe");
      frame.src = args[0] + "/framed";
      await new Promise((r) => { frame.onload = r; document.body.append(frame); });`,
      base,
    );
    await app.driver.switchTo().frame(app.driver.findElement({ css: "iframe" }));
    try {
      // The frame reaches the message handler, but not the key of our own top-level document.
      expect(await tryAll()).toEqual(refusals());
    } finally {
      await app.driver.switchTo().defaultContent();
    }
  });
});
