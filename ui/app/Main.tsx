import { useMemo, type ComponentType, type ReactNode } from "react";
import { HashRouter } from "react-router";

import { CategoryViewer } from "../categories/CategoryViewer";
import { LayoutDefaultsProvider } from "../categories/layoutDefaults";
import { appRenderer } from "../render/appRenderer";
import { CardRenderProvider } from "../render/CardDisplay";
import { Imagegen } from "./Imagegen";
import { Mainpage } from "./Mainpage";
import { NewProject } from "./NewProject";
import { OpenProject } from "./OpenProject";
import { useProjectState } from "./projectState";
import { AppRoutes, type RoutePath } from "./routes";
import { THEME_STORAGE_KEY, ThemeProvider } from "./ThemeProvider";
import { UserContext } from "./UserContext";

const views: Partial<Record<RoutePath, ComponentType>> = {
  "/mainpage": Mainpage,
  "/newproject": NewProject,
  "/OpenProject": OpenProject,
  "/imagegen": Imagegen,
  "/categoryviewer": CategoryViewer,
};

function AppState({ children }: { children: ReactNode }) {
  const state = useProjectState();
  const project = state.appData.project;
  const render = useMemo(() => ({ project, generateCard: appRenderer.generateCard }), [project]);
  return (
    <UserContext.Provider value={state}>
      <CardRenderProvider value={render}>{children}</CardRenderProvider>
    </UserContext.Provider>
  );
}

export function Main() {
  return (
    <LayoutDefaultsProvider>
      <AppState>
        <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
          <HashRouter basename="/">
            <AppRoutes views={views} />
          </HashRouter>
        </ThemeProvider>
      </AppState>
    </LayoutDefaultsProvider>
  );
}
