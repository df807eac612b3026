// The request core of the sync-service client: one exchange from request
// options to a cancelable result. Pure fetch; no React, no bridge.

export type Resolver<T> = (options: ApiRequestOptions) => T | Promise<T>;
type Headers = Record<string, string>;

export interface ClientConfig {
  BASE: string;
  VERSION: string;
  WITH_CREDENTIALS: boolean;
  CREDENTIALS: "include" | "omit" | "same-origin";
  TOKEN?: string | Resolver<string>;
  USERNAME?: string | Resolver<string>;
  PASSWORD?: string | Resolver<string>;
  HEADERS?: Headers | Resolver<Headers>;
  ENCODE_PATH?: (value: string) => string;
}

export const defaultConfig: ClientConfig = {
  BASE: "",
  VERSION: "1.0.0",
  WITH_CREDENTIALS: false,
  CREDENTIALS: "include",
};

export interface ApiRequestOptions {
  method: "GET" | "PUT" | "POST" | "DELETE" | "OPTIONS" | "HEAD" | "PATCH";
  url: string;
  path?: Record<string, unknown>;
  query?: Record<string, unknown>;
  formData?: Record<string, unknown>;
  body?: unknown;
  mediaType?: string;
  headers?: Record<string, unknown>;
  responseHeader?: string;
  errors?: Record<number, string>;
}

export interface ApiResult {
  url: string;
  ok: boolean;
  status: number;
  statusText: string;
  body: unknown;
}

export class ApiError extends Error {
  override name = "ApiError";
  readonly url: string;
  readonly status: number;
  readonly statusText: string;
  readonly body: unknown;
  readonly request: ApiRequestOptions;

  constructor(request: ApiRequestOptions, response: ApiResult, message: string) {
    super(message);
    this.url = response.url;
    this.status = response.status;
    this.statusText = response.statusText;
    this.body = response.body;
    this.request = request;
  }
}

export class CancelError extends Error {
  override name = "CancelError";
  constructor(message: string) {
    super(message);
  }
  get isCancelled(): boolean {
    return true;
  }
}

export interface OnCancel {
  readonly isResolved: boolean;
  readonly isRejected: boolean;
  readonly isCancelled: boolean;
  (handler: () => void): void;
}

/** A pending result that settles once and can be cancelled while pending. */
export class CancelablePromise<T> implements Promise<T> {
  #settled = false;
  #resolved = false;
  #rejected = false;
  #cancelled = false;
  #handlers: (() => void)[] = [];
  readonly #promise: Promise<T>;
  #reject!: (reason: unknown) => void;

