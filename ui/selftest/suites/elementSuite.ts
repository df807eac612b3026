// Elements of every kind keep every member and their order; a second save
// replaces the element list.
import type { Layout, LayoutElement } from "../../storage/types";
import { check, fail, type SuiteContext } from "./check";

const flags = { inherited: false, overwritten: false, locked: false };
const box = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });
const textStyle = { font: "font", fontColor: "AAAAAA", fontSize: "15", justification: "justification", spacing: 5 };

const dynamicText: LayoutElement = {
  id: "dynamicText",
  type: "text",
  static: false,
  angle: 359,
  pos: box(10, 10, 10, 10),
  fieldName: "dynamicText",
  ...flags,
  ...textStyle,
};
const staticText: LayoutElement = {
  id: "staticText",
  type: "text",
  static: true,
  angle: 340,
  pos: box(10, 10, 10, 10),
  staticValue: "TEXT",
  ...flags,
  ...textStyle,
};
const dynamicImage: LayoutElement = {
  id: "dynamicImage",
  type: "image",
  static: false,
  angle: 220,
  pos: box(10, 10, 10, 10),
  fieldName: "dynamicImage",
  ...flags,
};
const staticImage: LayoutElement = {
  id: "staticImage",
  type: "image",
  static: true,
  angle: 10,
  pos: box(10, 10, 10, 10),
  staticValue: { id: "image", fileName: "imageFile" },
  ...flags,
};
const dynamicColor: LayoutElement = {
  id: "dynamicColor",
  type: "color",
  static: false,
  angle: 0,
  pos: box(10, 10, 10, 10),
  fieldName: "dynamicColor",
  ...flags,
};
const staticColor: LayoutElement = {
  id: "staticColor",
  type: "color",
  static: true,
  angle: 5,
  pos: box(10, 10, 10, 10),
  staticValue: "AAEEFF",
  ...flags,
};
const dynamicBorder: LayoutElement = {
  id: "dynamicBorder",
  type: "border",
  static: false,
  angle: 7.7,
  pos: box(10, 10, 10, 10),
  fieldName: "dynamicBorder",
  thickness: 10,
  color: "000000",
  ...flags,
};
const staticBorder: LayoutElement = {
  id: "staticBorder",
  type: "border",
  static: true,
  angle: 8.8,
  pos: box(10, 10, 10, 10),
  staticValue: "border",
  thickness: 15,
  color: "999999",
  ...flags,
};

const firstList = [
  dynamicText,
  staticText,
  dynamicImage,
  staticImage,
  dynamicColor,
  staticColor,
  dynamicBorder,
  staticBorder,
];

const changedStaticImage: LayoutElement = { ...staticImage, angle: 87, pos: box(105, 105, 105, 105) };
const changedDynamicImage: LayoutElement = { ...dynamicImage, angle: 0.5, pos: box(100, 100, 105, 100) };
const newStaticElement: LayoutElement = {
  id: "newStaticElement",
  type: "border",
  static: true,
  angle: 9,
  pos: box(10, 10, 10, 10),
  staticValue: "newBorder",
  thickness: 15,
  color: "999999",
  ...flags,
};
const newDynamicElement: LayoutElement = {
  id: "newDynamicElement",
  type: "border",
  static: false,
  angle: 40,
  pos: box(100, 100, 100, 100),
  fieldName: "newElement",
  thickness: 15,
  color: "999999",
  ...flags,
};

const secondList = [
  staticText,
  dynamicText,
  changedStaticImage,
  changedDynamicImage,
  newStaticElement,
  newDynamicElement,
  staticBorder,
  dynamicBorder,
];

type Member = [name: string, read: (e: LayoutElement) => unknown];
const member = (name: string): Member => [name, (e) => (e as unknown as Record<string, unknown>)[name]];
const common: Member[] = [
  member("inherited"),
  member("overwritten"),
  member("type"),
  member("angle"),
  ["pos.x", (e) => e.pos.x],
  ["pos.y", (e) => e.pos.y],
  ["pos.width", (e) => e.pos.width],
  ["pos.height", (e) => e.pos.height],
  member("static"),
  member("fieldName"),
];

