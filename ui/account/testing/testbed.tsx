// What the cloud views' tests share: the real host services through the
// harness, the real sync service behind a recording relay, and a page with
// the application state and a router whose location can be read.
import { cleanup, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";

import { useProjectState } from "../../frame/projectState";
import { cancelScheduledBackup } from "../../cloud/backup";
import { AppRoutes, type RoutePath } from "../../routes";
import { UserContext, type UserContextValue } from "../../frame/UserContext";
import { defaultTransport, setTransport } from "../../native/invoke";
import { startHarness, type Harness } from "../../native/testing/harness";
import { DeleteProject, ListProjects, LoadProject } from "../../storage";
import { startRelay, type Relay } from "../../cloud/testing/relay";

export interface Testbed {
  harness: Harness;
  sync: Relay;
  /** The application state of the page rendered last. */
  state(): UserContextValue;
}

let current: UserContextValue | undefined;

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

export function TestApp({ path, views }: { path: string; views: Partial<Record<RoutePath, ComponentType>> }) {
  const value = useProjectState();
  current = value;
  return (
    <UserContext.Provider value={value}>
      <MemoryRouter initialEntries={[path]}>
        <AppRoutes views={views} />
        <Where />
      </MemoryRouter>
    </UserContext.Provider>
  );
}

export const where = () => screen.getByTestId("where").textContent;

export function signIn(token: string): void {
  localStorage.setItem("account-token", JSON.stringify(token));
}

export function useCloudTestbed(): Testbed {
  const bed = { state: () => current! } as Testbed;
  beforeAll(async () => {
    bed.harness = await startHarness();
    setTransport(bed.harness.transport);
    bed.sync = await startRelay();
    globalThis.ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
  });
  beforeEach(() => localStorage.clear());
  afterEach(async () => {
    cleanup();
    cancelScheduledBackup();
    vi.useRealTimers();
    vi.restoreAllMocks();
    bed.sync.reset();
    for (const name of await ListProjects()) await DeleteProject(await LoadProject(name));
  });
  afterAll(async () => {
    setTransport(defaultTransport());
    await bed.sync?.stop();
    await bed.harness?.stop();
  });
  return bed;
}
