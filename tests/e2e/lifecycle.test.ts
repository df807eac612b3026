// What outlasts the process, and how the process ends.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import {
  closeWindow,
  endProcess,
  findWindow,
  findWindows,
  makeHome,
  releaseBinary,
  screenshotWindow,
  startApp,
  waitFor,
} from "./support/app";

// How many colours a picture of a window holds: one for a blank window.
function colours(file: string): number {
  return Number(spawnSync("identify", ["-format", "%k", file], { encoding: "utf8" }).stdout.trim());
}

describe("web data", () => {
  it("keeps local storage and IndexedDB across a restart", async () => {
    const home = makeHome();
    const first = await startApp({ home });
    try {
      const stored = await first.run<string>(`
        localStorage.setItem("last-loaded-project", JSON.stringify("Kept"));
        const db = await new Promise((ok, fail) => {
          const open = indexedDB.open("keyval-store", 1);
          open.onupgradeneeded = () => open.result.createObjectStore("keyval");
          open.onsuccess = () => ok(open.result);
          open.onerror = () => fail(open.error);
        });
        await new Promise((ok, fail) => {
          const tx = db.transaction("keyval", "readwrite");
          tx.objectStore("keyval").put({ image: "data:image/png;base64,AAAA", at: 42 }, "card-1");
          tx.oncomplete = ok;
          tx.onerror = () => fail(tx.error);
        });
        db.close();
        return "stored";`);
      expect(stored).toBe("stored");
    } finally {
      await first.stop();
    }
    // Kept inside the application's data folder, beside (not inside) the projects.
    expect(readdirSync(join(home.appData, "webview")).length).toBeGreaterThan(0);

    const second = await startApp({ home });
    try {
      const found = await second.run(`
        const db = await new Promise((ok, fail) => {
          const open = indexedDB.open("keyval-store", 1);
          open.onsuccess = () => ok(open.result);
          open.onerror = () => fail(open.error);
        });
        const value = await new Promise((ok, fail) => {
          const get = db.transaction("keyval").objectStore("keyval").get("card-1");
          get.onsuccess = () => ok(get.result);
          get.onerror = () => fail(get.error);
        });
        db.close();
        return { local: localStorage.getItem("last-loaded-project"), value };`);
      expect(found).toEqual({ local: '"Kept"', value: { image: "data:image/png;base64,AAAA", at: 42 } });
    } finally {
      await second.stop();
    }
  });

  it("starts empty in a fresh home", async () => {
    const app = await startApp();
    try {
      expect(await app.driver.executeScript("return localStorage.length")).toBe(0);
    } finally {
      await app.stop();
    }
  });
});

describe("the page's process", () => {
  // WebDriver ends its session when the page's process dies, so this drives
  // the release binary and looks at its window.
  it("is started again, showing the page, when it dies under the window", async () => {
    const home = makeHome();
    const child = spawn(releaseBinary, [], { env: home.env, stdio: ["ignore", "ignore", "pipe"] });
    let printed = "";
    child.stderr?.on("data", (chunk: Buffer) => (printed += chunk.toString()));
    try {
      // What the application said, should a step below not come.
      const said = (error: unknown) => {
        throw new Error(`${String(error)}\nthe application printed:\n${printed.slice(-4000)}`, { cause: error });
      };
      const id = await waitFor(() => findWindows(child.pid)[0], 60_000).catch(said);
      const pageProcess = () =>
        Number(
          spawnSync("pgrep", ["-P", String(child.pid), "WebKitWebProces"], { encoding: "utf8" }).stdout.trim() || 0,
        );
      const first = await waitFor(() => pageProcess() || undefined, 60_000).catch(said);
      // Drawn once the start page's heading is there: the window is no longer one colour.
      await waitFor(() => (colours(screenshotWindow("page-process-before", id)) > 1 ? true : undefined), 60_000).catch(
        said,
      );
      process.kill(first, "SIGKILL");
      const second = await waitFor(() => {
        const now = pageProcess();
        return now && now !== first ? now : undefined;
      }, 60_000).catch(said);
      expect(second).not.toBe(first);
      await waitFor(() => (colours(screenshotWindow("page-process-after", id)) > 1 ? true : undefined), 60_000).catch(
        said,
      );
      // The window keeps showing its last frame, so the host's word may still be
      // on its way through the pipe when the new page's process is up.
      const told = "the page's process crashed; showing the page again";
      await waitFor(() => (printed.includes(told) ? true : undefined), 30_000).catch(() => undefined);
      expect(printed).toContain(told);
    } finally {
      child.kill();
      await endProcess(child.pid!);
    }
  });
});

describe("closing the window", () => {
  it("ends the release binary with exit code 0, ignoring arguments", async () => {
    const home = makeHome();
    const child = spawn(releaseBinary, ["--no-such-option", "extra"], { env: home.env, stdio: "ignore" });
    const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
    const id = await waitFor(() => {
      try {
        return findWindow(child.pid);
      } catch {
        return undefined;
      }
    }, 60_000);
    // The page has loaded once the web data folder exists; close only then.
    await waitFor(() => (existsSync(join(home.appData, "webview")) ? true : undefined), 60_000);
    closeWindow(id);
    expect(await exited).toBe(0);
  });

  it("ends the WebDriver-driven application too", async () => {
    const app = await startApp();
    const id = app.windowId();
    const pid = app.pid;
    closeWindow(id);
    await waitFor(() => {
      try {
        process.kill(pid, 0);
        return undefined;
      } catch {
        return true;
      }
    });
    await app.stop();
  });
});
