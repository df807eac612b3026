// @vitest-environment node
// The service client and the plain client against the real sync service
// behind a recording relay: what goes on the wire and how answers and
// failures come back.
import { createServer } from "node:http";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { buildClient, client, setServiceBaseForTests } from "../service";
import { emptyZip, startRelay, type Relay } from "../testing/relay";
import { HttpError } from "../httpClient";
import { AppClient } from "./client";
import { ApiError, CancelablePromise, CancelError, getHeaders, getQueryString } from "./core";

let sync: Relay;
/** The service takes ZIP archives only: these bytes follow a local file header's signature. */
const signature = [0x50, 0x4b, 0x03, 0x04];
const zip = (bytes: number[]) => new Blob([new Uint8Array([...signature, ...bytes])], { type: "application/zip" });

beforeAll(async () => {
  sync = await startRelay();
});
afterEach(() => {
  sync.reset();
  vi.restoreAllMocks();
});
afterAll(() => sync.stop());

async function failure(work: Promise<unknown>): Promise<unknown> {
  return work.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error,
  );
}

describe("operations on the wire", () => {
  it("signs up and logs in with exactly the two fields as JSON", async () => {
    const service = buildClient("").default;
    const signed = await service.postAuthSignUp({ username: "ann", password: "pass" });
    expect(typeof signed.session_token).toBe("string");
    const logged = await service.postAuthLogIn({ username: "ann", password: "pass" });
    expect(typeof logged.session_token).toBe("string");
    const [signUp, logIn] = sync.requests;
    expect([signUp!.method, signUp!.path, logIn!.method, logIn!.path]).toEqual([
      "POST",
      "/auth/sign-up",
      "POST",
      "/auth/log-in",
    ]);
    expect(signUp!.json).toEqual({ username: "ann", password: "pass" });
    expect(signUp!.headers["content-type"]).toBe("application/json");
    expect(signUp!.headers.accept).toBe("application/json");
  });

  it("sends the token as a Bearer header on every call of a built client", async () => {
    const token = await sync.account("bea");
    const service = buildClient(token).default;
    expect(await service.getApiWhoami()).toEqual({ username: "bea" });
    const { uploadId } = await service.postApiFilesUpload({ file: zip([1, 2, 3]), file_name: "Deck.zip" });
    expect(await service.getApiFiles1()).toEqual([{ filename: "Deck.zip", uuid: uploadId }]);
    await service.putApiFiles(uploadId, { file: zip([4, 5]) });
    await service.deleteApiFiles(uploadId);
    const { shareId } = await service.postApiFilesShareUpload({ file: zip([9]), file_name: "Deck.zip" });
    await service.deleteApiMe();

    expect(sync.requests.map((seen) => `${seen.method} ${seen.path}`)).toEqual([
      "GET /api/whoami",
      "POST /api/files/upload",
      "GET /api/files",
      `PUT /api/files/${uploadId}`,
      `DELETE /api/files/${uploadId}`,
      "POST /api/files/share/upload",
      "DELETE /api/me",
    ]);
    for (const seen of sync.requests) expect(seen.headers.authorization).toBe("Bearer " + token);
    expect(typeof shareId).toBe("string");

    const [, upload, , replace] = sync.requests;
    expect(upload!.headers["content-type"]).toMatch(/^multipart\/form-data; boundary=/);
    expect(Object.keys(upload!.form!).sort()).toEqual(["file", "file_name"]);
    expect(upload!.form!.file_name).toEqual([{ value: "Deck.zip" }]);
    expect(upload!.form!.file![0]!.type).toBe("application/zip");
    expect([...upload!.form!.file![0]!.bytes!]).toEqual([...signature, 1, 2, 3]);
    expect(Object.keys(replace!.form!)).toEqual(["file"]);
    expect([...replace!.form!.file![0]!.bytes!]).toEqual([...signature, 4, 5]);
  });

  it("asks for 'Bearer ' and nothing after it for the empty token", async () => {
    const config = buildClient("").request.config;
    expect(await getHeaders(config, { method: "GET", url: "/api/whoami" })).toEqual({
      Accept: "application/json",
      Authorization: "Bearer ",
    });
    // HTTP itself drops the trailing blank of a header value.
    await failure(buildClient("").default.getApiWhoami());
    expect(sync.requests[0]!.headers.authorization).toBe("Bearer");
  });

  it.each([
    { id: "a b", path: "/api/files/a%20b" },
    { id: "x/../../auth/log-in", path: "/api/files/x%2F..%2F..%2Fauth%2Flog-in" },
    { id: "q?x=1#f", path: "/api/files/q%3Fx%3D1%23f" },
    { id: "ü", path: "/api/files/%C3%BC" },
  ])("keeps the id $id one path segment", async ({ id, path }) => {
    await failure(buildClient("t").default.deleteApiFiles(id));
    expect(sync.requests.map((seen) => seen.path)).toEqual([path]);
  });

  it.each([".", "..", ""])("refuses the id %j and sends nothing", async (id) => {
    const error = await failure(buildClient("t").default.putApiFiles(id, { file: zip([1]) }));
    expect(String(error)).toContain("is not a usable id");
    expect(sync.requests).toEqual([]);
  });

  it("leaves absent form entries out and sends other values as JSON text", async () => {
    const runner = new AppClient({ BASE: sync.url }).request;
    await failure(
      runner.request({
        method: "POST",
        url: "/api/files/upload",
        formData: { gone: undefined, none: null, count: 3, tags: ["a", "b"], meta: { k: 1 } },
      }),
    );
    expect(sync.requests[0]!.form).toEqual({
      count: [{ value: "3" }],
      tags: [{ value: "a" }, { value: "b" }],
      meta: [{ value: '{"k":1}' }],
    });
  });

  it("lets user name and password win over the token", async () => {
    const runner = new AppClient({ BASE: sync.url, TOKEN: () => "tok", USERNAME: "u", PASSWORD: "p:ß" }).request;
    await failure(runner.request({ method: "GET", url: "/api/whoami" }));
    expect(sync.requests[0]!.headers.authorization).toBe("Basic " + Buffer.from("u:p:ß").toString("base64"));
  });
});

