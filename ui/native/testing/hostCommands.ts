// Browser-test commands that run in Node: the real host services (through
// the harness) and the command-line tools that check the files they write.
// Bytes cross the test runner's channel as base64.
import { execFile } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import type { BrowserCommand } from "vitest/node";
import { startHarness, type Harness } from "./harness.ts";

export interface HostRequest {
  cmd: string;
  args?: unknown;
  body?: string;
  headers?: Record<string, string>;
}

export type HostReply = { ok: true; value?: unknown; bytes?: string } | { ok: false; error: string };

export interface HostInfo {
  id: number;
  home: string;
  documents: string;
  dataDir: string;
}

export interface ToolResult {
  code: number;
  stdout: string;
  stderr: string;
}

const TOOLS = new Set(["pdfinfo", "qpdf", "pdftoppm", "unzip"]);
const harnesses = new Map<number, Harness>();
let nextId = 1;
const run = promisify(execFile);

const hostStart: BrowserCommand<[]> = async () => {
  const harness = await startHarness();
  const id = nextId++;
  harnesses.set(id, harness);
  const documents = join(harness.home, "Documents");
  await mkdir(documents, { recursive: true });
  return { id, home: harness.home, documents, dataDir: harness.dataDir } satisfies HostInfo;
};

const hostSend: BrowserCommand<[id: number, request: HostRequest]> = async (_context, id, request) => {
  const harness = harnesses.get(id);
  if (!harness) return { ok: false, error: "no such harness" } satisfies HostReply;
  const reply = await harness.send({
    cmd: request.cmd,
    args: request.args,
    body: request.body === undefined ? undefined : new Uint8Array(Buffer.from(request.body, "base64")),
    headers: request.headers,
  });
  if (!reply.ok) return reply satisfies HostReply;
  if ("bytes" in reply) return { ok: true, bytes: Buffer.from(reply.bytes).toString("base64") } satisfies HostReply;
  return { ok: true, value: reply.value } satisfies HostReply;
};

const hostStop: BrowserCommand<[id: number]> = async (_context, id) => {
  await harnesses.get(id)?.stop();
  harnesses.delete(id);
};

// Runs one of the checking tools; never a shell.
const hostTool: BrowserCommand<[tool: string, args: string[]]> = async (_context, tool, args) => {
  if (!TOOLS.has(tool)) throw new Error(`not a checking tool: ${tool}`);
  try {
    const { stdout, stderr } = await run(tool, args, { maxBuffer: 64 * 2 ** 20 });
    return { code: 0, stdout, stderr } satisfies ToolResult;
  } catch (error) {
    const failed = error as { code?: number; stdout?: string; stderr?: string };
    return {
      code: typeof failed.code === "number" ? failed.code : 1,
      stdout: failed.stdout ?? "",
      stderr: failed.stderr ?? "",
    } satisfies ToolResult;
  }
};

// Only files under a harness home.
const hostReadFile: BrowserCommand<[path: string]> = async (_context, path) => {
  if (![...harnesses.values()].some((harness) => path.startsWith(harness.home + "/")))
    throw new Error(`outside the test home: ${path}`);
  return (await readFile(path)).toString("base64");
};

export const hostCommands = { hostStart, hostSend, hostStop, hostTool, hostReadFile };
