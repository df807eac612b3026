// @vitest-environment node
import { describe, expect, it, vi } from "vitest";

import type { FileEntry, Project } from "../storage/types";
import { StoredFileList } from "./fileList";

const open: Project = { name: "p", db: "sqlite:/p.db" };
const entries = (...names: string[]): FileEntry[] => names.map((name) => ({ fileId: `id-${name}`, fileName: name }));

describe("the shared file list", () => {
  it("reads once for every render of one open project, and again after a change", async () => {
    const read = vi.fn(async () => entries("star"));
    const list = new StoredFileList(read);
    const [a, b] = await Promise.all([list.of(open), list.of(open)]);
    expect(a).toBe(b);
    expect(await list.of(open)).toBe(a);
    expect(read).toHaveBeenCalledTimes(1);
    read.mockResolvedValueOnce(entries("star", "moon"));
    list.forget();
    expect(await list.of(open)).toEqual(entries("star", "moon"));
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("reads anew for a project opened anew", async () => {
    const read = vi.fn(async (project: Project) => entries(project.name));
    const list = new StoredFileList(read);
    await list.of(open);
    expect(await list.of({ ...open })).toEqual(entries("p"));
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("keeps no failed read, so the next render asks again", async () => {
    const read = vi
      .fn<(project: Project) => Promise<FileEntry[]>>()
      .mockRejectedValueOnce(new Error("Error listing files"));
    read.mockResolvedValueOnce(entries("star"));
    const list = new StoredFileList(read);
    await expect(list.of(open)).rejects.toThrow("Error listing files");
    expect(await list.of(open)).toEqual(entries("star"));
  });

  it("a file written during a read leaves that read to the renders that asked, and keeps the newer one", async () => {
    const reads: { resolve: (files: FileEntry[]) => void; reject: (error: Error) => void }[] = [];
    const read = vi.fn(() => new Promise<FileEntry[]>((resolve, reject) => reads.push({ resolve, reject })));
    const list = new StoredFileList(read);
    const before = list.of(open);
    list.forget();
    const after = list.of(open);
    reads[1].resolve(entries("star", "moon"));
    // The older read failing late drops nothing newer.
    reads[0].reject(new Error("Error listing files"));
    await expect(before).rejects.toThrow("Error listing files");
    expect(await after).toEqual(entries("star", "moon"));
    expect(list.of(open)).toBe(after);
    expect(read).toHaveBeenCalledTimes(2);
  });
});
