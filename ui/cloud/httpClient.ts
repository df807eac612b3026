// A plain HTTP client for the calls that need raw bytes, response headers or
// the service's own error bodies: JSON in and out, and every answer outside
// 200 to 299 is a failure that still carries the answer.

export interface HttpResponse<T = unknown> {
  data: T;
  status: number;
  statusText: string;
  /** By lower-case name. */
  headers: Record<string, string>;
}

export interface HttpRequestConfig {
  headers?: Record<string, string>;
  /** "bytes" hands over the body undecoded. */
  responseType?: "json" | "bytes";
}

export class HttpError extends Error {
  override name = "HttpError";
  constructor(
    message: string,
    readonly response?: HttpResponse,
  ) {
    super(message);
  }
}

export interface HttpClient {
  get<T = unknown>(path: string, config?: HttpRequestConfig): Promise<HttpResponse<T>>;
  delete<T = unknown>(path: string, config?: HttpRequestConfig): Promise<HttpResponse<T>>;
  post<T = unknown>(path: string, data?: unknown, config?: HttpRequestConfig): Promise<HttpResponse<T>>;
}

function decodeText(text: string): unknown {
  if (text === "") return text;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function createHttpClient(base: () => string): HttpClient {
  async function send<T>(method: string, path: string, data: unknown, config: HttpRequestConfig = {}) {
    const headers: Record<string, string> = { Accept: "application/json, text/plain, */*", ...config.headers };
    let body: BodyInit | undefined;
    if (data !== undefined) {
      body = JSON.stringify(data);
      headers["Content-Type"] = "application/json";
    }
    let response: Response;
    try {
      response = await fetch(base() + path, { method, headers, body, credentials: "omit" });
    } catch {
      throw new HttpError("Network Error");
    }
    let decoded: unknown;
    try {
      decoded =
        config.responseType === "bytes"
          ? new Uint8Array(await response.arrayBuffer())
          : decodeText(await response.text());
    } catch {
      throw new HttpError("Network Error");
    }
    const answer: HttpResponse<T> = {
      data: decoded as T,
      status: response.status,
      statusText: response.statusText,
      headers: Object.fromEntries([...response.headers].map(([name, value]) => [name.toLowerCase(), value])),
    };
    if (response.status < 200 || response.status > 299) {
      throw new HttpError("Request failed with status code " + response.status, answer);
    }
    return answer;
  }
  return {
    get: (path, config) => send("GET", path, undefined, config),
    delete: (path, config) => send("DELETE", path, undefined, config),
    post: (path, data, config) => send("POST", path, data, config),
  };
}
