import type { ComponentType } from "react";
import { Navigate, Route, Routes } from "react-router";

// Every path the application knows. A path the view table leaves out shows
// nothing, as an unknown path does.
export const ROUTE_PATHS = [
  "/mainpage",
  "/newproject",
  "/categoryviewer",
  "/imagegen",
  "/layout",
  "/CardViewer",
  "/tests",
  "/printpage",
  "/OpenProject",
  "/account",
  "/settings",
  "/ImportProject",
  "/cardtable",
  "/CloudBackups",
  "/help",
] as const;

export type RoutePath = (typeof ROUTE_PATHS)[number];

/** The route list; paths match without regard to case or a trailing slash. */
export function AppRoutes({ views }: { views: Partial<Record<RoutePath, ComponentType>> }) {
  return (
    <Routes>
      <Route path="/" element={<Navigate to="/mainpage" />} />
      <Route path="/example" element={<Navigate to="/mainpage" />} />
      {ROUTE_PATHS.map((path) => {
        const View = views[path];
        return <Route key={path} path={path} caseSensitive={false} element={View ? <View /> : null} />;
      })}
      <Route path="*" element={null} />
    </Routes>
  );
}
