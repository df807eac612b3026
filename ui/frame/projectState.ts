import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { v4 as uuidv4 } from "uuid";

import { scheduleBackup } from "../cloud/backup";
import { useToken } from "../cloud/session";
import { GetProjectSetting, LoadProject, LoadProjectData, SaveProjectData, SaveProjectSetting } from "../storage";
import { emptyProjectData, type Project, type ProjectData } from "../storage/types";
import { readStored, writeStored } from "../prefs/storedValue";
import { answerCloseQuestion } from "../native/window";
import { SaveKeeper } from "./saveKeeper";
import type { DataUpdate, UserContextValue } from "./UserContext";

export const LAST_PROJECT_KEY = "last-loaded-project";
export const PROJECT_ID = "project-id";

// How long the window's close question waits for saves still running.
const CLOSE_WAIT_MS = 2000;

/** The application state of `Root`: the open project and its saving setter. */
export function useProjectState(): UserContextValue {
  const [appData, setAppData] = useState<ProjectData>(emptyProjectData);
  const current = useRef(appData);
  const [token] = useToken();
  const tokenRef = useRef(token);
  tokenRef.current = token;
  // Only the newest requested load may commit: a slow earlier load that
  // finishes last must not replace the project the user asked for since.
  const loadGeneration = useRef(0);

  const backUp = useCallback((project: Project) => {
    const signedIn = tokenRef.current;
    if (signedIn) scheduleBackup(project, signedIn);
  }, []);

  // A failed save is tried again with the state as it is then, so whatever
  // was changed meanwhile goes into the same save.
  const [saves] = useState(
    () =>
      new SaveKeeper(() => {
        const data = current.current;
        const project = data.project;
        if (!project) return undefined;
        return SaveProjectData(data).then(() => backUp(project));
      }),
  );

  const commit = useCallback(
    (data: ProjectData) => {
      // Another project (or none) replaces the state the failure was about.
      if (data.project !== current.current.project) saves.reset();
      current.current = data;
      setAppData(data);
    },
    [saves],
  );

  useEffect(() => {
    const unanswered = answerCloseQuestion(() => saves.hasUnstoredChanges(CLOSE_WAIT_MS));
    return () => {
      unanswered();
      saves.reset();
    };
  }, [saves]);

  const realSetData = useCallback(
    (newData: DataUpdate) => {
      commit(typeof newData === "function" ? newData(current.current) : newData);
    },
    [commit],
  );

  const setData = useCallback(
    async (newData: DataUpdate) => {
      const next = typeof newData === "function" ? newData(current.current) : newData;
      if (!next.project) return;
      commit(next);
      await saves.track(SaveProjectData(next), "save");
      backUp(next.project);
    },
    [commit, saves, backUp],
  );

  const loadProjectIntoState = useCallback(
    async (project: Project) => {
      const generation = ++loadGeneration.current;
      const data = await LoadProjectData(project);
      if (generation !== loadGeneration.current) return;
      commit(data);
      writeStored(LAST_PROJECT_KEY, project.name);
      const projectId = await GetProjectSetting(project, PROJECT_ID);
      if (!projectId) await SaveProjectSetting(project, PROJECT_ID, uuidv4());
    },
    [commit],
  );

  // Reopen the last project once, when the page starts.
  const reopened = useRef(false);
  useEffect(() => {
    if (reopened.current) return;
    reopened.current = true;
    const last = readStored<string>(LAST_PROJECT_KEY, "");
    if (!last) return;
    LoadProject(last)
      .then((project) => loadProjectIntoState(project))
      .catch((error: unknown) => {
        // The application simply starts with no project open.
        console.log("Could not reopen the last project:", error);
      });
  }, [loadProjectIntoState]);

  return useMemo(
    () => ({ appData, setData, realSetData, loadProjectIntoState, saves }),
    [appData, setData, realSetData, loadProjectIntoState, saves],
  );
}
