// A recording relay in front of the real sync service for page tests: every
// request is recorded as the page sent it and passed on to the service,
// whose answer goes back unchanged. Only the failures a real service cannot
// be made to give (malformed answers, odd statuses, a request held in flight)
// are scripted here.
import { Blob as NodeBlob } from "node:buffer";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";

import { setServiceBaseForTests, SYNC_SERVICE_BASE } from "../service";
import { startSyncService, type SyncService } from "./syncService";

/** The smallest archive the service takes: an empty ZIP, its end record alone. */
export const emptyZip = new Uint8Array([0x50, 0x4b, 0x05, 0x06, ...new Array<number>(18).fill(0)]);

export interface FormPart {
  value?: string;
  type?: string;
  bytes?: Uint8Array;
}

export interface SeenRequest {
  method: string;
  /** The path exactly as it arrived, escapes and all. */
  path: string;
  headers: IncomingMessage["headers"];
  json?: unknown;
  text?: string;
  form?: Record<string, FormPart[]>;
  /** The answer's status and, when it was JSON, its decoded body. */
  answer?: { status: number; json?: unknown };
}

export interface Answer {
  status: number;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
}

type Matcher = (request: SeenRequest) => boolean;

export interface Relay {
  /** The address the page is pointed at. */
  url: string;
  requests: SeenRequest[];
  /** A session token of the account, signing it up when it is new. */
  account(username: string, password?: string): Promise<string>;
  /** Uploads a backup or a share directly to the service; its id or code. */
  upload(token: string, filename: string, bytes: Uint8Array, kind?: "backup" | "share"): Promise<string>;
  /** The account's backups as the service lists them. */
  backups(token: string): Promise<{ filename: string; uuid: string }[]>;
  /** A backup's bytes, or undefined when the service has none under the id. */
  download(token: string, id: string): Promise<Uint8Array | undefined>;
  remove(token: string, id: string): Promise<void>;
  /** The next request that matches gets this answer instead of the service's. */
  answerOnce(method: string, path: string | RegExp, answer: Answer): void;
  /** Requests that match wait until released; gives the release. */
  hold(method: string, path: string | RegExp): () => void;
  /** Requests with this method whose path starts with the prefix. */
  seen(method: string, prefix?: string): SeenRequest[];
  /** Forgets the recorded requests and scripted answers; the service keeps its accounts. */
  reset(): void;
  stop(): Promise<void>;
}

// jsdom brings its own Blob and FormData, which Node's fetch cannot send;
// the page runs in a browser, where there is only one of each.
async function useNodeBodies(): Promise<void> {
  globalThis.Blob = NodeBlob as unknown as typeof Blob;
  const form = await new Response(new URLSearchParams("a=1")).formData();
  globalThis.FormData = form.constructor as typeof FormData;
}

function matches(path: string | RegExp, actual: string): boolean {
  return typeof path === "string" ? actual === path : path.test(actual);
}

