// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parentChainFailure, emptyState } from "./model";
import { projectNameProblem } from "./projectStore";
import {
  cell,
  decodeFileBytes,
  elementCells,
  elementsFromRows,
  encodeFileData,
  fileBytesOfReply,
  key,
  valueCells,
} from "./rows";
import type { LayoutElement } from "./types";

describe("project names", () => {
  it.each([
    ["", "is empty"],
    [".", "is not a folder name"],
    ["..", "is not a folder name"],
    ["a/b", "contains a slash or a backslash"],
    ["a\\b", "contains a slash or a backslash"],
    ["C:x", "begins with a drive"],
    ["é".repeat(101), "is longer than 200 bytes"],
    ["é".repeat(100), undefined],
    ["my deck (1).v2", undefined],
  ])("%j: %s", (name, problem) => {
    expect(projectNameProblem(name)).toBe(problem);
  });
});

describe("cells", () => {
  it.each([
    [undefined, null],
    [Number.NaN, null],
    [true, "true"],
    [{ a: 1 }, '{"a":1}'],
    ["text", "text"],
    [2.5, 2.5],
  ])("stores %j as %j", (value, stored) => expect(cell(value)).toEqual(stored));

  it("keeps numeric ids as their decimal text", () => expect(key(1700000000000)).toBe("1700000000000"));

  it("writes no static value for a field-based element and no field name for a static one", () => {
    const base = {
      id: "e",
      pos: { x: 0, y: 0, width: 1, height: 1 },
      angle: 0,
      locked: false,
      inherited: false,
      overwritten: false,
    };
    const dynamic = {
      ...base,
      type: "color",
      static: false,
      fieldName: "f",
      staticValue: "stray",
    } as unknown as LayoutElement;
    const fixed = {
      ...base,
      type: "color",
      static: true,
      staticValue: "red",
      fieldName: "stray",
    } as unknown as LayoutElement;
    expect(elementCells(dynamic, 0)!.slice(11, 13)).toEqual(["f", null]);
    expect(elementCells(fixed, 0)!.slice(11, 13)).toEqual([null, "red"]);
    expect(elementCells({ ...base, type: "choice" } as unknown as LayoutElement, 0)).toBeUndefined();
    expect(valueCells({ name: "x", type: "border" } as never)).toBeUndefined();
  });

  it("encodes file bytes as the compact JSON list", () =>
    expect(encodeFileData(new Uint8Array([0, 255]))).toBe("[0,255]"));
  it.each([
    ["[0,255]", [0, 255]],
    ["[]", []],
    ["[7]", [7]],
    ["[1, 2, 3]", [1, 2, 3]],
    [
      [4, 5],
      [4, 5],
    ],
  ])("reads the stored list %j straight into bytes", (stored, bytes) => {
    expect([...decodeFileBytes(stored)]).toEqual(bytes);
  });
  it("reads back what it wrote, every byte value", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(decodeFileBytes(encodeFileData(all))).toEqual(all);
  });
  it.each(["[1,]", "[,1]", "[1,,2]", "1,2", "[1;2]"])("refuses %j as JSON does", (stored) => {
    expect(() => decodeFileBytes(stored)).toThrow(SyntaxError);
  });

  // The host's reply to the file's select, as the bytes of its JSON text.
  const reply = (rows: unknown) => new TextEncoder().encode(JSON.stringify(rows));
  it.each<[string, unknown, number[][]]>([
    ["one row", [{ data: "[137,80,0,255]" }], [[137, 80, 0, 255]]],
    ["one row written with spaces", [{ data: "[1, 2, 3]" }], [[1, 2, 3]]],
    ["one empty file", [{ data: "[]" }], [[]]],
    ["no row", [], []],
    ["two rows", [{ data: "[1]" }, { data: "[2,3]" }], [[1], [2, 3]]],
    ["a value past a byte, as the list reads", [{ data: "[256,1]" }], [[0, 1]]],
  ])("reads %s of a reply in bytes as it reads the rows", (_name, rows, files) => {
    expect(fileBytesOfReply(reply(rows)).map((bytes) => [...bytes])).toEqual(files);
    expect(fileBytesOfReply(rows).map((bytes) => [...bytes])).toEqual(files);
  });
  it("reads back every byte value from a reply in bytes", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(fileBytesOfReply(reply([{ data: encodeFileData(all) }]))).toEqual([all]);
  });
  it.each(["[1,]", "[1;2]", "[1,,2]"])("refuses a reply in bytes of the stored text %j as JSON does", (stored) => {
    expect(() => fileBytesOfReply(reply([{ data: stored }]))).toThrow(SyntaxError);
  });
});

describe("element rows", () => {
  const row = (elementId: string, layer: unknown, extra = {}) => ({
    elementId,
    layer,
    type: "color",
    static: 1,
    staticValue: "r",
    angle: 0,
    x: 0,
    y: 0,
    width: 1,
    height: 1,
    ...extra,
  });
  it("places rows by layer, equal layers in row order, unknown types and holes left out", () => {
    const rows = [
      row("c", 7),
      row("b", 1),
      row("a", 0),
      row("b2", 1),
      row("skip", 2, { type: "choice" }),
      row("n", null),
    ];
    expect(elementsFromRows(rows).map((e) => e.id)).toEqual(["a", "b", "b2", "c", "n"]);
  });
  it.each([
    [{ static: 1, fieldName: "f" }, "Static element had fieldName defined"],
    [{ static: 0, staticValue: "v" }, "Dynamic element had staticValue defined"],
  ])("refuses %j", (extra, message) => expect(() => elementsFromRows([row("x", 0, extra)])).toThrow(message));
});

describe("parent chains", () => {
  const state = emptyState();
  const add = (id: string, parent: string | null) =>
    state.categories.set(id, { id, cells: [null, null, parent, 0, id, null, null], children: new Map() });
  add("root", null);
  add("child", "root");
  add("orphan", "missing");
  add("a", "b");
  add("b", "a");
  it.each([
    ["child", undefined, []],
    [
      "orphan",
      "Parent category: missing doesn't exist but category: orphan referenced it",
      [["Error loading category: ", "orphan"]],
    ],
    [
      "a",
      "Parent category chain loops: a -> b -> a",
      [
        ["Error loading category: ", "b"],
        ["Error loading category: ", "a"],
      ],
    ],
  ])("%s", (id, message, logs) => {
    const failure = parentChainFailure(state, id);
    expect(failure?.error.message).toBe(message);
    expect(failure?.logs ?? []).toEqual(logs);
  });
});
