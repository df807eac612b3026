// One harness per test file, speaking for the page's bridge while the file runs.
import { afterAll, beforeAll } from "vitest";
import { defaultTransport, setTransport, type Transport } from "../invoke";
import { startHarness, type Harness } from "./harness";

/**
 * Starts the harness before the file's tests and stops it after them. The
 * returned object's `harness` is set once the tests run; `wrap` may put a
 * transport of the test's own (counting, say) in front of the harness.
 */
export function useHarness(wrap: (inner: Transport) => Transport = (t) => t): { harness: Harness } {
  const state = {} as { harness: Harness };
  beforeAll(async () => {
    state.harness = await startHarness();
    setTransport(wrap(state.harness.transport));
  });
  afterAll(async () => {
    setTransport(defaultTransport());
    await state.harness?.stop();
  });
  return state;
}
