import { createContext, useContext } from "react";

import type { Project, ProjectData } from "../storage/types";
import type { SaveKeeper } from "./saveKeeper";

export type DataUpdate = ProjectData | ((current: ProjectData) => ProjectData);

export interface UserContextValue {
  appData: ProjectData;
  /** Makes the value the state, saves the whole project and schedules a backup. */
  setData: (newData: DataUpdate) => Promise<void>;
  /** Sets the state without saving. */
  realSetData: (newData: DataUpdate) => void;
  loadProjectIntoState: (project: Project, ...ignored: unknown[]) => Promise<void>;
  /** The open project's writes, kept until stored; absent for a view shown on its own. */
  saves?: SaveKeeper;
}

export const UserContext = createContext<UserContextValue | undefined>(undefined);

export function useUserContext(): UserContextValue {
  const value = useContext(UserContext);
  if (!value) throw new Error("useUserContext must be used within Root");
  return value;
}
