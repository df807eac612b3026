import { useMemo, type ComponentType, type ReactNode } from "react";
import { HashRouter } from "react-router";

import { CategoryViewer } from "../categories/CategoryViewer";
import { LayoutDefaultsProvider } from "../categories/layoutDefaults";
import { LayoutView } from "../layouts/LayoutView";
import { HelpPage } from "../help/HelpPage";
import { Account } from "../cloud/Account";
import { CloudBackups } from "../cloud/CloudBackups";
import { ShareCodeImport } from "../cloud/ShareCodeImport";
import { CardViewer } from "../cards/CardViewer";
import { appRenderer, tileQueue } from "../render/appRenderer";
import { CardRenderProvider } from "../render/CardDisplay";
import { Tests } from "../selftest/Tests";
import { PrintPage } from "../print/PrintPage";
import { CardTable } from "../table/CardTable";
import { Imagegen } from "./Imagegen";
import { Mainpage } from "./Mainpage";
import { NewProject } from "./NewProject";
import { OpenProject } from "./OpenProject";
import { useProjectState } from "./projectState";
import { AppRoutes, type RoutePath } from "./routes";
import { Settings } from "./Settings";
import { THEME_STORAGE_KEY, ThemeProvider } from "./ThemeProvider";
import { UserContext } from "./UserContext";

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
  const render = useMemo(
    () => ({
      project,
      generateCard: appRenderer.generateCard,
      generateImage: appRenderer.generateImage,
      renderBlob: appRenderer.renderBlob,
      queue: tileQueue,
    }),
    [project],
  );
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
