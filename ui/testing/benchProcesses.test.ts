// @vitest-environment node
import { describe, expect, it } from "vitest";

import { descendants, ownRenderers, parseStat, type ProcessInfo } from "../../bench/processes";

const web = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess 4 9 14";
const network = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitNetworkProcess 2 12 14";
const renderer = "/usr/lib/chromium/chromium --type=renderer --no-sandbox --renderer-client-id=5";

// Two benchmarks' worth of browsers on one machine: ours below 50 (the
// benchmark's own Node process), somebody else's below 60.
const machine: ProcessInfo[] = [
  { pid: 50, ppid: 1, args: "node bench/print.d/run.ts" },
  { pid: 100, ppid: 50, args: "WebKitWebDriver --port=4444 --host=127.0.0.1" },
  { pid: 101, ppid: 100, args: "/work/build/ombrelvistan-e2e" },
  { pid: 102, ppid: 101, args: web },
  { pid: 103, ppid: 101, args: network },
  { pid: 400, ppid: 50, args: "/usr/lib/chromium/chromium --headless --no-sandbox" },
  { pid: 401, ppid: 400, args: renderer },
  { pid: 402, ppid: 400, args: renderer + " --extension-process" },
  { pid: 403, ppid: 400, args: "/usr/lib/chromium/chromium --type=gpu-process" },
  { pid: 404, ppid: 403, args: "/usr/lib/chromium/chromium --type=zygote" },
  { pid: 405, ppid: 404, args: renderer },
  { pid: 60, ppid: 1, args: "node somebody-elses-tests.js" },
  { pid: 200, ppid: 60, args: "WebKitWebDriver --port=5555 --host=127.0.0.1" },
  { pid: 201, ppid: 200, args: "/other/build/ombrelvistan-e2e" },
  { pid: 202, ppid: 201, args: web },
  { pid: 300, ppid: 60, args: "/usr/lib/chromium/chromium --headless" },
  { pid: 301, ppid: 300, args: renderer },
  // Names that merely mention a renderer are not one.
  { pid: 406, ppid: 400, args: "grep WebKitWebProcess --type=renderer" },
];

describe("ownRenderers", () => {
  it.each([
    { case: "our real window", root: 100, kind: "webkit" as const, pids: [102] },
    { case: "our Chromium, through its zygote too", root: 400, kind: "chromium" as const, pids: [401, 405] },
    { case: "everything we started", root: 50, kind: "webkit" as const, pids: [102] },
    { case: "somebody else's window, when asked for it alone", root: 200, kind: "webkit" as const, pids: [202] },
    { case: "a process with no children", root: 102, kind: "webkit" as const, pids: [] },
    { case: "a process that is not there", root: 999, kind: "chromium" as const, pids: [] },
  ])("$case", ({ root, kind, pids }) => {
    expect(ownRenderers(machine, root, kind).sort()).toEqual(pids);
  });

  it("never picks a renderer of another browser on the machine", () => {
    const ours = [...ownRenderers(machine, 100, "webkit"), ...ownRenderers(machine, 400, "chromium")];
    expect(ours).not.toContain(202);
    expect(ours).not.toContain(301);
  });
});

describe("descendants", () => {
  it("ends on a list whose parent links run in a circle", () => {
    const circle: ProcessInfo[] = [
      { pid: 1, ppid: 2, args: "a" },
      { pid: 2, ppid: 1, args: "b" },
    ];
    expect(descendants(circle, 1).map((p) => p.pid)).toEqual([2]);
  });
});

describe("parseStat", () => {
  const rest = "0 -1 4194560 100 0 0 0 5 2 0 0 20 0 1 0";
  it.each([
    [`1234 (node) S 77 1234 1234 ${rest} 9876 1000 200`, { ppid: 77, start: 9876 }],
    // A name may hold blanks and parentheses of its own.
    [`99 (Web Content (x)) R 12 99 99 ${rest} 5 1000 200`, { ppid: 12, start: 5 }],
    ["garbage", undefined],
  ])("%s", (stat, parsed) => {
    expect(parseStat(stat)).toEqual(parsed);
  });
});
