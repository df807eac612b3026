// @vitest-environment node
import { afterEach, describe, expect, it } from "vitest";
import { defaultTransport, invoke, setTransport, toWire, type Transport } from "./invoke";
import { readFile, writeFile } from "./fs";

interface Sent {
  cmd: string;
  args: unknown;
  body?: Uint8Array;
  headers?: Record<string, string>;
}

// Records what would cross to the host, as the JSON text the transport sends.
function recorder(reply: (sent: Sent) => unknown = () => null): { sent: Sent[]; transport: Transport } {
  const sent: Sent[] = [];
  const transport: Transport = {
    async invoke(cmd, args) {
      const s = { cmd, args: JSON.parse(JSON.stringify(args)) };
      sent.push(s);
      return reply(s);
    },
    async invokeBytes(cmd, args, body, headers) {
      const s = { cmd, args: JSON.parse(JSON.stringify(args)), body, headers };
      sent.push(s);
      return reply(s);
    },
  };
  return { sent, transport };
}

afterEach(() => setTransport(defaultTransport()));

describe("toWire", () => {
  it.each<[string, unknown, unknown]>([
    ["undefined keys are left out", { a: 1, b: undefined }, { a: 1 }],
    ["nested undefined keys are left out", { o: { x: undefined, y: null } }, { o: { y: null } }],
    ["undefined list entries become null", [1, undefined, 3], [1, null, 3]],
    ["a byte array becomes its byte values", { v: new Uint8Array([0, 7, 255]) }, { v: [0, 7, 255] }],
    ["a byte array inside a list", { values: ["x", new Uint8Array([1, 2])] }, { values: ["x", [1, 2]] }],
    ["an array buffer becomes its byte values", { b: new Uint8Array([9, 8]).buffer }, { b: [9, 8] }],
    ["a view on part of a buffer sends only its bytes", new Uint8Array([1, 2, 3, 4]).subarray(1, 3), [2, 3]],
    ["a clamped byte array", new Uint8ClampedArray([5, 300]), [5, 255]],
    ["a wider typed array sends its element values", new Int16Array([-2, 1000]), [-2, 1000]],
    ["a float array sends numbers", new Float64Array([0.5, -1]), [0.5, -1]],
    [
      "a map becomes an object",
      new Map<unknown, unknown>([
        ["k", 1],
        [2, new Uint8Array([3])],
      ]),
      { k: 1, "2": [3] },
    ],
    ["a map entry that is undefined is left out", new Map([["k", undefined]]), {}],
    ["non-finite numbers become null", [NaN, Infinity], [null, null]],
    ["dates use their JSON form", { d: new Date(0) }, { d: "1970-01-01T00:00:00.000Z" }],
    ["functions in objects are left out", { f: () => 1, a: "x" }, { a: "x" }],
    ["plain values pass unchanged", { s: "é", n: -0.25, t: true, z: null }, { s: "é", n: -0.25, t: true, z: null }],
  ])("%s", (_name, input, expected) => {
    expect(toWire(input)).toEqual(expected);
  });

  it("produces data that survives JSON unchanged", () => {
    const wired = toWire({ a: [new Uint8Array([1]), undefined], m: new Map([["x", { y: undefined }]]) });
    expect(JSON.parse(JSON.stringify(wired))).toEqual(wired);
    expect(wired).toEqual({ a: [[1], null], m: { x: {} } });
  });
});

describe("invoke", () => {
  it("sends the encoded arguments", async () => {
    const { sent, transport } = recorder();
    setTransport(transport);
    await invoke("plugin:sql|execute", { db: "sqlite:/x", query: "q", values: [new Uint8Array([4]), undefined] });
    expect(sent).toEqual([{ cmd: "plugin:sql|execute", args: { db: "sqlite:/x", query: "q", values: [[4], null] } }]);
  });

  it.each<[string, unknown]>([
    ["a plain string", "forbidden path: /etc/passwd"],
    ["an Error", new Error("forbidden path: /etc/passwd")],
  ])("rejects with the host's plain string when the transport rejects with %s", async (_name, reason) => {
    setTransport({ invoke: () => Promise.reject(reason), invokeBytes: () => Promise.reject(reason) });
    await expect(invoke("plugin:fs|exists", { path: "/etc/passwd" })).rejects.toBe("forbidden path: /etc/passwd");
  });

  it("rejects with a string when no bridge is there", async () => {
    await expect(invoke("greet", { name: "x" })).rejects.toBe("native bridge unavailable");
  });
});

describe("file bytes", () => {
  it.each<[string, unknown]>([
    ["raw bytes", new Uint8Array([1, 2, 255])],
    ["a JSON list of byte values", [1, 2, 255]],
    ["an array buffer", new Uint8Array([1, 2, 255]).buffer],
  ])("readFile accepts %s", async (_name, reply) => {
    setTransport(recorder(() => reply).transport);
    await expect(readFile("/f")).resolves.toEqual(new Uint8Array([1, 2, 255]));
  });

  it("writeFile sends the bytes raw and the path percent-encoded in a header", async () => {
    const { sent, transport } = recorder();
    setTransport(transport);
    const data = new Uint8Array([0, 1, 2]);
    await writeFile("/tmp/a b/é%.png", data);
    expect(sent[0].cmd).toBe("plugin:fs|write_file");
    expect(sent[0].body).toBe(data);
    expect(sent[0].headers).toEqual({ path: "%2Ftmp%2Fa%20b%2F%C3%A9%25.png", options: "{}" });
  });
});