  constructor(executor: (resolve: (value: T) => void, reject: (reason: unknown) => void, onCancel: OnCancel) => void) {
    this.#promise = new Promise<T>((resolve, reject) => {
      this.#reject = reject;
      const onResolve = (value: T) => {
        if (this.#settled) return;
        this.#settled = this.#resolved = true;
        resolve(value);
      };
      const onReject = (reason: unknown) => {
        if (this.#settled) return;
        this.#settled = this.#rejected = true;
        reject(reason);
      };
      const onCancel = ((handler: () => void) => {
        if (!this.#settled) this.#handlers.push(handler);
      }) as OnCancel;
      Object.defineProperties(onCancel, {
        isResolved: { get: () => this.#resolved },
        isRejected: { get: () => this.#rejected },
        isCancelled: { get: () => this.#cancelled },
      });
      executor(onResolve, onReject, onCancel);
    });
  }

  get [Symbol.toStringTag](): string {
    return "Cancellable Promise";
  }

  get isCancelled(): boolean {
    return this.#cancelled;
  }

  then<R1 = T, R2 = never>(
    onFulfilled?: ((value: T) => R1 | PromiseLike<R1>) | null,
    onRejected?: ((reason: unknown) => R2 | PromiseLike<R2>) | null,
  ): Promise<R1 | R2> {
    return this.#promise.then(onFulfilled, onRejected);
  }

  catch<R = never>(onRejected?: ((reason: unknown) => R | PromiseLike<R>) | null): Promise<T | R> {
    return this.#promise.catch(onRejected);
  }

  finally(onFinally?: (() => void) | null): Promise<T> {
    return this.#promise.finally(onFinally);
  }

  cancel(): void {
    if (this.#settled) return;
    this.#settled = true;
    this.#cancelled = true;
    const handlers = this.#handlers;
    this.#handlers = [];
    for (const handler of handlers) {
      try {
        handler();
      } catch (error) {
        console.warn("Cancellation threw an error", error);
      }
    }
    this.#reject(new CancelError("Request aborted"));
  }
}

function isBlob(value: unknown): value is Blob {
  return typeof Blob !== "undefined" && value instanceof Blob;
}

function isBinary(value: unknown): value is Blob | ArrayBuffer | ArrayBufferView {
  return isBlob(value) || value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

/**
 * An id placed in a path stays one segment: everything that could end the
 * segment or the path is escaped, and names that would walk the path are refused.
 */
export function encodePathSegment(value: string): string {
  if (value === "" || value === "." || value === "..") {
    throw new Error(`${JSON.stringify(value)} is not a usable id`);
  }
  return encodeURIComponent(value);
}

export function getQueryString(params: Record<string, unknown>): string {
  const pairs: string[] = [];
  const append = (key: string, value: unknown) => {
    pairs.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
  };
  const process = (key: string, value: unknown) => {
    if (value === undefined || value === null) return;
    if (Array.isArray(value)) {
      for (const item of value) process(key, item);
    } else if (typeof value === "object") {
      for (const [name, item] of Object.entries(value)) process(`${key}[${name}]`, item);
    } else {
      append(key, value);
    }
  };
  for (const [key, value] of Object.entries(params)) process(key, value);
  return pairs.length ? `?${pairs.join("&")}` : "";
}

export function getUrl(config: ClientConfig, options: ApiRequestOptions): string {
  const encode = config.ENCODE_PATH ?? encodePathSegment;
  const path = options.url.replace("{api-version}", config.VERSION).replace(/{(.*?)}/g, (whole, name: string) => {
    const value = options.path?.[name];
    return value === undefined || value === null ? whole : encode(String(value));
  });
  const url = config.BASE + path;
  return options.query ? url + getQueryString(options.query) : url;
}

export function getFormData(options: ApiRequestOptions): FormData | undefined {
  if (!options.formData) return undefined;
  const form = new FormData();
  const add = (key: string, value: unknown) => {
    if (typeof value === "string") form.append(key, value);
    else if (isBlob(value)) form.append(key, value);
    else if (isBinary(value)) form.append(key, new Blob([value as BlobPart]));
    else form.append(key, JSON.stringify(value));
  };
  for (const [key, value] of Object.entries(options.formData)) {
    if (value === undefined || value === null) continue;
    if (Array.isArray(value)) value.forEach((item) => add(key, item));
    else add(key, value);
  }
  return form;
}

export function getRequestBody(options: ApiRequestOptions): BodyInit | undefined {
  if (options.body === undefined) return undefined;
  const body = options.body;
  if (options.mediaType?.includes("/json")) return JSON.stringify(body);
  if (typeof body === "string" || isBinary(body) || body instanceof FormData) return body as BodyInit;
  return JSON.stringify(body);
}

async function resolve<T>(options: ApiRequestOptions, value: T | Resolver<T> | undefined): Promise<T | undefined> {
  return typeof value === "function" ? (value as Resolver<T>)(options) : value;
}

function base64(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

export async function getHeaders(config: ClientConfig, options: ApiRequestOptions): Promise<Headers> {
  const [token, username, password, additional] = await Promise.all([
    resolve(options, config.TOKEN),
    resolve(options, config.USERNAME),
    resolve(options, config.PASSWORD),
    resolve(options, config.HEADERS),
  ]);
  const headers: Headers = {};
  const merged: Record<string, unknown> = { Accept: "application/json", ...additional, ...options.headers };
  for (const [key, value] of Object.entries(merged)) {
    if (value !== undefined && value !== null) headers[key] = String(value);
  }
  if (typeof token === "string" && token !== "") headers.Authorization = `Bearer ${token}`;
  if (typeof username === "string" && username !== "" && typeof password === "string" && password !== "") {
    headers.Authorization = `Basic ${base64(`${username}:${password}`)}`;
  }
  const body = options.body;
  if (body !== undefined) {
    if (options.mediaType) headers["Content-Type"] = options.mediaType;
    else if (isBlob(body)) headers["Content-Type"] = body.type || "application/octet-stream";
    else if (isBinary(body)) headers["Content-Type"] = "application/octet-stream";
    else if (typeof body === "string") headers["Content-Type"] = "text/plain";
    else if (!(body instanceof FormData)) headers["Content-Type"] = "application/json";
  }
  return headers;
}

async function getResponseBody(response: Response): Promise<unknown> {
  if (response.status === 204) return undefined;
  const contentType = response.headers.get("Content-Type");
  if (!contentType) return undefined;
  try {
    const lower = contentType.toLowerCase();
    if (lower.startsWith("application/json") || lower.startsWith("application/problem+json")) {
      return await response.json();
    }
    return await response.text();
  } catch (error) {
    console.error(error);
    return undefined;
  }
}

const statusMessages: Record<number, string> = {
  400: "Bad Request",
  401: "Unauthorized",
  403: "Forbidden",
  404: "Not Found",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
};

export function catchErrorCodes(options: ApiRequestOptions, result: ApiResult): void {
  const message = { ...statusMessages, ...options.errors }[result.status];
  if (message) throw new ApiError(options, result, message);
  if (!result.ok) {
    const body = JSON.stringify(result.body, null, 2);
    throw new ApiError(
      options,
      result,
      `Generic Error: status: ${result.status}; status text: ${result.statusText}; body: ${String(body)}`,
    );
  }
}

/** Runs one exchange with the service; cancelling aborts the transfer. */
export function request<T>(config: ClientConfig, options: ApiRequestOptions): CancelablePromise<T> {
  return new CancelablePromise<T>((resolveResult, reject, onCancel) => {
    const run = async () => {
      const url = getUrl(config, options);
      const formData = getFormData(options);
      const body = getRequestBody(options);
      const headers = await getHeaders(config, options);
      if (onCancel.isCancelled) return;
      const controller = new AbortController();
      onCancel(() => controller.abort());
      const response = await fetch(url, {
        method: options.method,
        headers,
        body: body ?? formData,
        signal: controller.signal,
        // The session token travels only in the Authorization header.
        credentials: config.WITH_CREDENTIALS ? config.CREDENTIALS : "omit",
      });
      const responseBody = await getResponseBody(response);
      const named = options.responseHeader ? response.headers.get(options.responseHeader) : null;
      const result: ApiResult = {
        url,
        ok: response.ok,
        status: response.status,
        statusText: response.statusText,
        body: named ?? responseBody,
      };
      catchErrorCodes(options, result);
      resolveResult(result.body as T);
    };
    run().catch(reject);
  });
}
