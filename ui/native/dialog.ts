import { invoke } from "./invoke";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

// The picked file's absolute path, or null when the user cancelled.
export function open(options: OpenDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { options: options as Record<string, unknown> });
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options: options as Record<string, unknown> });
}

export function confirm(message: string, options: MessageOptions = {}): Promise<boolean> {
  return invoke<boolean>("plugin:dialog|confirm", { message, title: options.title, kind: options.kind });
}

export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await invoke("plugin:dialog|message", { message: text, title: options.title, kind: options.kind });
}
