import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { ExportProject, ImportProject } from "../../storage/archive";
import { files, paths } from "../../storage/bridge";
import * as storage from "../../storage/index";
import { useStorageHarness } from "../../storage/testing/harness";
import { storageSuites, type SuiteContext } from "./index";
import { INVALID_PROJECT_PRESENT } from "./projectSuites";

const h = useStorageHarness();

const context: SuiteContext = {
  storage,
  files: { join: paths.join, mkdirAll: files.mkdirAll, exists: files.exists, removeAll: files.removeAll },
  archive: { ExportProject, ImportProject },
  fixture: async () => new Uint8Array(await readFile(new URL("../../public/ovIcon.svg", import.meta.url))),
};

const suite = (name: string) => storageSuites.find(([each]) => each === name)![1];
const projectsFolder = () => join(h.harness.dataDir, "user-projects");

describe("storage self-test suites", () => {
  it("are the fourteen of the run list, in order", () => {
    expect(storageSuites.map(([name]) => name)).toEqual([
      "DatabaseCreateAndDeleteTests",
      "DatabaseExtensiveTests",
      "DatabaseCardsTests",
      "DatabaseCategoriesTests",
      "DatabaseLayoutsTests",
      "DatabaseFieldValuesTests",
      "DatabaseFieldsTests",
      "DatabaseElementsTests",
      "ProjectListTests",
      "ImageSavingTests",
      "CategoryInheritanceTests",
      "ImportingExportingProjectTests",
      "ProjectSettingsTests",
      "LayoutInheritanceTests",
    ]);
  });

  it.each(storageSuites)("%s passes", async (_name, suite) => {
    await suite(context);
    expect(h.logs).toEqual([]);
  });

  it("pass all together, interleaved, and leave no project behind", async () => {
    await Promise.all(storageSuites.map(([, suite]) => suite(context)));
    expect(await storage.ListProjects()).toEqual([]);
    expect(readdirSync(projectsFolder())).toEqual([]);
  });

  it("fails at once on a project a failed run left behind", async () => {
    const left = await storage.CreateProject("temporary3");
    await expect(suite("DatabaseCardsTests")(context)).rejects.toThrow("Project temporary3 already exists");
    await storage.DeleteProject(left);
  });

  it("the archive suite fails at once on a left-behind project and keeps it", async () => {
    const left = await storage.CreateProject("temporary13");
    await storage.SaveProjectSetting(left, "mine", "kept");
    await expect(suite("ImportingExportingProjectTests")(context)).rejects.toThrow(
      "Project temporary13 already exists",
    );
    expect(await storage.GetProjectSetting(left, "mine")).toBe("kept");
    await storage.DeleteProject(left);
  });
});

describe("project-list suite and a folder named invalid project", () => {
  it.each([
    ["an empty folder", (folder: string) => mkdirSync(folder, { recursive: true })],
    [
      "a project of that name",
      (folder: string) => {
        mkdirSync(folder, { recursive: true });
        writeFileSync(join(folder, "invalid project.db"), "the user's own");
      },
    ],
  ])("refuses to run beside %s and leaves it as it was", async (_what, make) => {
    const folder = join(projectsFolder(), "invalid project");
    make(folder);
    const before = readdirSync(folder);
    await expect(suite("ProjectListTests")(context)).rejects.toThrow(INVALID_PROJECT_PRESENT);
    expect(existsSync(folder)).toBe(true);
    expect(readdirSync(folder)).toEqual(before);
    // Refused before it made anything of its own.
    expect(await storage.ListProjects()).not.toContain("temporary9");
    rmSync(folder, { recursive: true });
    await suite("ProjectListTests")(context);
    expect(existsSync(folder)).toBe(false);
  });
});
