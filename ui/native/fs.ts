import { invoke, invokeBytes } from "./invoke";

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface MkdirOptions {
  recursive?: boolean;
}

export interface RemoveOptions {
  recursive?: boolean;
}

// Passed through to the host as JSON text; `append` adds the bytes to the end
// of the file instead of replacing it.
export type WriteFileOptions = { append?: boolean } & Record<string, unknown>;

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

export async function mkdir(path: string, options?: MkdirOptions): Promise<void> {
  await invoke("plugin:fs|mkdir", { path, options });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path });
}

// The host answers with raw bytes; an answer that arrives as a JSON list of
// byte values is accepted too.
export async function readFile(path: string): Promise<Uint8Array> {
  const reply = await invokeBytes<unknown>("plugin:fs|read_file", { path });
  if (reply instanceof Uint8Array) return reply;
  if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
  if (Array.isArray(reply)) return Uint8Array.from(reply as number[]);
  throw "unexpected reply to read_file";
}

// The bytes travel raw; the path and options go in headers.
export async function writeFile(path: string, data: Uint8Array, options?: WriteFileOptions): Promise<void> {
  await invokeBytes("plugin:fs|write_file", { path, options }, data, {
    path: encodeURIComponent(path),
    options: JSON.stringify(options ?? {}),
  });
}

/** Moves a file or folder; both paths must lie inside the file scope. */
export async function rename(oldPath: string, newPath: string): Promise<void> {
  await invoke("plugin:fs|rename", { oldPath, newPath });
}

export async function remove(path: string, options?: RemoveOptions): Promise<void> {
  await invoke("plugin:fs|remove", { path, options });
}
