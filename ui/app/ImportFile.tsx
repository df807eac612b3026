import { useNavigate } from "react-router";

import { Button } from "../kit/Button";
import { useOneAtATime } from "../kit/press";
import { open } from "../native/dialog";
import { readFile } from "../native/fs";
import { basename } from "../native/path";
import { importProjectHelper } from "../storage/archive";
import { projectNameProblem } from "../storage";
import { pageAlert } from "../frame/alert";
import { startButtonClass } from "./startStyles";

export const PROJECT_FILE_EXTENSION = "ombrelvistan";

/** Imports an exported project file as a new project under a free name. */
export async function importProjectFile(): Promise<boolean> {
  const path = await open({ filters: [{ name: "Ombrelvistan", extensions: [PROJECT_FILE_EXTENSION] }] });
  if (typeof path !== "string") return false;
  const data = await readFile(path);
  const projectName = await basename(path, "." + PROJECT_FILE_EXTENSION);
  const problem = projectNameProblem(projectName);
  if (problem) {
    pageAlert(`The file can't be imported: its name ${JSON.stringify(projectName)} ${problem}.`);
    return false;
  }
  await importProjectHelper({ projectName, data });
  return true;
}

export function ImportFile() {
  const navigate = useNavigate();
  const oneAtATime = useOneAtATime();
  const onClick = oneAtATime(() =>
    importProjectFile()
      .then((imported) => {
        if (imported) navigate("/OpenProject");
      })
      .catch((error: unknown) => console.error("Importing the file failed:", error)),
  );
  return (
    <Button className={startButtonClass} aria-disabled={oneAtATime.busy || undefined} onClick={onClick}>
      Import File
    </Button>
  );
}