async function readBody(request: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

async function parseForm(seen: SeenRequest, raw: Buffer): Promise<Record<string, FormPart[]>> {
  const parsed = await new Request("http://relay" + seen.path, {
    method: "POST",
    headers: { "content-type": String(seen.headers["content-type"]) },
    body: new Uint8Array(raw),
  }).formData();
  const form: Record<string, FormPart[]> = {};
  for (const [name, value] of parsed.entries()) {
    const part: FormPart =
      typeof value === "string" ? { value } : { type: value.type, bytes: new Uint8Array(await value.arrayBuffer()) };
    (form[name] ??= []).push(part);
  }
  return form;
}

// Hop-by-hop headers and those the relay sets itself.
const NOT_PASSED = new Set(["host", "connection", "keep-alive", "content-length", "transfer-encoding"]);

export async function startRelay(flags: string[] = []): Promise<Relay> {
  await useNodeBodies();
  const service: SyncService = await startSyncService(flags);
  const requests: SeenRequest[] = [];
  const scripted: { matcher: Matcher; answer: Answer }[] = [];
  const held: { matcher: Matcher; gate: Promise<void> }[] = [];

  async function pass(request: IncomingMessage, raw: Buffer): Promise<Answer> {
    const headers = new Headers();
    for (const [name, value] of Object.entries(request.headers)) {
      if (value !== undefined && !NOT_PASSED.has(name)) headers.set(name, String(value));
    }
    const method = request.method ?? "GET";
    const response = await fetch(service.url + (request.url ?? ""), {
      method,
      headers,
      body: method === "GET" || method === "HEAD" || raw.length === 0 ? undefined : new Uint8Array(raw),
      redirect: "manual",
    });
    const passed: Record<string, string> = {};
    response.headers.forEach((value, name) => {
      if (!NOT_PASSED.has(name) && name !== "content-encoding") passed[name] = value;
    });
    return { status: response.status, headers: passed, body: new Uint8Array(await response.arrayBuffer()) };
  }

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const raw = await readBody(request);
    const seen: SeenRequest = { method: request.method ?? "", path: request.url ?? "", headers: request.headers };
    const type = String(request.headers["content-type"] ?? "");
    if (type.startsWith("application/json")) seen.json = JSON.parse(raw.toString("utf8"));
    else if (type.startsWith("multipart/form-data")) seen.form = await parseForm(seen, raw);
    else if (raw.length) seen.text = raw.toString("utf8");
    requests.push(seen);

    for (const entry of held) if (entry.matcher(seen)) await entry.gate;
    const index = scripted.findIndex((entry) => entry.matcher(seen));
    const answer = index >= 0 ? scripted.splice(index, 1)[0]!.answer : await pass(request, raw);
    seen.answer = { status: answer.status };
    if (answer.headers?.["content-type"]?.startsWith("application/json") && answer.body instanceof Uint8Array) {
      seen.answer.json = JSON.parse(Buffer.from(answer.body).toString("utf8"));
    }
    response.writeHead(answer.status, answer.headers);
    response.end(answer.body);
  }

  const server: Server = createServer((request, response) => {
    handle(request, response).catch((error: unknown) => {
      response.writeHead(502, { "Content-Type": "text/plain" });
      response.end(String(error));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("the relay has no port");
  const url = `http://127.0.0.1:${address.port}`;
  setServiceBaseForTests(url);

  // Direct calls to the service, unrecorded, for what a test sets up or checks.
  const bearer = (token: string) => ({ Authorization: "Bearer " + token });
  async function credentials(path: string, username: string, password: string) {
    return fetch(service.url + path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username, password }),
    });
  }

  return {
    url,
    requests,
    async account(username, password = "secret") {
      let answer = await credentials("/auth/sign-up", username, password);
      if (answer.status === 409) answer = await credentials("/auth/log-in", username, password);
      if (!answer.ok) throw new Error(`no session for ${username}: ${answer.status} ${await answer.text()}`);
      return ((await answer.json()) as { session_token: string }).session_token;
    },
    async upload(token, filename, bytes, kind = "backup") {
      const form = new FormData();
      form.append("file", new Blob([new Uint8Array(bytes)], { type: "application/zip" }), "blob");
      form.append("file_name", filename);
      const path = kind === "backup" ? "/api/files/upload" : "/api/files/share/upload";
      const answer = await fetch(service.url + path, { method: "POST", headers: bearer(token), body: form });
      if (!answer.ok) throw new Error(`upload failed: ${answer.status} ${await answer.text()}`);
      const body = (await answer.json()) as { uploadId?: string; shareId?: string };
      return (kind === "backup" ? body.uploadId : body.shareId)!;
    },
    async backups(token) {
      const answer = await fetch(service.url + "/api/files", { headers: bearer(token) });
      if (!answer.ok) throw new Error(`listing failed: ${answer.status}`);
      return (await answer.json()) as { filename: string; uuid: string }[];
    },
    async download(token, id) {
      const answer = await fetch(service.url + "/api/files/" + encodeURIComponent(id), { headers: bearer(token) });
      return answer.ok ? new Uint8Array(await answer.arrayBuffer()) : undefined;
    },
    async remove(token, id) {
      await fetch(service.url + "/api/files/" + encodeURIComponent(id), { method: "DELETE", headers: bearer(token) });
    },
    answerOnce(method, path, answer) {
      scripted.push({ matcher: (seen) => seen.method === method && matches(path, seen.path), answer });
    },
    hold(method, path) {
      let release!: () => void;
      const gate = new Promise<void>((resolve) => (release = resolve));
      const entry = { matcher: (seen: SeenRequest) => seen.method === method && matches(path, seen.path), gate };
      held.push(entry);
      return () => {
        held.splice(held.indexOf(entry), 1);
        release();
      };
    },
    seen: (method, prefix = "") => requests.filter((seen) => seen.method === method && seen.path.startsWith(prefix)),
    reset() {
      requests.length = 0;
      scripted.length = 0;
    },
    async stop() {
      setServiceBaseForTests(SYNC_SERVICE_BASE);
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      await service.stop();
    },
  };
}
