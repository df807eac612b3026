// @vitest-environment node
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { unzipSync } from "fflate";
import { afterAll, describe, expect, it } from "vitest";
import { buildZip, checkEntryName, planZip } from "./zip";

const scratch = mkdtempSync(join(tmpdir(), "ov-zip-"));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

function listed(bytes: Uint8Array): string[] {
  const file = join(scratch, `z${Math.random()}.zip`);
  writeFileSync(file, bytes);
  const out = execFileSync("unzip", ["-Z1", file], {
    encoding: "utf8",
    maxBuffer: 2 ** 28,
    env: { ...process.env, LC_ALL: "C.UTF-8" },
  });
  return out.split("\n").filter(Boolean);
}

describe("archive entries", () => {
  it.each<[string, string[], [string, number][]]>([
    [
      "list order",
      ["b.png", "a.png", "c.png"],
      [
        ["b.png", 0],
        ["a.png", 1],
        ["c.png", 2],
      ],
    ],
    [
      "folders before their files, once",
      ["x/y/1.png", "x/2.png", "z.png"],
      [
        ["x/", -1],
        ["x/y/", -1],
        ["x/y/1.png", 0],
        ["x/2.png", 1],
        ["z.png", 2],
      ],
    ],
    [
      "a repeated name keeps its place and the last bytes",
      ["a", "b", "a"],
      [
        ["a", 2],
        ["b", 1],
      ],
    ],
    [
      "names that look like numbers keep their place",
      ["2", "10", "1"],
      [
        ["2", 0],
        ["10", 1],
        ["1", 2],
      ],
    ],
    [
      "odd but harmless names",
      ["__proto__", "constructor", "Wait...png", "é ü.png"],
      [
        ["__proto__", 0],
        ["constructor", 1],
        ["Wait...png", 2],
        ["é ü.png", 3],
      ],
    ],
  ])("%s", (_name, names, expected) => {
    const entries = planZip(
      names,
      names.map(() => 1),
    );
    expect(entries.map((e) => [e.name, e.source])).toEqual(expected);
    const files = names.map((_, i) => new Uint8Array([i + 65]));
    const archive = buildZip(entries, files);
    expect(listed(archive)).toEqual(expected.map(([name]) => name));
    const back = unzipSync(archive);
    for (const [name, source] of expected) if (source >= 0) expect(back[name]).toEqual(files[source]);
  });

  it.each(["", "../x", "/abs", "\\abs", "a//b", "a/./b", "a/..", "..\\x", "a\\..\\..\\b", "dir/"])(
    "refuses the name %j",
    (name) => {
      expect(() => checkEntryName(name)).toThrow(/is not allowed/);
      expect(() => planZip(["ok.png", name], [1, 1])).toThrow(/is not allowed/);
    },
  );

  it("refuses an archive past 4 GiB before building it", () => {
    expect(() => planZip(["a.png", "b.png"], [2 ** 31, 2 ** 31])).toThrow(
      "The archive would be 4097 MiB; a ZIP file is limited to 4 GiB.",
    );
    expect(planZip(["a.png", "b.png"], [2 ** 31, 2 ** 30])).toHaveLength(2);
  });

  it("writes ZIP64 end records past 65,535 entries", { timeout: 60_000 }, () => {
    const names = Array.from({ length: 65_600 }, (_, i) => `s/${i}.png`);
    const archive = buildZip(
      planZip(
        names,
        names.map(() => 1),
      ),
      names.map((_, i) => new Uint8Array([i & 255])),
    );
    const list = listed(archive);
    expect(list).toHaveLength(65_601);
    expect(list.at(-1)).toBe("s/65599.png");
  });
});
