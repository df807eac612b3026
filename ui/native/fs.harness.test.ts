import { randomFillSync } from "node:crypto";
import { mkdir as nodeMkdir, readFile as nodeReadFile, writeFile as nodeWriteFile } from "node:fs/promises";
import { join as nodeJoin } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { open, save } from "./dialog";
import { exists, mkdir, readDir, readFile, remove, writeFile } from "./fs";
import { defaultTransport, setTransport } from "./invoke";
import { startHarness, type Harness } from "./testing/harness";

let harness: Harness;
let projects: string;

beforeAll(async () => {
  harness = await startHarness();
  setTransport(harness.transport);
  projects = nodeJoin(harness.dataDir, "user-projects");
  await mkdir(projects, { recursive: true });
});

afterAll(async () => {
  setTransport(defaultTransport());
  await harness?.stop();
});

describe("file wrappers", () => {
  it("create, list, read back and remove a folder of files", async () => {
    const folder = nodeJoin(projects, "round trip");
    await mkdir(nodeJoin(folder, "inner"), { recursive: true });
    await mkdir(folder, { recursive: true });
    const bytes = new Uint8Array([0, 10, 13, 128, 255]);
    await writeFile(nodeJoin(folder, "bytes.bin"), bytes);
    await writeFile(nodeJoin(folder, "é %2F?#.txt"), new TextEncoder().encode("odd name"));

    expect(await exists(nodeJoin(folder, "bytes.bin"))).toBe(true);
    expect(await readFile(nodeJoin(folder, "bytes.bin"))).toEqual(bytes);
    expect(new TextDecoder().decode(await readFile(nodeJoin(folder, "é %2F?#.txt")))).toBe("odd name");
    const entries = await readDir(folder);
    expect([...entries].sort((a, b) => a.name.localeCompare(b.name))).toEqual([
      { name: "bytes.bin", isDirectory: false, isFile: true, isSymlink: false },
      { name: "inner", isDirectory: true, isFile: false, isSymlink: false },
      { name: "é %2F?#.txt", isDirectory: false, isFile: true, isSymlink: false },
    ]);

    await remove(folder, { recursive: true });
    expect(await exists(folder)).toBe(false);
  });

  it("replaces the whole file on a second write", async () => {
    const file = nodeJoin(projects, "replaced.txt");
    await writeFile(file, new TextEncoder().encode("a much longer first text"));
    await writeFile(file, new TextEncoder().encode("short"));
    expect(await nodeReadFile(file, "utf8")).toBe("short");
  });

  it("writes only the bytes a view covers", async () => {
    const file = nodeJoin(projects, "view.bin");
    await writeFile(file, new Uint8Array([1, 2, 3, 4, 5]).subarray(1, 4));
    expect([...(await nodeReadFile(file))]).toEqual([2, 3, 4]);
  });

  it("writes and reads back 64 MiB byte for byte", async () => {
    const big = new Uint8Array(64 * 1024 * 1024);
    for (let at = 0; at < big.length; at += 65536) randomFillSync(big, at, 65536);
    const file = nodeJoin(projects, "big.bin");
    await writeFile(file, big);
    const back = await readFile(file);
    expect(back.length).toBe(big.length);
    expect(Buffer.compare(Buffer.from(back), Buffer.from(big))).toBe(0);
  });
});

describe("file scope", () => {
  it.each<[string, (path: string) => Promise<unknown>]>([
    ["exists", (p) => exists(p)],
    ["readFile", (p) => readFile(p)],
    ["readDir", (p) => readDir(p)],
    ["writeFile", (p) => writeFile(p, new Uint8Array([1]))],
    ["mkdir", (p) => mkdir(p, { recursive: true })],
    ["remove", (p) => remove(p, { recursive: true })],
  ])("%s outside the scope rejects with the path", async (_name, call) => {
    const outside = nodeJoin(harness.home, "documents", "secret.txt");
    await nodeMkdir(nodeJoin(harness.home, "documents"), { recursive: true });
    await nodeWriteFile(outside, "keep me");
    await expect(call(outside)).rejects.toBe("forbidden path: " + outside);
    expect(await nodeReadFile(outside, "utf8")).toBe("keep me");
  });

  it("allows the file picked in an open dialog and not its neighbour", async () => {
    const folder = nodeJoin(harness.home, "pictures");
    await nodeMkdir(folder, { recursive: true });
    const picked = nodeJoin(folder, "picked.png");
    const neighbour = nodeJoin(folder, "neighbour.png");
    await nodeWriteFile(picked, Buffer.from([1, 2, 3]));
    await nodeWriteFile(neighbour, Buffer.from([4, 5, 6]));

    await expect(readFile(picked)).rejects.toBe("forbidden path: " + picked);
    await harness.dialog([picked]);
    await expect(open({ filters: [{ name: "Images", extensions: ["png"] }], multiple: false, directory: false })).resolves.toBe(picked);
    expect([...(await readFile(picked))]).toEqual([1, 2, 3]);
    await expect(readFile(neighbour)).rejects.toBe("forbidden path: " + neighbour);
  });

  it("allows writing the path chosen in a save dialog", async () => {
    const target = nodeJoin(harness.home, "exports", "cards.zip");
    await nodeMkdir(nodeJoin(harness.home, "exports"), { recursive: true });
    await harness.dialog([target]);
    await expect(save({ defaultPath: "cards.zip", filters: [{ name: "ZIP", extensions: ["zip"] }] })).resolves.toBe(target);
    await writeFile(target, new Uint8Array([80, 75]));
    expect([...(await nodeReadFile(target))]).toEqual([80, 75]);
  });
});
