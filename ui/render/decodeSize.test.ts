// @vitest-environment node
import { describe, expect, it } from "vitest";

import { decodedSize } from "./imageWorkers";
import { decodeBox } from "./renderer";

describe("the size a stored picture is decoded to", () => {
  it.each([
    [
      "a photo for a small box keeps the box's pixels on each axis",
      2400,
      1800,
      { maxSide: 4096, box: { width: 725, height: 512 } },
      725,
      512,
    ],
    [
      "a picture stretched into a box of other proportions",
      2400,
      1800,
      { maxSide: 4096, box: { width: 862, height: 1218 } },
      862,
      1218,
    ],
    [
      "a picture smaller than its box is never enlarged",
      300,
      200,
      { maxSide: 4096, box: { width: 862, height: 1218 } },
      300,
      200,
    ],
    ["without a box the longest side is held to the limit", 3000, 1500, { maxSide: 1536 }, 1536, 768],
    ["the limit still holds with a box", 8000, 6000, { maxSide: 4096, box: { width: 4096, height: 4096 } }, 4096, 3072],
    ["an empty box counts as none", 3000, 1500, { maxSide: 1536, box: { width: 0, height: 0 } }, 1536, 768],
  ])("%s", (_name, width, height, fit, expectedWidth, expectedHeight) => {
    expect(decodedSize(width, height, fit)).toEqual({ width: expectedWidth, height: expectedHeight });
  });

  it("rounds an element's box up in steps of a fourth of an octave, so small resizes share a decode", () => {
    expect(decodeBox({ width: 650, height: 480 })).toEqual({ width: 725, height: 512 });
    expect(decodeBox({ width: 651, height: 500 })).toEqual(decodeBox({ width: 700, height: 512 }));
    expect(decodeBox({ width: 1024, height: 1 })).toEqual({ width: 1024, height: 1 });
    expect(decodeBox({ width: 20000, height: 750 })).toEqual({ width: 4096, height: 862 });
  });

  it.each([
    ["no width", { width: 0, height: 100 }],
    ["a negative height", { width: 100, height: -5 }],
    ["a width that is no number", { width: Number.NaN, height: 100 }],
    ["an endless height", { width: 100, height: Number.POSITIVE_INFINITY }],
  ])("gives no box for %s", (_name, box) => {
    expect(decodeBox(box)).toBeUndefined();
  });
});
