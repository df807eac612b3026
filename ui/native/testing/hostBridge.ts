// The browser side of hostCommands.ts: a transport into the real host
// services, and the checking tools.
import { commands } from "vitest/browser";
import type { Transport } from "../invoke";
import type { HostInfo, HostReply, HostRequest, ToolResult } from "./hostCommands";

declare module "vitest/browser" {
  interface BrowserCommands {
    hostStart(): Promise<HostInfo>;
    hostSend(id: number, request: HostRequest): Promise<HostReply>;
    hostStop(id: number): Promise<void>;
    hostTool(tool: string, args: string[]): Promise<ToolResult>;
    hostReadFile(path: string): Promise<string>;
  }
}

type ToBase64 = (this: Uint8Array) => string;
type FromBase64 = (text: string) => Uint8Array;

export function toBase64(bytes: Uint8Array): string {
  return (Uint8Array.prototype as unknown as { toBase64: ToBase64 }).toBase64.call(bytes);
}

export function fromBase64(text: string): Uint8Array {
  return (Uint8Array as unknown as { fromBase64: FromBase64 }).fromBase64(text);
}

export interface Host extends HostInfo {
  transport: Transport;
  tool(tool: string, ...args: string[]): Promise<ToolResult>;
  readFile(path: string): Promise<Uint8Array>;
  stop(): Promise<void>;
}

export async function startHost(): Promise<Host> {
  const info = await commands.hostStart();
  // Rejects with the host's plain string, as the web view's bridge does.
  const call = async (request: HostRequest) => {
    const reply = await commands.hostSend(info.id, request);
    if (!reply.ok) throw reply.error;
    return reply.bytes !== undefined ? fromBase64(reply.bytes) : reply.value;
  };
  return {
    ...info,
    transport: {
      invoke: (cmd, args) => call({ cmd, args }),
      invokeBytes: (cmd, args, body, headers) => call({ cmd, args, body: body && toBase64(body), headers }),
    },
    tool: (tool, ...args) => commands.hostTool(tool, args),
    readFile: async (path) => fromBase64(await commands.hostReadFile(path)),
    stop: () => commands.hostStop(info.id),
  };
}
