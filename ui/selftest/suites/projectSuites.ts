// The project list, stored files and settings.
import { check, ensure, type SuiteContext } from "./check";

// The suite makes and removes a folder of this name among the user's
// projects; one that is already there may be the user's own, so the suite
// stops rather than take it over or remove it.
export const INVALID_PROJECT_FOLDER = "invalid project";
export const INVALID_PROJECT_PRESENT =
  'A folder "invalid project" already exists in the projects folder; remove or rename it to run this suite';

export async function ProjectListTests({ storage, files }: SuiteContext): Promise<void> {
  const invalid = await files.join(await storage.GetProjectDirectory(), INVALID_PROJECT_FOLDER);
  ensure(!(await files.exists(invalid)), INVALID_PROJECT_PRESENT);
  const listed = async () => storage.ListProjects();
  let list = await listed();
  ensure(
    !list.includes("temporary9"),
    "Project 1 included in project list even though neither project has been created yet",
  );
  ensure(
    !list.includes("temporary10"),
    "Project 2 included in project list even though neither project has been created yet",
  );
  const first = await storage.CreateProject("temporary9");
  list = await listed();
  ensure(list.includes("temporary9"), "Project 1 not included in project list after its creation");
  ensure(
    !list.includes("temporary10"),
    "Project 2 included in project list even though only project 1 has been created so far",
  );
  const second = await storage.CreateProject("temporary10");
  list = await listed();
  ensure(list.includes("temporary9"), "Project 1 not included in project list after project 2's creation");
  ensure(list.includes("temporary10"), "Project 2 not included in project list after its creation");
  await storage.DeleteProject(first);
  list = await listed();
  ensure(!list.includes("temporary9"), "Project 1 included in project list after its deletion");
  ensure(list.includes("temporary10"), "Project 2 not included in project list after project 1's deletion");
  await storage.DeleteProject(second);
  list = await listed();
  ensure(!list.includes("temporary9"), "Project 1 included in project list after project 2's deletion");
  ensure(!list.includes("temporary10"), "Project 2 included in project list after its deletion");
  // Checked again: the folder may have been made while the suite ran.
  ensure(!(await files.exists(invalid)), INVALID_PROJECT_PRESENT);
  await files.mkdirAll(invalid);
  list = await listed();
  ensure(await files.exists(invalid), "Invalid project wasn't created");
  ensure(!list.includes(INVALID_PROJECT_FOLDER), "Invalid project listed in project list");
  await files.removeAll(invalid);
}

export async function ImageSavingTests({ storage, fixture }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary11");
  const bytes = await fixture();
  await storage.SaveFile(project, "fileId", "filename", bytes);
  const loaded = await storage.LoadFile(project, "fileId");
  ensure(loaded !== undefined, "Loaded file is undefined");
  check(loaded.length, bytes.length, "Saved and loaded file have different sizes");
  for (let i = 0; i < bytes.length; i++) check(loaded[i], bytes[i], "Saved and loaded file have content mismatch");
  await storage.RemoveFile(project, "fileId");
  check(await storage.LoadFile(project, "fileId"), undefined, "File is still present in database after removal");
  await storage.DeleteProject(project);
}

export async function ProjectSettingsTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary14");
  await storage.SaveProjectSetting(project, "name1", "value1");
  await storage.SaveProjectSetting(project, "name2", "value2");
  await storage.SaveProjectSetting(project, "name3", "value3");
  let names = await storage.ListProjectSettings(project);
  check(names.length, 3, "Incorrect number of settings saved");
  ensure(names.includes("name1"), "setting 1 not saved in project");
  ensure(names.includes("name2"), "setting 2 not saved in project");
  ensure(names.includes("name3"), "setting 3 not saved in project");
  check(await storage.GetProjectSetting(project, "name1"), "value1", "setting 1 has incorrect value");
  check(await storage.GetProjectSetting(project, "name2"), "value2", "setting 2 has incorrect value");
  check(await storage.GetProjectSetting(project, "name3"), "value3", "setting 3 has incorrect value");
  await storage.RemoveProjectSetting(project, "name3");
  await storage.SaveProjectSetting(project, "name2", "new setting 2 value");
  names = await storage.ListProjectSettings(project);
  check(names.length, 2, "Incorrect number of settings saved after setting alteration");
  ensure(names.includes("name1"), "setting 1 not saved in project after setting alteration");
  ensure(names.includes("name2"), "setting 2 not saved in project after setting alteration");
  ensure(!names.includes("name3"), "setting 3 saved in project after setting alteration");
  check(
    await storage.GetProjectSetting(project, "name1"),
    "value1",
    "setting 1 has incorrect value after setting alteration",
  );
  check(
    await storage.GetProjectSetting(project, "name2"),
    "new setting 2 value",
    "setting 2 has incorrect value after setting alteration",
  );
  check(
    await storage.GetProjectSetting(project, "name3"),
    undefined,
    "setting 3 has incorrect value after setting alteration",
  );
  await storage.DeleteProject(project);
}
