// Starts the host's test harness (build/ombrelvistan-harness) in a throw-away
// home and speaks its JSON-lines protocol, so page code runs against the real
// services from Node.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import type { Transport } from "../invoke";

export type DialogAnswer = string | null | boolean;

export interface HarnessRequest {
  cmd: string;
  args?: unknown;
  /** The arguments as their JSON text, sent as it stands in place of `args` (a text no serialiser would make). */
  argsText?: string;
  body?: Uint8Array;
  headers?: Record<string, string>;
}

export type HarnessReply =
  { ok: true; value: unknown } | { ok: true; bytes: Uint8Array } | { ok: false; error: string };

export interface ShownMessage {
  message: string;
  title: string;
  kind: string;
}

export interface Harness {
  transport: Transport;
  /** The host process, for measuring it. */
  pid: number | undefined;
  // The temporary home; XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR are inside it.
  home: string;
  // The application data directory the host resolves.
  dataDir: string;
  configDir: string;
  tempDir: string;
  // Queues answers for the next dialogs: a path, null (cancel) or a boolean (confirm).
  dialog(answers: DialogAnswer[]): Promise<void>;
  messages(): Promise<ShownMessage[]>;
  launched(): Promise<string[]>;
  // One request exactly as given, with the reply as the harness wrote it.
  send(request: HarnessRequest): Promise<HarnessReply>;
  stop(): Promise<void>;
}

const IDENTIFIER = "com.ombrelvistan.app";

export function harnessBinary(): string {
  const buildDir = process.env.OV_BUILD_DIR ?? fileURLToPath(new URL("../../../build/", import.meta.url));
  return join(buildDir, "ombrelvistan-harness");
}

function toBase64(bytes: Uint8Array): string {
  return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString("base64");
}

function fromBase64(text: string): Uint8Array {
  const buffer = Buffer.from(text, "base64");
  return new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength);
}

interface WireReply {
  id: number;
  ok: boolean;
  value?: unknown;
  bytes?: string;
  error?: string;
}

// Byte replies end in a long base64 text; only the part before it is JSON
// worth parsing.
const BYTES_MARK = ',"ok":true,"bytes":"';

function parseReply(line: string): WireReply {
  const mark = line.indexOf(BYTES_MARK);
  if (mark > 0 && line.endsWith('"}')) {
    const head = JSON.parse(line.slice(0, mark) + "}") as { id: number };
    return { id: head.id, ok: true, bytes: line.slice(mark + BYTES_MARK.length, -2) };
  }
  return JSON.parse(line) as WireReply;
}

// `home`: an existing home to work in (its data/, config/ and tmp/ are used
// as they are), which then outlives the harness; by default a throw-away one.
export async function startHarness(options: { home?: string } = {}): Promise<Harness> {
  const binary = harnessBinary();
  if (!existsSync(binary)) throw new Error(`no harness at ${binary}: run scripts/build first`);

  const home = options.home ?? (await mkdtemp(join(tmpdir(), "ov-harness-")));
  const dataHome = join(home, "data");
  const configHome = join(home, "config");
  const tempDir = join(home, "tmp");
  await Promise.all([dataHome, configHome, tempDir].map((dir) => mkdir(dir, { recursive: true })));

  const child = spawn(binary, [], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: configHome, TMPDIR: tempDir },
    stdio: ["pipe", "pipe", "inherit"],
  });

  const pending = new Map<number, (reply: HarnessReply) => void>();
  let nextId = 1;
  let exited: string | undefined;

  const exit = new Promise<void>((resolve) => {
    const finish = (why: string) => {
      exited ??= why;
      for (const settle of pending.values()) settle({ ok: false, error: `harness ${why} before replying` });
      pending.clear();
      resolve();
    };
    child.on("exit", (code, signal) => finish(signal ? `killed by ${signal}` : `exited with ${code}`));
    child.on("error", (error) => finish(`failed: ${error.message}`));
  });
  // A host killed while a request is still being written breaks the pipe;
  // the requests waiting on it are settled when it exits.
  child.stdin.on("error", () => {});

  createInterface({ input: child.stdout, crlfDelay: Infinity }).on("line", (line) => {
    const reply = parseReply(line);
    const settle = pending.get(reply.id);
    if (!settle) return;
    pending.delete(reply.id);
    if (!reply.ok) settle({ ok: false, error: String(reply.error) });
    else if (typeof reply.bytes === "string") settle({ ok: true, bytes: fromBase64(reply.bytes) });
    else settle({ ok: true, value: reply.value ?? null });
  });

  function send(request: HarnessRequest): Promise<HarnessReply> {
    if (exited) return Promise.resolve({ ok: false, error: `harness ${exited}` });
    const id = nextId++;
    const fields: Record<string, unknown> = { id, cmd: request.cmd };
    if (request.argsText === undefined) fields.args = request.args ?? {};
    if (request.headers) fields.headers = request.headers;
    // The body goes first and is spliced in as it is (base64 needs no
    // escaping), so neither side runs a JSON scanner over a large file.
    let line = request.body
      ? `{"body":"${toBase64(request.body)}",${JSON.stringify(fields).slice(1)}`
      : JSON.stringify(fields);
    if (request.argsText !== undefined) line = `${line.slice(0, -1)},"args":${request.argsText}}`;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      child.stdin.write(line + "\n");
    });
  }

  // Rejects with the host's plain string, as the web view's bridge does.
  async function call(request: HarnessRequest): Promise<unknown> {
    const reply = await send(request);
    if (!reply.ok) throw reply.error;
    return "bytes" in reply ? reply.bytes : reply.value;
  }

  const transport: Transport = {
    invoke: (cmd, args) => call({ cmd, args }),
    invokeBytes: (cmd, args, body, headers) => call({ cmd, args, body, headers }),
  };

  return {
    transport,
    pid: child.pid,
    home,
    dataDir: join(dataHome, IDENTIFIER),
    configDir: join(configHome, IDENTIFIER),
    tempDir,
    async dialog(answers) {
      await call({ cmd: "harness|dialog", args: { answers } });
    },
    messages: async () => (await call({ cmd: "harness|messages" })) as ShownMessage[],
    launched: async () => (await call({ cmd: "harness|launched" })) as string[],
    send,
    async stop() {
      if (!exited) {
        child.stdin.end();
        const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
        await exit;
        clearTimeout(timer);
      }
      if (!options.home) await rm(home, { recursive: true, force: true });
    },
  };
}
