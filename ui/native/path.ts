import { invoke } from "./invoke";

// The host's number for the per-user application data directory.
const APP_DATA = 14;

export function appDataDir(): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory: APP_DATA });
}

export function join(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}

export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>("plugin:path|basename", { path, ext });
}
