// Storage tests run against the real host services: one harness per test
// file, in a throw-away home, with every command counted and every console
// line of storage recorded.
import { afterAll, afterEach, beforeAll, vi } from "vitest";
import { setTransport, type Transport } from "../../native/invoke";
import type { Harness } from "../../native/testing/harness";
import { useHarness } from "../../native/testing/useHarness";

export interface StorageHarness {
  harness: Harness;
  /** Commands sent since the last reset, by name. */
  commands: string[];
  /** Console lines since the last reset, each as its parts. */
  logs: unknown[][];
  reset(): void;
  /**
   * Starts over as a new page run would: a new transport to the same host, so
   * what the page resolves once per run is resolved again.
   */
  newPageRun(): void;
}

function counting(inner: Transport, commands: string[]): Transport {
  return {
    invoke: (cmd, args) => {
      commands.push(cmd);
      return inner.invoke(cmd, args);
    },
    invokeBytes: (cmd, args, body, headers) => {
      commands.push(cmd);
      return inner.invokeBytes(cmd, args, body, headers);
    },
  };
}

export function useStorageHarness(): StorageHarness {
  const state = { commands: [] as string[], logs: [] as unknown[][] } as StorageHarness;
  state.reset = () => {
    state.commands.length = 0;
    state.logs.length = 0;
  };
  const running = useHarness((inner) => counting(inner, state.commands));
  state.newPageRun = () => setTransport(counting(state.harness.transport, state.commands));
  beforeAll(() => {
    state.harness = running.harness;
    vi.spyOn(console, "error").mockImplementation((...parts: unknown[]) => {
      state.logs.push(parts);
    });
  });
  afterEach(() => state.reset());
  afterAll(() => {
    vi.restoreAllMocks();
  });
  return state;
}

/** The text of a console line, its parts joined by one blank. */
export function lineText(parts: readonly unknown[]): string {
  return parts.map((part) => (part instanceof Error ? part.message : String(part))).join(" ");
}
