// @vitest-environment node
// The card fonts' style sheet against the packages its files come from: a
// face whose range drifted from its file's, or a subset or style left out,
// would draw some cards in the fallback font without any error.
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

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

const packageOf = (file: string) => file.split("/files/")[0];
const ranges = (pkg: string): Record<string, string> =>
  JSON.parse(readFileSync(`${modules}${pkg}/unicode.json`, "utf8"));
const textSubsets = ["latin", "latin-ext", "greek", "cyrillic"];

describe("card font sheet", () => {
  it("declares the six families and nothing else", () => {
    expect(new Set(faces.map((f) => f.family))).toEqual(
      new Set(["Roboto Serif", "Roboto", "Source Code Pro", "Lobster", "Pacifico", "Noto Color Emoji"]),
    );
  });

  it("swaps every face in, from a file its package ships, over that file's range", () => {
    for (const face of faces) {
      expect(face.display, face.file).toBe("swap");
      expect(existsSync(modules + face.file), face.file).toBe(true);
      const subset =
        face.family === "Noto Color Emoji"
          ? `[${/emoji-(\d+)-/.exec(face.file)?.[1]}]`
          : /-(latin-ext|latin|greek|cyrillic)-/.exec(face.file)?.[1];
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

  it("carries every emoji slice", () => {
    const slices = faces.filter((f) => f.family === "Noto Color Emoji");
    expect(slices).toHaveLength(Object.keys(ranges("@fontsource/noto-color-emoji")).length);
  });
});
