// The page's one way to reach the host. Every native call goes through
// `invoke` (or `invokeBytes` for raw file bytes), so the argument encoding and
// the shape of failures are decided here and nowhere else.

export interface Transport {
  invoke(cmd: string, args: unknown): Promise<unknown>;
  invokeBytes(cmd: string, args: unknown, body?: Uint8Array, headers?: Record<string, string>): Promise<unknown>;
}

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/**
 * The page's file channel: a command whose answer may hand over an open file
 * (`file` -1 for none), which the page reads into or writes from its own
 * buffers and closes.
 */
export interface PageFiles {
  invoke(cmd: string, args: object): Promise<{ value: unknown; file: number }>;
  /** Fills `bytes` from `offset`; answers how many it read (fewer only at the end). */
  read(file: number, offset: number, bytes: Uint8Array): number;
  /** Writes all of `bytes` at `offset`. */
  write(file: number, offset: number, bytes: Uint8Array): void;
  close(file: number): void;
}

interface OvIpc {
  invoke(cmd: string, args: object): Promise<unknown>;
  invokeBytes(cmd: string, args: object, body?: Uint8Array, headers?: Record<string, string>): Promise<unknown>;
  files?: PageFiles | null;
}

declare global {
  interface Window {
    __ovIpc?: OvIpc;
  }
}

function ipc(): OvIpc {
  const found = typeof window === "undefined" ? undefined : window.__ovIpc;
  if (!found) throw "native bridge unavailable";
  return found;
}

// Looked up on every call: the shell defines it before the page runs, but a
// test may install it later.
const webViewTransport: Transport = {
  invoke: (cmd, args) => ipc().invoke(cmd, args as object),
  invokeBytes: (cmd, args, body, headers) => ipc().invokeBytes(cmd, args as object, body, headers),
};

let current: Transport = webViewTransport;

export function setTransport(transport: Transport): void {
  current = transport;
}

export function defaultTransport(): Transport {
  return webViewTransport;
}

/** The file channel of the window's own host, when the page talks to it and it has one. */
export function pageFiles(): PageFiles | undefined {
  if (current !== webViewTransport || typeof window === "undefined") return undefined;
  return window.__ovIpc?.files ?? undefined;
}

/**
 * `ask`, sent once per transport: for what the host answers the same as long
 * as it runs (its directories), so a page run asks once. A failed answer is
 * asked for again on the next call.
 */
export function oncePerHost<T>(ask: () => Promise<T>): () => Promise<T> {
  let cached: { transport: Transport; answer: Promise<T> } | undefined;
  return () => {
    if (cached?.transport !== current) {
      const entry = { transport: current, answer: ask() };
      cached = entry;
      entry.answer.catch(() => {
        if (cached === entry) cached = undefined;
      });
    }
    return cached.answer;
  };
}

function isByteView(value: unknown): value is Uint8Array | Uint8ClampedArray | DataView {
  return value instanceof Uint8Array || value instanceof Uint8ClampedArray || value instanceof DataView;
}

// Turns the page's argument values into what the host reads: undefined keys
// left out, undefined list entries as null, bytes as lists of numbers and maps
// as objects. The result is plain JSON data.
export function toWire(value: unknown): unknown {
  if (value === null || typeof value !== "object") {
    if (typeof value === "function" || typeof value === "symbol") return undefined;
    if (typeof value === "number" && !Number.isFinite(value)) return null;
    return value;
  }
  if (
    value instanceof ArrayBuffer ||
    (typeof SharedArrayBuffer !== "undefined" && value instanceof SharedArrayBuffer)
  ) {
    return Array.from(new Uint8Array(value));
  }
  if (isByteView(value)) {
    return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  }
  if (ArrayBuffer.isView(value)) {
    // Wider typed arrays travel as their element values.
    return Array.from(value as unknown as ArrayLike<number | bigint>, (n) =>
      typeof n === "bigint" ? toWire(Number(n)) : toWire(n),
    );
  }
  if (Array.isArray(value)) {
    return value.map((entry) => {
      const wired = toWire(entry);
      return wired === undefined ? null : wired;
    });
  }
  if (value instanceof Map) {
    const out: Record<string, unknown> = {};
    for (const [key, entry] of value) {
      const wired = toWire(entry);
      if (wired !== undefined) out[String(key)] = wired;
    }
    return out;
  }
  const withJson = value as { toJSON?: () => unknown };
  if (typeof withJson.toJSON === "function") return toWire(withJson.toJSON());
  const out: Record<string, unknown> = {};
  for (const [key, entry] of Object.entries(value)) {
    const wired = toWire(entry);
    if (wired !== undefined) out[key] = wired;
  }
  return out;
}

// Failures reach callers as the host's plain string, whatever the transport
// wrapped it in.
function plainFailure(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

function isRawBody(args: unknown): args is Uint8Array | ArrayBuffer {
  return args instanceof Uint8Array || args instanceof ArrayBuffer;
}

export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | Uint8Array | ArrayBuffer = {},
  options?: InvokeOptions,
): Promise<T> {
  try {
    if (isRawBody(args)) {
      const body = args instanceof Uint8Array ? args : new Uint8Array(args);
      return (await current.invokeBytes(cmd, {}, body, options?.headers)) as T;
    }
    const wired = toWire(args) ?? {};
    if (options?.headers) return (await current.invokeBytes(cmd, wired, undefined, options.headers)) as T;
    return (await current.invoke(cmd, wired)) as T;
  } catch (reason) {
    throw plainFailure(reason);
  }
}

// For commands whose body or reply is raw bytes (file contents).
export async function invokeBytes<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  body?: Uint8Array,
  headers?: Record<string, string>,
): Promise<T> {
  try {
    return (await current.invokeBytes(cmd, toWire(args) ?? {}, body, headers)) as T;
  } catch (reason) {
    throw plainFailure(reason);
  }
}
