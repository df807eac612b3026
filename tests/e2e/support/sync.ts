// The real sync service for end-to-end tests, on the address the build
// compiled into the page (build/sync-url, from the CMake setting OV_SYNC_URL).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildDir } from "./app";

export interface LocalSync {
  url: string;
  /** Calls the service directly, as the page would, from the page's origin. */
  fetch(path: string, init?: RequestInit): Promise<Response>;
  log(): string;
  stop(): Promise<void>;
}

/** `flags` follow the address, e.g. the limits of a small hosted service. */
export async function startLocalSync(flags: readonly string[] = []): Promise<LocalSync> {
  const url = readFileSync(join(buildDir, "sync-url"), "utf8").trim();
  const address = /^http:\/\/127\.0\.0\.1:(\d+)$/.exec(url);
  if (!address)
    throw new Error(
      `the build's sync service ${url} is not on 127.0.0.1; build with -DOV_SYNC_URL=http://127.0.0.1:<free port>`,
    );
  const binary = join(buildDir, "ombrelvistan-sync");
  if (!existsSync(binary)) throw new Error(`${binary} is missing; run scripts/build`);
  const data = mkdtempSync(join(tmpdir(), "ov-e2e-sync-"));
  const child = spawn(binary, ["--data", data, "--listen", `127.0.0.1:${address[1]}`, ...flags], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr!.setEncoding("utf8");
  child.stderr!.on("data", (chunk: string) => (log += chunk));
  await new Promise<void>((resolve, reject) => {
    const check = setInterval(() => {
      if (log.includes("listening on")) {
        clearInterval(check);
        resolve();
      }
    }, 20);
    child.once("exit", (code) => {
      clearInterval(check);
      reject(new Error(`the sync service did not start on ${url} (exit ${code}); is the port taken?\n${log}`));
    });
  });
  return {
    url,
    fetch: (path, init = {}) =>
      fetch(url + path, {
        ...init,
        headers: { Origin: "ombrelvistan://localhost", ...(init.headers as Record<string, string>) },
      }),
    log: () => log,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(data, { recursive: true, force: true });
    },
  };
}
