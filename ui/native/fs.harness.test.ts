import { randomFillSync } from "node:crypto";
import { mkdir as nodeMkdir, readFile as nodeReadFile, writeFile as nodeWriteFile } from "node:fs/promises";
import { join as nodeJoin } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { open, save } from "./dialog";
import { FILE_PIECE, exists, mkdir, readDir, readFile, remove, rename, writeFile, writeFileInParts } from "./fs";
import { invoke } from "./invoke";
import { useHarness } from "./testing/useHarness";

// Run before each command reaches the host, when a test sets it.
let beforeCommand: ((cmd: string) => Promise<void>) | undefined;
const ctx = useHarness((inner) => ({
  invoke: async (cmd, args) => {
    await beforeCommand?.(cmd);
    return inner.invoke(cmd, args);
  },
  invokeBytes: async (cmd, args, body, headers) => {
    await beforeCommand?.(cmd);
    return inner.invokeBytes(cmd, args, body, headers);
  },
}));
let projects: string;

beforeAll(async () => {
  projects = nodeJoin(ctx.harness.dataDir, "user-projects");
  await mkdir(projects, { recursive: true });
});

describe("file wrappers", () => {
  it("build a file piece by piece and move its folder into place", async () => {
    const staging = nodeJoin(ctx.harness.dataDir, "staging", "s1");
    await mkdir(staging, { recursive: true });
    await writeFile(nodeJoin(staging, "big.bin"), new Uint8Array([1, 2]), { append: true });
    await writeFile(nodeJoin(staging, "big.bin"), new Uint8Array([3]), { append: true });
    await rename(staging, nodeJoin(projects, "moved"));
    expect(await readFile(nodeJoin(projects, "moved", "big.bin"))).toEqual(new Uint8Array([1, 2, 3]));
    expect(await exists(staging)).toBe(false);
    await expect(rename(nodeJoin(projects, "moved"), "/etc/moved")).rejects.toBe("forbidden path: /etc/moved");
  });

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
    expect([...entries].sort((a, b) => (a.name < b.name ? -1 : 1))).toEqual([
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

  it("sends a byte array given as the whole arguments as the raw body", async () => {
    const file = nodeJoin(projects, "raw.bin");
    await invoke("plugin:fs|write_file", new Uint8Array([255, 0, 123]), {
      headers: { path: encodeURIComponent(file) },
    });
    expect([...(await nodeReadFile(file))]).toEqual([255, 0, 123]);
  });

  it.each<[string, unknown, string | number[]]>([
    ["a JSON list of byte values is written as bytes", [0, 128, 255], [0, 128, 255]],
    ["a value beyond a byte is refused", [1, 256], "unexpected invoke body"],
    ["an object body is refused", { data: [1] }, "unexpected invoke body"],
  ])("write_file: %s", async (_name, args, expected) => {
    const file = nodeJoin(projects, "json body.bin");
    const reply = await ctx.harness.send({
      cmd: "plugin:fs|write_file",
      args,
      headers: { path: encodeURIComponent(file) },
    });
    if (typeof expected === "string") expect(reply).toEqual({ ok: false, error: expected });
    else expect([...(await nodeReadFile(file))]).toEqual(expected);
  });

  it("refuses a write without a path header", async () => {
    await expect(invoke("plugin:fs|write_file", new Uint8Array([1]))).rejects.toBe("missing file path");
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

describe("large files in pieces", () => {
  const folder = () => nodeJoin(projects, "pieces");
  const earlier = new TextEncoder().encode("the earlier archive");
  const piecesOf = (count: number) => new Uint8Array(count * FILE_PIECE).map((_, i) => i % 251);

  it.each<[string, (file: string) => Promise<void>, string | RegExp]>([
    [
      "a producer that fails",
      (file) =>
        writeFileInParts(file, 2 * FILE_PIECE, async (put) => {
          await put(0, piecesOf(1));
          throw new Error("the archive could not be read");
        }),
      "the archive could not be read",
    ],
    [
      "a part past the end",
      (file) => writeFileInParts(file, 4, (put) => put(2, new Uint8Array(3))),
      /lies past the file's 4 bytes$/,
    ],
    [
      "bytes missing",
      (file) => writeFileInParts(file, 8, (put) => put(0, new Uint8Array(4))),
      /only 4 of its 8 bytes were written$/,
    ],
  ])("%s ends the write and leaves the earlier file alone", async (_name, write, error) => {
    await nodeMkdir(folder(), { recursive: true });
    const file = nodeJoin(folder(), "deck.ombrelvistan");
    await nodeWriteFile(file, earlier);
    await expect(write(file)).rejects.toThrow(error);
    expect(new Uint8Array(await nodeReadFile(file))).toEqual(earlier);
    expect((await readDir(folder())).map((item) => item.name)).toEqual(["deck.ombrelvistan"]);
  });

  it.each<[string, string, number, number]>([
    // Once its size is known and its first piece asked for.
    ["grows", "plugin:fs|read_file", 1, 5],
    // After its pieces are in: the same size, other bytes.
    ["is rewritten", "plugin:fs|stat", 2, 0],
  ])("reads a file that %s while it is read as one reading of it", async (_name, when, nth, more) => {
    const file = nodeJoin(projects, "changing.bin");
    const first = piecesOf(2);
    await nodeWriteFile(file, first);
    const changed = new Uint8Array(first.length + more).fill(9);
    let seen = 0;
    beforeCommand = async (cmd) => {
      if (cmd !== when || ++seen !== nth) return;
      beforeCommand = undefined;
      await nodeWriteFile(file, changed);
    };
    const back = await readFile(file);
    expect(back.length).toBe(changed.length);
    expect(Buffer.compare(Buffer.from(back), Buffer.from(changed))).toBe(0);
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
    const outside = nodeJoin(ctx.harness.home, "documents", "secret.txt");
    await nodeMkdir(nodeJoin(ctx.harness.home, "documents"), { recursive: true });
    await nodeWriteFile(outside, "keep me");
    await expect(call(outside)).rejects.toBe("forbidden path: " + outside);
    expect(await nodeReadFile(outside, "utf8")).toBe("keep me");
  });

  it("allows the file picked in an open dialog and not its neighbour", async () => {
    const folder = nodeJoin(ctx.harness.home, "pictures");
    await nodeMkdir(folder, { recursive: true });
    const picked = nodeJoin(folder, "picked.png");
    const neighbour = nodeJoin(folder, "neighbour.png");
    await nodeWriteFile(picked, Buffer.from([1, 2, 3]));
    await nodeWriteFile(neighbour, Buffer.from([4, 5, 6]));

    await expect(readFile(picked)).rejects.toBe("forbidden path: " + picked);
    await ctx.harness.dialog([picked]);
    await expect(
      open({ filters: [{ name: "Images", extensions: ["png"] }], multiple: false, directory: false }),
    ).resolves.toBe(picked);
    expect([...(await readFile(picked))]).toEqual([1, 2, 3]);
    await expect(readFile(neighbour)).rejects.toBe("forbidden path: " + neighbour);
  });

  it("allows writing the path chosen in a save dialog", async () => {
    const target = nodeJoin(ctx.harness.home, "exports", "cards.zip");
    await nodeMkdir(nodeJoin(ctx.harness.home, "exports"), { recursive: true });
    await ctx.harness.dialog([target]);
    await expect(save({ defaultPath: "cards.zip", filters: [{ name: "ZIP", extensions: ["zip"] }] })).resolves.toBe(
      target,
    );
    await writeFile(target, new Uint8Array([80, 75]));
    expect([...(await nodeReadFile(target))]).toEqual([80, 75]);
  });
});
