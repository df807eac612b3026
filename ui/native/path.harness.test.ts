import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { defaultTransport, setTransport } from "./invoke";
import { appDataDir, basename, join } from "./path";
import { startHarness, type Harness } from "./testing/harness";

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness();
  setTransport(harness.transport);
});

afterAll(async () => {
  setTransport(defaultTransport());
  await harness?.stop();
});

describe("path wrappers", () => {
  it("resolves the application data directory from XDG_DATA_HOME", async () => {
    await expect(appDataDir()).resolves.toBe(harness.dataDir);
  });

  it("joins the data directory and a folder with one separator", async () => {
    const dir = await appDataDir();
    await expect(join(dir, "user-projects")).resolves.toBe(`${dir}/user-projects`);
  });

  it.each<[string[], string]>([
    [["/a/", "b", "c.txt"], "/a/b/c.txt"],
    [["/a", "./b", "../c"], "/a/c"],
    [["/a", "b/"], "/a/b"],
  ])("join(%j) is %j", async (segments, expected) => {
    await expect(join(...segments)).resolves.toBe(expected);
  });

  it.each<[string, string | undefined, string]>([
    ["/x/cards.png", undefined, "cards.png"],
    ["/x/cards.png.png", ".png", "cards.png"],
    ["/x/cards.png.bak", ".png", "cards.png.bak"],
    ["/x/deck", ".png", "deck"],
  ])("basename(%j, %j) is %j", async (path, ext, expected) => {
    await expect(basename(path, ext)).resolves.toBe(expected);
  });

  it("rejects a path without a last segment", async () => {
    await expect(basename("/")).rejects.toBe("path does not have a basename");
  });
});
