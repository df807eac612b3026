// The sync service's operations over the request core.
import { defaultConfig, request, type ApiRequestOptions, type CancelablePromise, type ClientConfig } from "./core";

export abstract class BaseHttpRequest {
  constructor(public readonly config: ClientConfig) {}
  abstract request<T>(options: ApiRequestOptions): CancelablePromise<T>;
}

export class FetchHttpRequest extends BaseHttpRequest {
  override request<T>(options: ApiRequestOptions): CancelablePromise<T> {
    return request<T>(this.config, options);
  }
}

export interface Credentials {
  username: string;
  password: string;
}

export interface SessionAnswer {
  session_token: string;
}

export interface FileEntry {
  filename: string;
  uuid: string;
}

/** A multipart upload: the archive, and on uploads that create a file, its name. */
export interface UploadForm {
  file: Blob;
  file_name?: string;
}

export class DefaultService {
  constructor(public readonly httpRequest: BaseHttpRequest) {}

  postAuthSignUp(requestBody: Credentials): CancelablePromise<SessionAnswer> {
    return this.httpRequest.request({
      method: "POST",
      url: "/auth/sign-up",
      body: requestBody,
      mediaType: "application/json",
    });
  }

  postAuthLogIn(requestBody: Credentials): CancelablePromise<SessionAnswer> {
    return this.httpRequest.request({
      method: "POST",
      url: "/auth/log-in",
      body: requestBody,
      mediaType: "application/json",
    });
  }

  getApiWhoami(): CancelablePromise<{ username: string }> {
    return this.httpRequest.request({ method: "GET", url: "/api/whoami" });
  }

  deleteApiMe(): CancelablePromise<unknown> {
    return this.httpRequest.request({ method: "DELETE", url: "/api/me" });
  }

  postApiFilesUpload(formData: UploadForm): CancelablePromise<{ uploadId: string }> {
    return this.httpRequest.request({ method: "POST", url: "/api/files/upload", formData: { ...formData } });
  }

  getApiFiles1(): CancelablePromise<FileEntry[]> {
    return this.httpRequest.request({ method: "GET", url: "/api/files" });
  }

  getApiFiles(fileId: string): CancelablePromise<unknown> {
    return this.httpRequest.request({ method: "GET", url: "/api/files/{fileID}", path: { fileID: fileId } });
  }

  putApiFiles(fileId: string, formData: UploadForm): CancelablePromise<unknown> {
    return this.httpRequest.request({
      method: "PUT",
      url: "/api/files/{fileID}",
      path: { fileID: fileId },
      formData: { ...formData },
    });
  }

  deleteApiFiles(fileId: string): CancelablePromise<unknown> {
    return this.httpRequest.request({ method: "DELETE", url: "/api/files/{fileID}", path: { fileID: fileId } });
  }

  postApiFilesShareUpload(formData: UploadForm): CancelablePromise<{ shareId: string }> {
    return this.httpRequest.request({ method: "POST", url: "/api/files/share/upload", formData: { ...formData } });
  }

  getApiFilesShare(fileId: string): CancelablePromise<unknown> {
    return this.httpRequest.request({
      method: "GET",
      url: "/api/files/share/{fileID}",
      path: { fileID: fileId },
      responseHeader: "filename",
    });
  }
}

type HttpRequestConstructor = new (config: ClientConfig) => BaseHttpRequest;

export class AppClient {
  readonly default: DefaultService;
  readonly request: BaseHttpRequest;

  constructor(config?: Partial<ClientConfig>, HttpRequest: HttpRequestConstructor = FetchHttpRequest) {
    const given = Object.fromEntries(Object.entries(config ?? {}).filter(([, value]) => value !== undefined));
    this.request = new HttpRequest({ ...defaultConfig, ...given });
    this.default = new DefaultService(this.request);
  }
}
