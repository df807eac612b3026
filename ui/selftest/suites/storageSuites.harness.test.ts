import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import { files, paths } from "../../storage/bridge";
import * as storage from "../../storage/index";
import { useStorageHarness } from "../../storage/testing/harness";
import { storageSuites, type SuiteContext } from "./index";

const h = useStorageHarness();

const context: SuiteContext = {
  storage,
  files: { join: paths.join, mkdirAll: files.mkdirAll, exists: files.exists, removeAll: files.removeAll },
  fixture: async () => new Uint8Array(await readFile(new URL("../../public/ovIcon.svg", import.meta.url))),
};

describe("storage self-test suites", () => {
  it.each(storageSuites)("%s passes", async (_name, suite) => {
    await suite(context);
    expect(h.logs).toEqual([]);
  });

  it("pass all together, interleaved, and leave no project behind", async () => {
    await Promise.all(storageSuites.map(([, suite]) => suite(context)));
    expect(await storage.ListProjects()).toEqual([]);
  });

  it("fails at once on a project a failed run left behind", async () => {
    const left = await storage.CreateProject("temporary3");
    const cards = storageSuites.find(([name]) => name === "DatabaseCardsTests")![1];
    await expect(cards(context)).rejects.toThrow("Project temporary3 already exists");
    await storage.DeleteProject(left);
  });
});