describe("answers and failures", () => {
  const runner = () => new AppClient({ BASE: sync.url }).request;

  it.each([
    { status: 400, text: "ApiError: Bad Request" },
    { status: 401, text: "ApiError: Unauthorized" },
    { status: 403, text: "ApiError: Forbidden" },
    { status: 404, text: "ApiError: Not Found" },
    { status: 500, text: "ApiError: Internal Server Error" },
    { status: 502, text: "ApiError: Bad Gateway" },
    { status: 503, text: "ApiError: Service Unavailable" },
  ])("an answer $status fails as $text", async ({ status, text }) => {
    sync.answerOnce("GET", "/api/whoami", { status });
    const error = await failure(buildClient("t").default.getApiWhoami());
    expect(error).toBeInstanceOf(ApiError);
    expect(String(error)).toBe(text);
    expect((error as ApiError).status).toBe(status);
    expect((error as ApiError).url).toBe(sync.url + "/api/whoami");
  });

  it("a refused token reads as ApiError: Unauthorized", async () => {
    expect(String(await failure(buildClient("not-a-session").default.getApiFiles1()))).toBe("ApiError: Unauthorized");
  });

  it("an unlisted status fails with the generic message holding the body as indented JSON", async () => {
    sync.answerOnce("GET", "/api/files", {
      status: 418,
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ why: "teapot", n: [1] }),
    });
    const error = (await failure(buildClient("t").default.getApiFiles1())) as ApiError;
    expect(error.message).toBe(
      'Generic Error: status: 418; status text: I\'m a Teapot; body: {\n  "why": "teapot",\n  "n": [\n    1\n  ]\n}',
    );
    expect(error.body).toEqual({ why: "teapot", n: [1] });
  });

  it("says undefined for a generic failure without a body", async () => {
    sync.answerOnce("GET", "/api/files", { status: 409 });
    const error = (await failure(buildClient("t").default.getApiFiles1())) as ApiError;
    expect(error.message).toBe("Generic Error: status: 409; status text: Conflict; body: undefined");
  });

  it.each([
    { name: "204", answer: { status: 204 }, body: undefined },
    {
      name: "JSON in capitals with a charset",
      answer: { status: 200, headers: { "Content-Type": "APPLICATION/JSON; charset=utf-8" }, body: '{"a":1}' },
      body: { a: 1 },
    },
    {
      name: "problem JSON",
      answer: { status: 200, headers: { "Content-Type": "application/problem+json" }, body: "[2]" },
      body: [2],
    },
    {
      name: "text",
      answer: { status: 200, headers: { "Content-Type": "text/plain" }, body: '{"a":1}' },
      body: '{"a":1}',
    },
    { name: "no Content-Type", answer: { status: 200, body: "hello" }, body: undefined },
  ])("decodes an answer with $name", async ({ answer, body }) => {
    sync.answerOnce("GET", "/x", answer);
    expect(await runner().request({ method: "GET", url: "/x" })).toEqual(body);
  });

  it("logs a JSON body that does not parse and gives no body", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    sync.answerOnce("GET", "/x", { status: 200, headers: { "Content-Type": "application/json" }, body: "{nope" });
    expect(await runner().request({ method: "GET", url: "/x" })).toBeUndefined();
    expect(logged).toHaveBeenCalledTimes(1);
  });

  it("gives a named response header instead of the body", async () => {
    const code = await sync.upload(await sync.account("dee"), "Deck.zip", emptyZip, "share");
    expect(await buildClient("").default.getApiFilesShare(code)).toBe("Deck.zip");
  });

  it("rejects a cancelled call with Request aborted and ignores a cancel after it settled", async () => {
    const release = sync.hold("GET", "/api/whoami");
    const token = await sync.account("cy");
    const pending = buildClient(token).default.getApiWhoami();
    await vi.waitFor(() => expect(sync.requests).toHaveLength(1));
    pending.cancel();
    const error = await failure(pending);
    expect(error).toBeInstanceOf(CancelError);
    expect(String(error)).toBe("CancelError: Request aborted");
    expect((error as CancelError).isCancelled).toBe(true);
    expect(pending.isCancelled).toBe(true);
    release();

    const done = buildClient(token).default.getApiWhoami();
    await expect(done).resolves.toEqual({ username: "cy" });
    done.cancel();
    expect(done.isCancelled).toBe(false);
    await expect(done).resolves.toEqual({ username: "cy" });
  });

  it("warns when a cancel handler throws and still cancels", async () => {
    const warned = vi.spyOn(console, "warn").mockImplementation(() => {});
    const promise = new CancelablePromise<number>((_resolve, _reject, onCancel) => {
      onCancel(() => {
        throw new Error("boom");
      });
    });
    promise.cancel();
    await expect(promise).rejects.toThrow("Request aborted");
    expect(warned.mock.calls[0]![0]).toBe("Cancellation threw an error");
  });

  it("rejects with the transport's own error when nothing answers", async () => {
    const closed = await closedAddress();
    const error = await failure(new AppClient({ BASE: closed }).default.getApiWhoami());
    expect(error).toBeInstanceOf(TypeError);
  });
});

