// The projects folder on a file system of its own (a disk or a share mounted
// there): an import is unpacked beside the data folder and moved in, and a
// rename of a project goes through an import, so both move across file systems.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ExportProject, ImportProject } from "./archive";
import * as storage from "./index";
import { useStorageHarness } from "./testing/harness";

const h = useStorageHarness();
let mounted: string | undefined;
let why = "";

beforeAll(() => {
  const projects = join(h.harness.dataDir, "user-projects");
  mkdirSync(projects, { recursive: true });
  const out = spawnSync("mount", ["-t", "tmpfs", "-o", "size=32m", "ov-projects", projects], { encoding: "utf8" });
  if (out.status === 0) mounted = projects;
  else why = `a file system cannot be mounted here: ${out.stderr || out.error?.message}`;
});
afterAll(() => {
  // Lazily: the harness may still hold a project's file there.
  if (mounted) spawnSync("umount", ["-l", mounted]);
});

describe("a projects folder on a file system of its own", () => {
  it("imports an archive, into a new folder and into one without a database", async (ctx) => {
    if (!mounted) ctx.skip(why);
    const source = await storage.CreateProject("source");
    await storage.SaveFile(source, "art", "art.png", new Uint8Array([137, 80, 78, 71]));
    await storage.SaveProjectSetting(source, "theme", "dark");
    const archive = await ExportProject(source);
    await storage.DeleteProject(source);

    mkdirSync(join(mounted!, "reused"));
    for (const name of ["copy", "reused"]) {
      await ImportProject(name, archive);
      const project = await storage.LoadProject(name);
      expect(await storage.LoadFile(project, "art")).toEqual([137, 80, 78, 71]);
      expect(await storage.GetProjectSetting(project, "theme")).toBe("dark");
      await storage.DeleteProject(project);
    }
    expect(await storage.ListProjects()).toEqual([]);
  });
});
