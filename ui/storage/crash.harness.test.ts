// A host killed while a large save runs leaves a project that opens with the
// state before that save or after it, never a mix.
import { cpSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { defaultTransport, setTransport, type Transport } from "../native/invoke";
import { harnessBinary, startHarness, type Harness } from "../native/testing/harness";
import { CreateProject, LoadProject, LoadProjectData, SaveProjectData } from "./index";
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
    const newData: ProjectData = { project, categories: [category], layouts: [], cards: [...cards(1500, "new"), ...cards(2500, "more").slice(1500)] };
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
    cpSync(join(first.dataDir, "user-projects", "crash"), join(second.dataDir, "user-projects", "crash"), { recursive: true });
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
