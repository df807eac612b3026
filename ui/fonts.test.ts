// @vitest-environment node
// The card fonts' style sheet against the packages its files come from and
// against the fonts themselves: a face whose range drifted from its file's, or
// a subset or style left out, would draw some cards in the fallback font
// without any error; an emoji face whose range claims what its font does not
// draw, or that leaves out part of an emoji sequence, draws empty boxes.
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import emojiData from "emojibase-data/en/data.json?raw";
import * as fontkit from "fontkit";
import { describe, expect, it } from "vitest";

import { SYSTEM_FONTS } from "./systemFonts";

// Through a variable: the bundler would take `new URL("…", import.meta.url)`
// for an asset of the page.
const here = import.meta.url;
const modules = fileURLToPath(new URL("./node_modules/", here));
const sheet = readFileSync(new URL("./fonts.css", here), "utf8");

interface Face {
  family: string;
  style: string;
  weight: string;
  display: string;
  file: string;
  range: string;
}

const faces: Face[] = [...sheet.matchAll(/@font-face\s*{([^}]*)}/g)].map(([, body]) => {
  const get = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(body)?.[1].trim() ?? "";
  return {
    family: get("font-family").replaceAll('"', ""),
    style: get("font-style"),
    weight: get("font-weight"),
    display: get("font-display"),
    file: /url\("([^"]+)"\)/.exec(body)?.[1] ?? "",
    range: get("unicode-range"),
  };
});
const textFaces = faces.filter((f) => f.family !== "Noto Color Emoji");
const emojiFaces = faces.filter((f) => f.family === "Noto Color Emoji");

const pathOf = (file: string) => file.replace("@system-fonts/", `${SYSTEM_FONTS}/`).replace(/^(?!\/)/, modules);
const packageOf = (file: string) => file.split("/files/")[0];
const ranges = (pkg: string): Record<string, string> =>
  JSON.parse(readFileSync(`${modules}${pkg}/unicode.json`, "utf8"));
const textSubsets = ["latin", "latin-ext", "greek", "cyrillic"];

/** The code points of a unicode-range. */
function codePoints(range: string): Set<number> {
  const out = new Set<number>();
  for (const part of range.split(",")) {
    const [from, to = from] = part.trim().replace(/^U\+/i, "").split("-");
    for (let c = Number.parseInt(from, 16); c <= Number.parseInt(to, 16); c++) out.add(c);
  }
  return out;
}

const hex = (points: Iterable<number>) => [...points].map((c) => `U+${c.toString(16)}`).join(",");
const PRESENTATION_SELECTOR = 0xfe0f;

describe("card font sheet", () => {
  it("declares the six families and nothing else", () => {
    expect(new Set(faces.map((f) => f.family))).toEqual(
      new Set(["Roboto Serif", "Roboto", "Source Code Pro", "Lobster", "Pacifico", "Noto Color Emoji"]),
    );
  });

  it("swaps every text face in, from a file its package ships, over that file's range", () => {
    for (const face of textFaces) {
      expect(face.display, face.file).toBe("swap");
      expect(existsSync(pathOf(face.file)), face.file).toBe(true);
      const subset = /-(latin-ext|latin|greek|cyrillic)-/.exec(face.file)?.[1];
      expect(face.range, face.file).toBe(ranges(packageOf(face.file))[subset ?? ""]);
    }
  });

  it.each([
    ["Roboto Serif", ["normal", "italic"], "100 900", "opsz"],
    ["Roboto", ["normal", "italic"], "100 900", "wght"],
    ["Source Code Pro", ["normal", "italic"], "200 900", "wght"],
    ["Lobster", ["normal"], "400", "400"],
    ["Pacifico", ["normal"], "400", "400"],
  ])("%s: styles %j, weights %s, each text subset its package has", (family, styles, weight, axis) => {
    const own = faces.filter((f) => f.family === family);
    const shipped = textSubsets.filter((s) => s in ranges(packageOf(own[0].file)));
    expect(shipped).toContain("latin");
    const expected = styles.flatMap((style) => shipped.map((subset) => `${style} ${subset}`)).sort();
    expect(own.map((f) => `${f.style} ${/-(latin-ext|latin|greek|cyrillic)-/.exec(f.file)?.[1]}`).sort()).toEqual(
      expected,
    );
    for (const face of own) {
      expect(face.weight).toBe(weight);
      // Roboto Serif's files with the optical-size axis; the others' weight axis or fixed weight.
      expect(face.file).toContain(`-${axis}-${face.style}.woff2`);
    }
  });

  describe("emoji", () => {
    const [face] = emojiFaces;
    const font = () => fontkit.openSync(pathOf(face.file)) as fontkit.Font;

    it("come from one face, swapped in, from the emoji font Debian installs", () => {
      expect(emojiFaces).toHaveLength(1);
      expect(face.display).toBe("swap");
      expect(face.file).toBe("@system-fonts/noto/NotoColorEmoji.ttf");
      expect(font().familyName).toBe("Noto Color Emoji");
    });

    it("claim what the font maps, and the presentation selector it shapes, but not its space", () => {
      const mapped = new Set(font().characterSet);
      for (const technical of [0x0, 0xd, 0x20]) mapped.delete(technical);
      const claimed = codePoints(face.range);
      expect(
        hex([...claimed].filter((c) => !mapped.has(c) && c !== PRESENTATION_SELECTOR)),
        "claimed, not mapped",
      ).toBe("");
      expect(hex([...mapped].filter((c) => !claimed.has(c))), "mapped, not claimed").toBe("");
      expect(claimed.has(PRESENTATION_SELECTOR)).toBe(true);
    });

    it("cover every character of every emoji up to the font's version, skin tones included", () => {
      interface Emoji {
        emoji: string;
        version: number;
        skins?: Emoji[];
      }
      const claimed = codePoints(face.range);
      // Debian's build of the font draws the emoji of version 15.0.
      const all = (JSON.parse(emojiData) as Emoji[])
        .flatMap((e) => [e, ...(e.skins ?? [])])
        .filter((e) => e.version <= 15);
      expect(all.length).toBeGreaterThan(3500);
      const uncovered = all.filter((e) => [...e.emoji].some((ch) => !claimed.has(ch.codePointAt(0)!)));
      expect(uncovered.map((e) => e.emoji)).toEqual([]);
      for (const point of [0x2764, 0xfe0f, 0x1f3f3, 0x26a7, 0x200d, 0x20e3, 0x1f3fb])
        expect(claimed.has(point)).toBe(true);
    });
  });
});
