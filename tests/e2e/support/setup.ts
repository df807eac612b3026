// Runs around every end-to-end file: a private X server and window manager
// for the file (so files can run side by side), what a failing case leaves
// for its reader, and at the end no session left running and no home left
// behind.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterAll, afterEach, beforeAll } from "vitest";
import type { RunnerTask, RunnerTestSuite } from "vitest";
import { artifactsDir, runningSessions, takeMadeHomes } from "./app";
import { startDisplay, type Display } from "./display";
import { takeFarewells, type Observation } from "./observe";
import { removeHome } from "./processes";

let display: Display | undefined;

// A folder name from a case's name: its words, nothing a shell or a path would read.
const folderName = (text: string) =>
  text
    .replace(/[^\p{L}\p{N}._-]+/gu, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 120) || "case";

function fullName(task: RunnerTask): string {
  const names: string[] = [];
  for (let t: RunnerTask | undefined = task; t && !("filepath" in t && t.filepath); t = t.suite) names.unshift(t.name);
  return names.join(" > ");
}

function errorsOf(task: RunnerTask): string[] {
  return (task.result?.errors ?? []).map((e) => `${e.name ?? "Error"}: ${e.message ?? ""}\n${e.stack ?? ""}`);
}

const lastLines = (text: string, n: number) => text.split("\n").slice(-n).join("\n");

// Writes what tells why the case failed under artifacts/e2e/<file>/<case>/,
// and a summary that scripts/test prints with the failure.
function keep(file: string, caseName: string, errors: string[], seen: Observation[]): void {
  const dir = join(artifactsDir, folderName(basename(file).replace(/\.test\.ts$/, "")), folderName(caseName));
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const written: string[] = [];
  const put = (name: string, body: string | Buffer) => {
    writeFileSync(join(dir, name), body);
    written.push(join(dir, name));
  };
  put("failure.txt", `${caseName}\n\n${errors.join("\n\n")}\n`);
  const summary = [`failed: ${basename(file)} > ${caseName}`];
  if (seen.length === 0) summary.push("  (no application was running)");
  for (const o of seen) {
    put(`web-process-${o.label}.txt`, `${o.state}\n${o.details}\n`);
    put(`console-${o.label}.log`, o.console + "\n");
    put(`app-${o.label}.log`, o.output + "\n");
    if (o.window) put(`window-${o.label}.png`, o.window);
    summary.push(`  application ${o.label}: the page's process is ${o.state}`);
  }
  summary.push(...written.map((path) => `  ${path}`));
  for (const o of seen) {
    const tail = lastLines(o.console, 15);
    summary.push(
      `  last lines of the console of application ${o.label}:`,
      tail ? tail.replace(/^/gm, "    ") : "    (none)",
    );
  }
  writeFileSync(join(dir, "summary.txt"), summary.join("\n") + "\n");
  console.error(summary.join("\n"));
}

async function observeAll(): Promise<Observation[]> {
  const seen = takeFarewells();
  for (const app of runningSessions()) seen.push(await app.observe());
  return seen;
}

// Suites whose own hooks failed (a beforeAll, say): their tests never ran, so no case kept anything.
function failedHooks(task: RunnerTask): RunnerTask[] {
  const own =
    task.type === "suite" && task.result?.state === "fail" && (task.result.errors?.length ?? 0) > 0 ? [task] : [];
  const children = "tasks" in task ? (task as RunnerTestSuite).tasks.flatMap(failedHooks) : [];
  return [...own, ...children];
}

let fileSuite: RunnerTestSuite | undefined;

// The hook's first argument is its fixtures (none here); the file's suite comes second.
// eslint-disable-next-line no-empty-pattern
beforeAll(async ({}, suite) => {
  fileSuite = suite as RunnerTestSuite;
  display = await startDisplay();
  process.env.DISPLAY = display.name;
});

afterEach(async (context) => {
  const task = context.task;
  if (task.result?.state !== "fail") {
    takeFarewells();
    return;
  }
  keep(task.file.filepath, fullName(task), errorsOf(task), await observeAll());
});

afterAll(async () => {
  const broken = fileSuite ? failedHooks(fileSuite) : [];
  if (broken.length > 0) {
    const seen = await observeAll();
    for (const suite of broken)
      keep(fileSuite!.file.filepath, `${fullName(suite) || "file"} (hooks)`, errorsOf(suite), seen);
  }
  takeFarewells();
  for (const app of runningSessions()) await app.stop();
  takeFarewells();
  for (const home of takeMadeHomes()) await removeHome(home);
  await display?.stop();
});