function membersOf(element: LayoutElement): Member[] {
  switch (element.type) {
    case "text":
      return [
        ...common,
        member("staticValue"),
        member("font"),
        member("fontColor"),
        member("justification"),
        member("spacing"),
      ];
    case "image":
      if (element.static) {
        return [
          ...common,
          ["staticValue.id", (e) => (e.static && e.type === "image" ? e.staticValue?.id : undefined)],
          ["staticValue.filename", (e) => (e.static && e.type === "image" ? e.staticValue?.fileName : undefined)],
        ];
      }
      return [...common, member("staticValue")];
    case "color":
      return [...common, member("staticValue")];
    case "border":
      return [...common, member("staticValue"), member("thickness"), member("color")];
  }
}

function compareMembers(loaded: LayoutElement, expected: LayoutElement, message: (member: string) => string): void {
  for (const [name, read] of membersOf(expected)) check(read(loaded), read(expected), message(name));
}

const kindWord = (e: LayoutElement) => (e.static ? "Static" : "Dynamic");
const sameKind = (list: LayoutElement[], e: LayoutElement) =>
  list.find((c) => c.type === e.type && c.static === e.static)!;

export async function DatabaseElementsTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary8");
  const layout: Layout = {
    id: "layout",
    height: 10,
    width: 10,
    margin: 10,
    cornerRoundness: 10,
    bgColor: "FFFFFF",
    elements: firstList,
  };
  const data = { project, projectName: "temporary8", layouts: [layout], categories: [], cards: [] };
  await storage.SaveProjectData(data);
  let loaded = await storage.LoadLayout(project, "layout");
  check(loaded?.elements.length, 8, "Layout elements amount wasn't saved correctly");
  loaded!.elements.forEach((element, i) => {
    check(element.fieldName, firstList[i].fieldName, "Element layers not saved correctly fieldName");
    check(element.static, firstList[i].static, "Element layers not saved correctly static");
    check(element.type, firstList[i].type, "Element layers not saved correctly type");
  });
  for (const element of loaded!.elements) {
    compareMembers(
      element,
      sameKind(firstList, element),
      (m) => `${kindWord(element)} ${element.type} layout element ${m} not saved correctly`,
    );
  }

  await storage.SaveProjectData({ ...data, layouts: [{ ...layout, elements: secondList }] });
  loaded = await storage.LoadLayout(project, "layout");
  check(loaded?.elements.length, 8, "Layout elements amount wasn't saved correctly after elements were changed");
  loaded!.elements.forEach((element, i) => {
    check(element.fieldName, secondList[i].fieldName, "Element layers not saved correctly");
    check(element.static, secondList[i].static, "Element layers not saved correctly");
    check(element.type, secondList[i].type, "Element layers not saved correctly");
  });
  for (const element of loaded!.elements) {
    switch (element.type) {
      case "text":
      case "image":
        compareMembers(
          element,
          sameKind(secondList, element),
          (m) =>
            `${kindWord(element)} ${element.type} layout element ${m} not saved correctly after elements were changed`,
        );
        break;
      case "color":
        fail("color element detected after elements were changed (color elements were removed)");
        break;
      case "border":
        if (element.static) {
          if (element.staticValue === "border") {
            compareMembers(element, staticBorder, (m) => `old static border layout element ${m} not saved correctly`);
          } else {
            compareMembers(
              element,
              newStaticElement,
              (m) => `new static border layout element ${m} not saved correctly`,
            );
          }
        } else if (element.fieldName === "dynamicBorder") {
          compareMembers(element, dynamicBorder, (m) => `old dynamic border layout element ${m} not saved correctly`);
        } else {
          compareMembers(
            element,
            newDynamicElement,
            (m) => `new dynamic border layout element ${m} not saved correctly`,
          );
        }
        break;
    }
  }
  await storage.DeleteProject(project);
}
