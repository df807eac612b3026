// A host killed while a large save runs leaves a project that opens with the
// state before that save or after it, never a mix; killed during an import it
// leaves no project or the whole one, and nothing stray.
import { cpSync, existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { defaultTransport, setTransport, type Transport } from "../native/invoke";
import { harnessBinary, startHarness, type Harness } from "../native/testing/harness";
import { ExportProject, ImportProject, sweepLeftovers } from "./archive";
import { CreateProject, ListProjects, LoadProject, LoadProjectData, SaveFile, SaveProjectData } from "./index";
import type { Card, Category, ProjectData } from "./types";

/** The pid of the harness process that runs in `home`. */
function harnessPid(harness: Harness): number {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "utf8");
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (cmdline.startsWith(harnessBinary()) && environ.includes(`HOME=${harness.home}`)) return Number(entry);
    } catch {
      // Gone, or not ours to read.
    }
  }
  throw new Error("harness process not found");
}

const category: Category = {
  id: "c",
  name: "c",
  abstract: false,
  fields: Array.from({ length: 10 }, (_, i) => ({ fieldName: `f${i}`, type: "text" })),
  choices: {},
};

function cards(count: number, text: string): Card[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `card ${i}`,
    categoryId: "c",
    name: `${text} ${i}`,
    properties: category.fields.map((field) => ({ name: field.fieldName, type: "text", value: `${text} ${i}` })),
  }));
}

const records = ({ categories, layouts, cards }: ProjectData) => ({ categories, layouts, cards });

describe("a host killed during a save", () => {
  it.each([
    ["after some statements of its transaction", 4, 0],
    ["after its first statement", 1, 0],
    ["a moment into it", 0, 25],
  ])("%s leaves the old or the new state", async (_when, killAtStatement, killAfterMs) => {
    const first = await startHarness();
    const pid = harnessPid(first);
    let armed = false;
    let executes = 0;
    let killed = false;
    const kill = () => {
      if (!killed) process.kill(pid, "SIGKILL");
      killed = true;
    };
    // The host dies between two statements of the save; nothing is sent after.
    let deadline = Number.POSITIVE_INFINITY;
    const transport: Transport = {
      invoke: async (cmd, args) => {
        if (killed) throw "killed";
        const due = armed && cmd === "plugin:sql|execute" && (++executes === killAtStatement || Date.now() >= deadline);
        const reply = await first.transport.invoke(cmd, args);
        if (due) {
          kill();
          throw "killed";
        }
        return reply;
      },
      invokeBytes: (cmd, args, body, headers) => first.transport.invokeBytes(cmd, args, body, headers),
    };
    setTransport(transport);
    const project = await CreateProject("crash");
    const oldData: ProjectData = { project, categories: [category], layouts: [], cards: cards(1500, "old") };
    await SaveProjectData(oldData);
    const newData: ProjectData = {
      project,
      categories: [category],
      layouts: [],
      cards: [...cards(1500, "new"), ...cards(2500, "more").slice(1500)],
    };
    const expectedOld = records(await LoadProjectData(project));

    armed = true;
    if (killAfterMs) deadline = Date.now() + killAfterMs;
    const outcome = await SaveProjectData(newData).then(
      () => "saved",
      () => "failed",
    );
    kill();
    // What the killed host left on disk, opened by a fresh one.
    const second = await startHarness();
    cpSync(join(first.dataDir, "user-projects", "crash"), join(second.dataDir, "user-projects", "crash"), {
      recursive: true,
    });
    await first.stop();
    setTransport(second.transport);
    try {
      const reopened = await LoadProject("crash");
      const found = records(await LoadProjectData(reopened));
      if (outcome === "saved") {
        expect(found).toEqual(records({ ...newData, project: undefined }));
      } else if (found.cards.length === expectedOld.cards.length) {
        expect(found).toEqual(expectedOld);
      } else {
        expect(found).toEqual(records({ ...newData, project: undefined }));
      }
    } finally {
      setTransport(defaultTransport());
      await second.stop();
    }
  });
});

/** Every path below `dir`, folders with a trailing "/". */
function listing(dir: string): string[] {
  const out: string[] = [];
  const walk = (path: string, prefix: string) => {
    if (!existsSync(path)) return;
    for (const name of readdirSync(path).sort()) {
      const full = join(path, name);
      const folder = statSync(full).isDirectory();
      out.push(prefix + name + (folder ? "/" : ""));
      if (folder) walk(full, prefix + name + "/");
    }
  };
  walk(dir, "");
  return out;
}

