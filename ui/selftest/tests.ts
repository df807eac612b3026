// The run list of the self-test page, bound to the page's real storage and
// services.
import { OV_ICON_PATH as file } from "../frame/iconPath";
import { ExportProject, ImportProject } from "../storage/archive";
import { files, paths } from "../storage/bridge";
import * as storage from "../storage/index";
import { storageSuites, type SuiteContext } from "./suites";

/** The URL path of the image fixture, served with the page's own files. */
export { file };

async function fetchFixture(): Promise<Uint8Array> {
  const response = await fetch(file);
  if (!response.ok) throw new Error(`Could not fetch ${file}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

export const pageSuiteContext: SuiteContext = {
  storage,
  files: { join: paths.join, mkdirAll: files.mkdirAll, exists: files.exists, removeAll: files.removeAll },
  archive: { ExportProject, ImportProject },
  fixture: fetchFixture,
};

export interface SelfTest {
  name: string;
  run: () => Promise<void>;
}

export const tests: SelfTest[] = storageSuites.map(([name, suite]) => ({ name, run: () => suite(pageSuiteContext) }));
