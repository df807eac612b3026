// A small stand-in of the sync service on 127.0.0.1 for tests: accounts,
// stored files and shared files in memory, every request recorded as the
// page sent it, and scripted answers for the failures a real service gives.
import { Blob as NodeBlob } from "node:buffer";
import { randomUUID } from "node:crypto";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";

import { setServiceBaseForTests, SYNC_SERVICE_BASE } from "../service";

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
}

export interface Answer {
  status: number;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
}

export interface StoredFile {
  filename: string;
  bytes: Uint8Array;
  owner: string;
}

type Matcher = (request: SeenRequest) => boolean;

export interface FakeService {
  url: string;
  requests: SeenRequest[];
  files: Map<string, StoredFile>;
  shares: Map<string, StoredFile>;
  /** Adds an account and gives a session token for it. */
  account(username: string, password?: string): string;
  /** The next request that matches gets this answer instead of the service's. */
  answerOnce(method: string, path: string | RegExp, answer: Answer): void;
  /** Requests that match wait until released; gives the release. */
  hold(method: string, path: string | RegExp): () => void;
  /** Requests with this method whose path starts with the prefix. */
  seen(method: string, prefix?: string): SeenRequest[];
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
  const parsed = await new Request("http://fake" + seen.path, {
    method: "POST",
    headers: { "content-type": String(seen.headers["content-type"]) },
    body: new Uint8Array(raw),
  }).formData();
  const form: Record<string, FormPart[]> = {};
  for (const [name, value] of parsed.entries()) {
    const part: FormPart =
      typeof value === "string"
        ? { value }
        : { type: value.type, bytes: new Uint8Array(await value.arrayBuffer()) };
    (form[name] ??= []).push(part);
  }
  return form;
}

export async function startFakeService(): Promise<FakeService> {
  await useNodeBodies();
  const requests: SeenRequest[] = [];
  const accounts = new Map<string, string>();
  const sessions = new Map<string, string>();
  const files = new Map<string, StoredFile>();
  const shares = new Map<string, StoredFile>();
  const scripted: { matcher: Matcher; answer: Answer }[] = [];
  const held: { matcher: Matcher; gate: Promise<void> }[] = [];

  const json = (status: number, value: unknown): Answer => ({
    status,
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(value),
  });
  const text = (status: number, value: string): Answer => ({
    status,
    headers: { "Content-Type": "text/plain" },
    body: value,
  });

  function account(username: string, password = "secret"): string {
    accounts.set(username, password);
    const token = randomUUID();
    sessions.set(token, username);
    return token;
  }

  function serve(seen: SeenRequest): Answer {
    const { method, path } = seen;
    const form = seen.form ?? {};
    if (method === "POST" && (path === "/auth/sign-up" || path === "/auth/log-in")) {
      const { username, password } = (seen.json ?? {}) as { username?: string; password?: string };
      if (typeof username !== "string" || typeof password !== "string") return text(400, "Bad credentials record");
      if (path === "/auth/sign-up") {
        if (accounts.has(username)) return text(409, "Username already taken");
        accounts.set(username, password);
      } else if (accounts.get(username) !== password) {
        return text(401, "Invalid username or password");
      }
      const token = randomUUID();
      sessions.set(token, username);
      return json(200, { session_token: token });
    }

    if (method === "GET" && path.startsWith("/api/files/share/")) {
      const shared = shares.get(decodeURIComponent(path.slice("/api/files/share/".length)));
      if (!shared) return { status: 404 };
      return {
        status: 200,
        headers: { "Content-Type": "application/zip", filename: shared.filename },
        body: shared.bytes,
      };
    }

    const authorization = String(seen.headers.authorization ?? "");
    const user = authorization.startsWith("Bearer ") ? sessions.get(authorization.slice(7)) : undefined;
    if (!user) return { status: 401 };

    const upload = (): StoredFile | undefined => {
      const bytes = form.file?.[0]?.bytes;
      const filename = form.file_name?.[0]?.value;
      return bytes && filename !== undefined ? { filename, bytes, owner: user } : undefined;
    };

    if (method === "GET" && path === "/api/whoami") return json(200, { username: user });
    if (method === "DELETE" && path === "/api/me") {
      accounts.delete(user);
      for (const [token, owner] of sessions) if (owner === user) sessions.delete(token);
      for (const [id, file] of files) if (file.owner === user) files.delete(id);
      return { status: 204 };
    }
    if (method === "POST" && path === "/api/files/upload") {
      const file = upload();
      if (!file) return text(400, "file and file_name are required");
      const id = randomUUID();
      files.set(id, file);
      return json(200, { uploadId: id });
    }
    if (method === "POST" && path === "/api/files/share/upload") {
      const file = upload();
      if (!file) return text(400, "file and file_name are required");
      const id = randomUUID();
      shares.set(id, file);
      return json(200, { shareId: id });
    }
    if (method === "GET" && path === "/api/files") {
      const listed = [...files].filter(([, file]) => file.owner === user);
      return json(
        200,
        listed.map(([uuid, file]) => ({ filename: file.filename, uuid })),
      );
    }
    if (path.startsWith("/api/files/")) {
      const id = decodeURIComponent(path.slice("/api/files/".length));
      const stored = files.get(id);
      if (!stored || stored.owner !== user) return { status: 404 };
      if (method === "GET") return { status: 200, headers: { "Content-Type": "application/zip" }, body: stored.bytes };
      if (method === "PUT") {
        const bytes = form.file?.[0]?.bytes;
        if (!bytes) return text(400, "file is required");
        stored.bytes = bytes;
        return json(200, { ok: true });
      }
      if (method === "DELETE") {
        files.delete(id);
        return { status: 204 };
      }
    }
    return { status: 404 };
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
    const answer = index >= 0 ? scripted.splice(index, 1)[0]!.answer : serve(seen);
    response.writeHead(answer.status, answer.headers);
    response.end(answer.body);
  }

  const server: Server = createServer((request, response) => {
    handle(request, response).catch((error: unknown) => {
      response.writeHead(500, { "Content-Type": "text/plain" });
      response.end(String(error));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("the fake service has no port");
  const url = `http://127.0.0.1:${address.port}`;
  setServiceBaseForTests(url);

  return {
    url,
    requests,
    files,
    shares,
    account,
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
      files.clear();
      shares.clear();
    },
    async stop() {
      setServiceBaseForTests(SYNC_SERVICE_BASE);
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
