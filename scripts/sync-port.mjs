// Who holds a loopback port: nothing, our sync service (its /health answer
// names it), or another program, named as the system lists it. scripts/run
// builds the application against a service on its port only when it is ours.
//   node scripts/sync-port.mjs PORT   prints "free" or "ours"; another program: says which on stderr, exits 1
import { spawnSync } from "node:child_process";
import { request } from "node:http";
import { pathToFileURL } from "node:url";

export const SERVICE_NAME = "ombrelvistan-sync";
// A service of ours on a machine whose every core is busy still answers within this.
const ANSWER_MS = 5_000;

// What answers GET /health on the port: "free" when nothing listens, "ours"
// when the answer names our service, "other" for anything else (another
// answer, no answer in time, not HTTP at all).
export function probe(port, host = "127.0.0.1") {
  return new Promise((resolve) => {
    const req = request(
      { host, port, path: "/health", timeout: ANSWER_MS, headers: { connection: "close" } },
      (res) => {
        let body = "";
        res.setEncoding("utf8");
        res.on("data", (piece) => {
          body += piece;
          if (body.length > 4096) req.destroy();
        });
        res.on("end", () => {
          try {
            resolve(res.statusCode === 200 && JSON.parse(body).service === SERVICE_NAME ? "ours" : "other");
          } catch {
            resolve("other");
          }
        });
        // Cut short (too long an answer, a reset): not ours. After "end" this changes nothing.
        res.on("close", () => resolve("other"));
      },
    );
    req.on("timeout", () => req.destroy(new Error("no answer")));
    req.on("error", (error) => resolve(error.code === "ECONNREFUSED" ? "free" : "other"));
    req.end();
  });
}

// The programs listening on the port, as `ss` lists them ("node (pid 1234)"),
// or nothing when it cannot see them (another user's, without the rights).
export function listeners(port) {
  const out = spawnSync("ss", ["-Hltnp", `sport = :${port}`], { encoding: "utf8" });
  if (out.status !== 0) return [];
  const named = new Set();
  for (const m of out.stdout.matchAll(/\("([^"]*)",pid=(\d+)/g)) named.add(`${m[1]} (pid ${m[2]})`);
  return [...named];
}

export function takenMessage(port) {
  const who = listeners(port);
  return (
    `port ${port} is taken by another program` +
    (who.length ? `: ${who.join(", ")}` : " (one this user cannot see; `sudo ss -ltnp` names it)") +
    `, which does not answer as ${SERVICE_NAME}; stop it or free the port, then start again`
  );
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const port = Number(process.argv[2]);
  if (!Number.isInteger(port) || port < 1 || port > 65535) {
    console.error("usage: sync-port.mjs PORT");
    process.exit(2);
  }
  const held = await probe(port);
  if (held === "other") {
    console.error(takenMessage(port));
    process.exit(1);
  }
  console.log(held);
}
