import { describe, expect, it } from "vitest";
import { heldSheet, heldSheetCount, holdSheet, imageBytes, releaseSheets } from "./sheetImages";

const bytes = (...values: number[]) => new Blob([new Uint8Array(values)], { type: "image/png" });

describe("held sheets", () => {
  it("read back their bytes by URL or Blob, and data URLs as their base64 text", async () => {
    const url = holdSheet(bytes(1, 2, 3));
    expect(url.startsWith("blob:")).toBe(true);
    expect([...(await imageBytes(url))]).toEqual([1, 2, 3]);
    expect([...(await imageBytes(heldSheet(url)!))]).toEqual([1, 2, 3]);
    expect([...(await imageBytes("data:image/png;base64,BAUG"))]).toEqual([4, 5, 6]);
    releaseSheets([url]);
  });

  it("are revoked once released, while a Blob taken before stays readable", async () => {
    const before = heldSheetCount();
    const url = holdSheet(bytes(7, 8));
    const taken = heldSheet(url)!;
    releaseSheets([url, "", "data:,", url]);
    expect(heldSheetCount()).toBe(before);
    expect(heldSheet(url)).toBeUndefined();
    await expect(fetch(url)).rejects.toThrow();
    await expect(imageBytes(url)).rejects.toThrow("The sheet was released before it was written.");
    expect([...(await imageBytes(taken))]).toEqual([7, 8]);
  });
});
