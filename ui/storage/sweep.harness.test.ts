// The sweep of what killed writes and imports left, through the real host
// services, while other work goes on in the same folders: a leftover that is
// gone by the time the sweep reaches it is swept, not a failure.
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

import { setTransport, type Transport } from "../native/invoke";
import { sweepLeftovers } from "./archive";
import { lineText, useStorageHarness } from "./testing/harness";

const h = useStorageHarness();
const projectsDir = () => join(h.harness.dataDir, "user-projects");

// The host's transport, but a removal of `path` finds it gone: something else took it first.
function takenFirst(inner: Transport, path: string): Transport {
  return {
    invoke: (cmd, args) => {
      if (cmd === "plugin:fs|remove" && (args as { path?: string }).path === path) rmSync(path, { force: true });
      return inner.invoke(cmd, args);
    },
    invokeBytes: (cmd, args, body, headers) => inner.invokeBytes(cmd, args, body, headers),
  };
}

describe("the sweep of leftovers", () => {
  it.each([
    ["in a project's folder", () => join(projectsDir(), "busy"), ".busy.db.ov-Ab12Cd"],
    ["in the projects folder", () => projectsDir(), ".busy.ov-9zY8xW"],
  ])(
    "counts a leftover %s that is gone before its removal as swept, and sweeps the rest",
    async (_where, folder, name) => {
      mkdirSync(join(projectsDir(), "busy"), { recursive: true });
      const gone = join(folder(), name);
      const other = join(projectsDir(), "busy", ".other.db.ov-Zz99Yy");
      writeFileSync(gone, "renamed by its write meanwhile");
      writeFileSync(other, "half a database");
      setTransport(takenFirst(h.harness.transport, gone));
      try {
        await sweepLeftovers();
      } finally {
        h.newPageRun();
      }
      expect(h.logs.map(lineText)).toEqual([]);
      expect(existsSync(other)).toBe(false);
      expect(readdirSync(join(projectsDir(), "busy"))).toEqual([]);
      rmSync(join(projectsDir(), "busy"), { recursive: true });
    },
  );

  it("still reports a leftover that is there and cannot be removed", async () => {
    const folder = join(projectsDir(), "stuck");
    const stuck = join(folder, ".stuck.db.ov-Qq11Ww");
    mkdirSync(folder, { recursive: true });
    writeFileSync(stuck, "half a database");
    // A refusal the host gives only on a broken disk or a changed right.
    const inner = h.harness.transport;
    setTransport({
      ...inner,
      invoke: (cmd, args) =>
        cmd === "plugin:fs|remove" && (args as { path?: string }).path === stuck
          ? Promise.reject("Permission denied (os error 13)")
          : inner.invoke(cmd, args),
    });
    try {
      await sweepLeftovers();
    } finally {
      h.newPageRun();
    }
    expect(h.logs.map(lineText)).toEqual([
      expect.stringContaining("Failed to remove files left by an interrupted import"),
    ]);
    rmSync(folder, { recursive: true });
  });
});
