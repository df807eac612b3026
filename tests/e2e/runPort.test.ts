// What scripts/run makes of the program on its sync service's port, with real
// programs on real loopback ports (never the real one): it builds against a
// service there only when that service names itself as ours, and otherwise
// stops before building, naming the program.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { createServer as createHttpServer } from "node:http";
import { createServer, type Server } from "node:net";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { probe } from "../../scripts/sync-port.mjs";
import { buildDir, freePort, makeHome, repoRoot, waitFor } from "./support/app";

const started: { close(): void }[] = [];
afterAll(() => {
  for (const s of started) s.close();
});

const listening = (server: Server): Promise<number> =>
  new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      started.push(server);
      const address = server.address();
      resolve(typeof address === "object" && address ? address.port : 0);
    });
  });

// The real sync service of this build, on a port of its own.
async function ourService(): Promise<number> {
  const port = await freePort();
  const home = makeHome();
  const child: ChildProcess = spawn(
    join(buildDir, "ombrelvistan-sync"),
    ["--data", home.dataHome, "--listen", `127.0.0.1:${port}`],
    { stdio: "ignore" },
  );
  started.push({ close: () => child.kill() });
  await waitFor(async () => ((await probe(port)) === "ours" ? true : undefined), 30_000);
  return port;
}

const holders: { who: string; start: () => Promise<number>; holder: string }[] = [
  { who: "nothing", start: freePort, holder: "free" },
  { who: "our own sync service", start: ourService, holder: "ours" },
  {
    who: "a web server whose health answer names another service",
    start: () =>
      listening(
        createHttpServer((_, res) => {
          res.writeHead(200, { "Content-Type": "application/json" });
          res.end(JSON.stringify({ service: "someone-else", status: "ok" }));
        }) as unknown as Server,
      ),
    holder: "other",
  },
  {
    who: "a web server that answers every path with its own page",
    start: () => listening(createHttpServer((_, res) => res.end("<html>hello</html>")) as unknown as Server),
    holder: "other",
  },
  {
    who: "a program that takes the connection and says nothing",
    start: () => listening(createServer()),
    holder: "other",
  },
];

describe("the program on the service's port", () => {
  it.each(holders)("is told apart when it is $who", async ({ start, holder }) => {
    expect(await probe(await start())).toBe(holder);
  });
});

describe("scripts/run, with another program on its port", () => {
  it("says which program holds it and stops before building anything", async () => {
    const port = await listening(createServer());
    const home = makeHome();
    const built = join(buildDir, "build.ninja");
    const before = spawnSync("stat", ["-c", "%Y", built], { encoding: "utf8" }).stdout;
    const run = spawnSync(join(repoRoot, "scripts", "run"), [], {
      env: { ...home.env, OV_SYNC_PORT: String(port) },
      encoding: "utf8",
      timeout: 120_000,
    });
    expect(run.status).toBe(1);
    expect(run.stderr).toContain(`run: port ${port} is taken by another program: node (pid ${process.pid})`);
    expect(run.stderr).toContain("does not answer as ombrelvistan-sync");
    // Nothing was configured or built for that address, and no service was started.
    expect(run.stdout).not.toContain("sync service at");
    expect(spawnSync("stat", ["-c", "%Y", built], { encoding: "utf8" }).stdout).toBe(before);
  });
});
