// What a child category takes from its parent: fields by name, and the
// elements of the layout of the same side by element id.
import type { Category, Layout, LayoutElement } from "../../storage/types";
import { check, ensure, fail, type SuiteContext } from "./check";

export async function CategoryInheritanceTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary12");
  const parent: Category = {
    id: "parentCategory",
    name: "parent category",
    abstract: false,
    fields: [
      { fieldName: "parentColorField", type: "color" },
      { fieldName: "overwrittenField", type: "number" },
    ],
    choices: {},
  };
  const child: Category = {
    id: "childCategory",
    parentCategoryId: "parentCategory",
    name: "child category",
    abstract: false,
    fields: [
      { fieldName: "childTextField", type: "text" },
      {
        fieldName: "overwrittenField",
        type: "image",
        description: "This overwritten field changes the parent field to an image type and adds in a description",
      },
    ],
    choices: {},
  };
  await storage.SaveProjectData({
    project,
    projectName: "temporary12",
    layouts: [],
    categories: [parent, child],
    cards: [],
  });
  const loaded = await storage.LoadCategory(project, "childCategory");
  ensure(loaded, "Category wasn't saved");
  let inherited = false;
  let overwritten = false;
  let own = false;
  for (const field of loaded.fields) {
    const compare = (expected: (typeof loaded.fields)[number], word: string) => {
      check(field.type, expected.type, word + " field type incorrect");
      check(field.fieldName, expected.fieldName, word + " field name incorrect");
      check(field.description, expected.description, word + " field description incorrect");
    };
    switch (field.type) {
      case "color":
        compare(parent.fields[0], "Inherited");
        inherited = true;
        break;
      case "number":
        fail("Child category shouldn't have a number field type");
        break;
      case "image":
        compare(child.fields[1], "Overwritten");
        overwritten = true;
        break;
      case "text":
        compare(child.fields[0], "Child new");
        own = true;
        break;
    }
  }
  ensure(inherited, "Inherited field wasn't encountered");
  ensure(overwritten, "Overwritten field wasn't encountered");
  ensure(own, "child new field wasn't encountered");
  await storage.DeleteProject(project);
}

const flags = {
  inherited: false,
  overwritten: false,
  locked: false,
  angle: 0,
  pos: { x: 0, y: 0, width: 10, height: 10 },
};
const layoutOf = (id: string, elements: LayoutElement[]): Layout => ({
  id,
  elements,
  height: 100,
  width: 50,
  margin: 5,
  cornerRoundness: 5,
  bgColor: "AAAAAA",
});

function parentElements(side: "Frontside" | "Backside"): LayoutElement[] {
  return [
    { id: `parent${side}ColorElement`, type: "color", static: true, staticValue: "FFFFFF", ...flags },
    {
      id: `overwritten${side}ElementId`,
      type: "border",
      static: true,
      staticValue: "FFFFFF",
      thickness: 10,
      color: "FFFFFF",
      ...flags,
    },
  ];
}

function childElements(side: "Frontside" | "Backside"): LayoutElement[] {
  return [
    {
      id: `child${side}TextElement`,
      type: "text",
      static: true,
      staticValue: "FFFFFF",
      font: "font",
      fontColor: "AAAAAA",
      fontSize: "43p",
      justification: "what?",
      ...flags,
    },
    {
      id: `overwritten${side}ElementId`,
      type: "image",
      static: true,
      staticValue: { id: "fileId", fileName: "file" },
      ...flags,
    },
  ];
}

function checkSide(layout: Layout | undefined, side: "Frontside" | "Backside"): void {
  const word = side === "Frontside" ? "frontside" : "backside";
  ensure(layout, `Child ${word} layout wasn't saved`);
  let inherited = false;
  let overwritten = false;
  let own = false;
  for (const element of layout.elements) {
    switch (element.type) {
      case "color":
        check(element.type, "color", `Inherited ${word} element type incorrect`);
        check(
          element.id,
          `parent${side}ColorElement`,
          side === "Frontside" ? "Inherited element id incorrect" : "Inherited backside element id incorrect",
        );
        check(element.overwritten, false, `Inherited ${word} element marked as overwritten`);
        check(element.inherited, true, `Inherited ${word} element not marked as inherited`);
        inherited = true;
        break;
      case "border":
        fail(`Child ${word} layout shouldn't have a border element type`);
        break;
      case "image":
        check(element.type, "image", `Overwritten ${word} element type incorrect`);
        check(element.id, `overwritten${side}ElementId`, `Overwritten ${word} element id incorrect`);
        check(element.overwritten, true, `Overwritten ${word} element not marked as overwritten`);
        check(element.inherited, false, `Overwritten ${word} element marked as inherited`);
        overwritten = true;
        break;
      case "text": {
        check(element.type, "text", `Child new ${word} element type incorrect`);
        const expected = `child${side}TextElement`;
        check(
          element.id,
          expected,
          side === "Frontside"
            ? "Child new frontside element id incorrect " + element.id + " " + expected
            : "Child new backside element id incorrect",
        );
        check(element.overwritten, false, `Child new ${word} element marked as overwritten`);
        check(element.inherited, false, `Child new ${word} element marked as inherited`);
        own = true;
        break;
      }
    }
  }
  ensure(inherited, `Inherited ${word} element wasn't encountered`);
  ensure(overwritten, `Overwritten ${word} element wasn't encountered`);
  ensure(own, `child new ${word} element wasn't encountered`);
}

export async function LayoutInheritanceTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary15");
  const layouts = [
    layoutOf("parentFrontsideLayout", parentElements("Frontside")),
    layoutOf("parentBacksideLayout", parentElements("Backside")),
    layoutOf("childFrontsideLayout", childElements("Frontside")),
    layoutOf("childBacksideLayout", childElements("Backside")),
  ];
  const base = { abstract: false, fields: [], choices: {} };
  const parent: Category = {
    id: "parentCategory",
    name: "parent category",
    layoutFrontsideId: "parentFrontsideLayout",
    layoutBacksideId: "parentBacksideLayout",
    ...base,
  };
  const child: Category = {
    id: "childCategory",
    name: "child category",
    parentCategoryId: "parentCategory",
    layoutFrontsideId: "childFrontsideLayout",
    layoutBacksideId: "childBacksideLayout",
    ...base,
  };
  await storage.SaveProjectData({
    project,
    projectName: "temporary15",
    layouts,
    categories: [parent, child],
    cards: [],
  });
  const front = await storage.LoadLayout(project, "childFrontsideLayout", child);
  const back = await storage.LoadLayout(project, "childBacksideLayout", child);
  checkSide(front, "Frontside");
  checkSide(back, "Backside");
  await storage.DeleteProject(project);
}
