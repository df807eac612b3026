// Where the sync service is and how the page talks to it: the service client
// for the token-bearing operations and the plain client for the rest.
import { AppClient } from "./api/client";
import { encodePathSegment } from "./api/core";
import { createHttpClient } from "./httpClient";

/**
 * The service's base address, fixed when the page is built: scripts/build
 * hands the build's OV_SYNC_URL setting to Vite, which checked it (HTTPS, or
 * HTTP on the loopback address only).
 */
export const SYNC_SERVICE_BASE: string = import.meta.env.VITE_OV_SYNC_URL ?? "";

let serviceBase = SYNC_SERVICE_BASE;

/**
 * Points both clients at a service started by a test. Only the test runner
 * may do this; every built page talks to the fixed address.
 */
export function setServiceBaseForTests(address: string): void {
  if (import.meta.env.MODE !== "test") throw new Error("The sync service address is fixed");
  serviceBase = address;
}

/** A service client that sends the session token with every call. */
export function buildClient(token: string): AppClient {
  return new AppClient({ BASE: serviceBase, HEADERS: { Authorization: "Bearer " + token } });
}

export const client = createHttpClient(() => serviceBase);

/** The path of one file on the service; the id is always one segment. */
export function filePath(prefix: "/api/files/" | "/api/files/share/", id: string): string {
  return prefix + encodePathSegment(id);
}

export function bearer(token: string): Record<string, string> {
  return { Authorization: "Bearer " + token };
}

/** A failure as the page shows it: its kind, a colon, a blank and its message. */
export function failureText(error: unknown): string {
  return String(error);
}

/** The name a stored archive was given, less one ".zip" ending. */
export function projectNameOf(fileName: string): string {
  return fileName.endsWith(".zip") ? fileName.slice(0, -".zip".length) : fileName;
}
