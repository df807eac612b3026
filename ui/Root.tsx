import { useMemo, type ComponentType, type ReactNode } from "react";
import { HashRouter } from "react-router";

import { CategoryViewer } from "./categories/CategoryViewer";
import { LayoutDefaultsProvider } from "./frame/layoutDefaults";
import { LayoutView } from "./layouts/LayoutView";
import { HelpPage } from "./help/HelpPage";
import { Account } from "./account/Account";
import { CloudBackups } from "./account/CloudBackups";
import { ShareCodeImport } from "./account/ShareCodeImport";
import { CardViewer } from "./cards/CardViewer";
import { appRenderEnvironment } from "./render/appRenderer";
import { CardRenderProvider } from "./render/CardDisplay";
import { Tests } from "./selftest/Tests";
import { PrintPage } from "./printpage/PrintPage";
import { CardTable } from "./table/CardTable";
import { Imagegen } from "./app/Imagegen";
import { Mainpage } from "./app/Mainpage";
import { NewProject } from "./app/NewProject";
import { OpenProject } from "./app/OpenProject";
import { useProjectState } from "./frame/projectState";
import { AppRoutes, type RoutePath } from "./routes";
import { Settings } from "./app/Settings";
import { THEME_STORAGE_KEY, ThemeProvider } from "./frame/ThemeProvider";
import { UserContext } from "./frame/UserContext";

const views: Partial<Record<RoutePath, ComponentType>> = {
  "/mainpage": Mainpage,
  "/newproject": NewProject,
  "/OpenProject": OpenProject,
  "/imagegen": Imagegen,
  "/layout": LayoutView,
  "/settings": Settings,
  "/help": HelpPage,
  "/tests": Tests,
  "/account": Account,
  "/ImportProject": ShareCodeImport,
  "/CloudBackups": CloudBackups,
  "/printpage": PrintPage,
  "/cardtable": CardTable,
  "/categoryviewer": CategoryViewer,
  "/CardViewer": CardViewer,
};

function AppState({ children }: { children: ReactNode }) {
  const state = useProjectState();
  const project = state.appData.project;
  const render = useMemo(() => appRenderEnvironment(project), [project]);
  return (
    <UserContext.Provider value={state}>
      <CardRenderProvider value={render}>{children}</CardRenderProvider>
    </UserContext.Provider>
  );
}

export function Root() {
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