interface KillPoint {
  cmd: string;
  /** The end of the written path, for file writes. */
  path?: string;
  /** Which matching command: the first is 1. */
  nth: number;
  /** Killed before the command reaches the host, or once it has answered. */
  when: "before" | "after";
}

describe("a host killed during an import", () => {
  it.each<[string, KillPoint]>([
    ["after the database entry", { cmd: "plugin:fs|write_file", path: "victim.db", nth: 1, when: "after" }],
    // The one entry large enough to cross in parts.
    ["in the middle of an entry", { cmd: "plugin:fs|write_part", nth: 2, when: "before" }],
    ["as an entry is put in place", { cmd: "plugin:fs|commit_write", nth: 1, when: "after" }],
    ["while the database is checked", { cmd: "plugin:sql|select", nth: 1, when: "after" }],
    ["before the folder is moved into place", { cmd: "plugin:fs|rename", nth: 1, when: "before" }],
  ])("%s leaves no project or the whole one, and no stray file", async (_when, point) => {
    const first = await startHarness();
    const pid = harnessPid(first);
    let armed = false;
    let seen = 0;
    let killed = false;
    const matches = (cmd: string, headers?: Record<string, string>) =>
      armed &&
      cmd === point.cmd &&
      (!point.path || decodeURIComponent(headers?.path ?? "").endsWith("/" + point.path)) &&
      ++seen === point.nth;
    const guarded = async <T>(
      cmd: string,
      headers: Record<string, string> | undefined,
      send: () => Promise<T>,
    ): Promise<T> => {
      if (killed) throw "killed";
      const due = matches(cmd, headers);
      if (due && point.when === "before") {
        process.kill(pid, "SIGKILL");
        killed = true;
        throw "killed";
      }
      const reply = await send();
      if (due) {
        process.kill(pid, "SIGKILL");
        killed = true;
        throw "killed";
      }
      return reply;
    };
    setTransport({
      invoke: (cmd, args) => guarded(cmd, undefined, () => first.transport.invoke(cmd, args)),
      invokeBytes: (cmd, args, body, headers) =>
        guarded(cmd, headers, () => first.transport.invokeBytes(cmd, args, body, headers)),
    });
    let second: Harness | undefined;
    try {
      // A project whose archive takes several writes: records, a stored file, and a file of 40 MiB.
      const source = await CreateProject("source");
      const data: ProjectData = { project: source, categories: [category], layouts: [], cards: cards(50, "kept") };
      await SaveProjectData(data);
      await SaveFile(source, "img-1", "picture.png", [137, 80, 78, 71]);
      writeFileSync(join(first.dataDir, "user-projects", "source", "big.bin"), Buffer.alloc(40 * 1024 * 1024, 7));
      const archive = await ExportProject(source);
      const before = listing(join(first.dataDir, "user-projects"));

      armed = true;
      await expect(ImportProject("victim", archive)).rejects.toThrow(/killed/);
      expect(killed).toBe(true);

      // What the killed host left on disk, seen by a fresh one.
      second = await startHarness();
      cpSync(first.dataDir, second.dataDir, { recursive: true, filter: (path) => !path.includes("/webview") });
      setTransport(second.transport);
      const projects = join(second.dataDir, "user-projects");
      const names = await ListProjects();
      if (names.includes("victim")) {
        const victim = await LoadProject("victim");
        expect((await LoadProjectData(victim)).cards).toEqual(data.cards);
        const lasting = (names: string[]) => names.filter((name) => !/-(wal|shm)$/.test(name));
        expect(lasting(listing(join(projects, "victim")))).toEqual(
          lasting(listing(join(projects, "source")).map((name) => name.replace("source", "victim"))),
        );
      } else {
        expect(names).toEqual(["source"]);
        expect(listing(projects)).toEqual(before);
      }
      const entries = Object.keys(unzipSync(await ExportProject({ name: "source" }))).sort();
      expect(entries).toEqual(listing(join(projects, "source")).map((name) => "source/" + name));

      // The next start clears what the import left; the import then succeeds whole.
      expect(listing(join(second.dataDir, "import-staging"))).not.toEqual([]);
      await sweepLeftovers();
      expect(listing(join(second.dataDir, "import-staging"))).toEqual([]);
      if (!names.includes("victim")) {
        await ImportProject("victim", archive);
        expect((await LoadProjectData(await LoadProject("victim"))).cards).toEqual(data.cards);
        expect(readFileSync(join(projects, "victim", "big.bin")).length).toBe(40 * 1024 * 1024);
      }
    } finally {
      setTransport(defaultTransport());
      await first.stop();
      await second?.stop();
    }
  });
});
