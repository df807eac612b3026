// The real sync service (build/ombrelvistan-sync) for page tests: started on
// a free port of 127.0.0.1 with a throw-away data folder.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export interface SyncService {
  url: string;
  stop(): Promise<void>;
}

export function syncBinary(): string {
  const buildDir = process.env.OV_BUILD_DIR ?? fileURLToPath(new URL("../../../build/", import.meta.url));
  return join(buildDir, "ombrelvistan-sync");
}

/**
 * Starts the service; `flags` come after the defaults (the page's own password rule, a free port, and room for
 * the many accounts the tests make from one address).
 */
export async function startSyncService(flags: string[] = [], listen = "127.0.0.1:0"): Promise<SyncService> {
  const binary = syncBinary();
  if (!existsSync(binary)) throw new Error(`${binary} is missing; run scripts/build first`);
  const data = await mkdtemp(join(tmpdir(), "ov-sync-"));
  const child: ChildProcess = spawn(
    binary,
    ["--data", data, "--listen", listen, "--min-password", "4", "--sign-ups-per-minute", "10000", ...flags],
    {
      stdio: ["ignore", "ignore", "pipe"],
    },
  );
  let log = "";
  const url = await new Promise<string>((resolve, reject) => {
    child.stderr!.setEncoding("utf8");
    child.stderr!.on("data", (chunk: string) => {
      // The service keeps logging; only its start matters here.
      if (log.length > 65536) return;
      log += chunk;
      const found = /listening on (https?:\/\/\S+?),/.exec(log);
      if (found) resolve(found[1]!);
    });
    child.once("exit", (code) => reject(new Error(`ombrelvistan-sync exited with ${code}: ${log}`)));
    child.once("error", reject);
  });
  return {
    url,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      await rm(data, { recursive: true, force: true });
    },
  };
}
