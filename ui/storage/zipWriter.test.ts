// @vitest-environment node
import { unzipSync, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { readZipDirectory, streamEntry } from "./zipReader";
import { zipStored } from "./zipWriter";

const when = new Date(2026, 4, 17, 13, 45, 10);
const bytes = (...values: number[]) => new Uint8Array(values);

describe("the stored archive writer", () => {
  // Archives written before and after must be the same kind of file: the
  // very bytes the earlier writer made for the same entries and time.
  it("writes byte for byte what the earlier writer wrote", () => {
    const big = new Uint8Array(70_000).map((_, i) => (i * 7) & 255);
    const ours = zipStored(
      [
        { name: "Deck/Deck.db", data: big },
        { name: "Deck/sub/" },
        { name: "Deck/sub/Bühne ✓.txt", data: bytes(65, 66) },
        { name: "Deck/Deck.db-wal", data: new Uint8Array(0) },
      ],
      when,
    );
    const earlier = zipSync(
      {
        "Deck/Deck.db": big,
        "Deck/sub": {},
        "Deck/sub/Bühne ✓.txt": bytes(65, 66),
        "Deck/Deck.db-wal": new Uint8Array(0),
      },
      { level: 0, mtime: when },
    );
    expect(ours).toEqual(earlier);
  });

  it("is read back whole by its own reader and by another", async () => {
    const archive = zipStored([{ name: "p/p.db", data: bytes(1, 2, 3) }, { name: "p/notes/" }], when);
    expect(Object.keys(unzipSync(archive))).toEqual(["p/p.db", "p/notes/"]);
    const [db] = readZipDirectory(archive);
    const pieces: number[] = [];
    await streamEntry(archive, db!, async (piece) => void pieces.push(...piece));
    expect(pieces).toEqual([1, 2, 3]);
  });

  it("refuses a clock its dates cannot hold", () => {
    expect(() => zipStored([], new Date(1975, 0, 1))).toThrow("the clock's date cannot be stored in an archive");
  });
});