describe("query strings", () => {
  it.each([
    { query: {}, text: "" },
    { query: { a: undefined }, text: "" },
    { query: { "a b": "c&d" }, text: "?a%20b=c%26d" },
    { query: { a: [1, 2] }, text: "?a=1&a=2" },
    { query: { f: { x: 1, y: "z" } }, text: "?f%5Bx%5D=1&f%5By%5D=z" },
  ])("$query gives $text", ({ query, text }) => {
    expect(getQueryString(query)).toBe(text);
  });
});

async function closedAddress(): Promise<string> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as { port: number };
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return `http://127.0.0.1:${port}`;
}

describe("plain client", () => {
  it("hands over JSON decoded, text as text, raw bytes undecoded and headers by lower-case name", async () => {
    sync.answerOnce("GET", "/a", { status: 200, headers: { "Content-Type": "text/plain" }, body: '{"x":1}' });
    sync.answerOnce("GET", "/b", { status: 200, headers: { "Content-Type": "text/plain" }, body: "plain" });
    sync.answerOnce("GET", "/c", { status: 200, headers: { FileName: "D.zip" }, body: new Uint8Array([0, 255]) });
    expect((await client.get("/a")).data).toEqual({ x: 1 });
    expect((await client.get("/b")).data).toBe("plain");
    const bytes = await client.get<Uint8Array>("/c", { responseType: "bytes" });
    expect([...bytes.data]).toEqual([0, 255]);
    expect(bytes.headers.filename).toBe("D.zip");
  });

  it("posts records as JSON", async () => {
    await failure(client.post("/auth/log-in", { username: "u", password: "p" }));
    expect(sync.requests[0]!.headers["content-type"]).toBe("application/json");
    expect(sync.requests[0]!.json).toEqual({ username: "u", password: "p" });
  });

  it("fails outside 200 to 299 with the status and keeps the answer", async () => {
    sync.answerOnce("GET", "/x", { status: 401, headers: { "Content-Type": "text/plain" }, body: "go away" });
    const error = (await failure(client.get("/x"))) as HttpError;
    expect(String(error)).toBe("HttpError: Request failed with status code 401");
    expect(error.response?.data).toBe("go away");
  });

  it("fails with Network Error when nothing answers", async () => {
    setServiceBaseForTests(await closedAddress());
    try {
      expect(String(await failure(client.get("/api/whoami")))).toBe("HttpError: Network Error");
    } finally {
      setServiceBaseForTests(sync.url);
    }
  });
});

describe("request headers", () => {
  const base = { method: "POST", url: "/x" } as const;
  it.each([
    { name: "a text", options: () => ({ ...base, body: "hi" }), type: "text/plain" },
    {
      name: "a typed blob",
      options: () => ({ ...base, body: new Blob(["z"], { type: "image/png" }) }),
      type: "image/png",
    },
    { name: "an untyped blob", options: () => ({ ...base, body: new Blob(["z"]) }), type: "application/octet-stream" },
    { name: "bytes", options: () => ({ ...base, body: new Uint8Array([1]) }), type: "application/octet-stream" },
    { name: "a record", options: () => ({ ...base, body: { a: 1 } }), type: "application/json" },
    {
      name: "a given media type",
      options: () => ({ ...base, body: { a: 1 }, mediaType: "application/x-thing" }),
      type: "application/x-thing",
    },
    { name: "no body", options: () => base, type: undefined },
  ])("gives $name the Content-Type $type", async ({ options, type }) => {
    const headers = await getHeaders(buildClient("t").request.config, options());
    expect(headers["Content-Type"]).toBe(type);
  });

  it("lays call headers over configured ones and drops absent values", async () => {
    const config = { ...buildClient("t").request.config, HEADERS: async () => ({ A: "1", B: "2" }) };
    const headers = await getHeaders(config, { ...base, headers: { B: "3", C: undefined, D: 4 } });
    expect(headers).toEqual({ Accept: "application/json", A: "1", B: "3", D: "4" });
  });
});
