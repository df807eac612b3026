// A project survives export, deletion and import under its own name.
import type { Card, Category, Layout } from "../../storage/types";
import { check, ensure, fail, type SuiteContext } from "./check";

export async function ImportingExportingProjectTests({ storage, archive }: SuiteContext): Promise<void> {
  const name = "temporary13";
  const category: Category = {
    id: "category",
    name: "category name",
    description: "category description",
    abstract: false,
    fields: [{ fieldName: "field name", type: "color", description: "field description" }],
    choices: {},
  };
  // The value's name is no field of the category: it must survive all the same.
  const card: Card = {
    id: "card",
    categoryId: "category",
    name: "card name",
    description: "card description",
    properties: [{ name: "field value name", type: "number", value: 5 }],
  };
  const layout: Layout = {
    id: "layout",
    height: 100,
    width: 50,
    margin: 73,
    cornerRoundness: 81,
    bgColor: "FFFFFF",
    description: "layout description",
    elements: [
      {
        id: "element",
        type: "border",
        static: false,
        fieldName: "element",
        inherited: false,
        overwritten: false,
        locked: false,
        angle: 0,
        pos: { x: 7, y: 18, width: 23, height: 19 },
        thickness: 53,
        color: "AAAAAA",
      },
    ],
  };

  const created = await storage.CreateProject(name);
  await storage.SaveProjectData({
    project: created,
    projectName: name,
    layouts: [layout],
    categories: [category],
    cards: [card],
  });
  // Exported while the project is still open: the archive must hold every save.
  const bytes = await archive.ExportProject(created);
  await storage.DeleteProject(created);
  await archive.ImportProject(name, bytes);
  ensure(await storage.ProjectExists(name), "Project doesn't exist after being imported");

  const project = await storage.LoadProject(name);
  const loadedCategory = await storage.LoadCategory(project, category.id);
  const loadedCard = await storage.LoadCard(project, card.id);
  const loadedLayout = await storage.LoadLayout(project, layout.id);
  ensure(loadedCategory, "Imported category id wasn't saved correctly");
  ensure(loadedCard, "Imported card id wasn't saved correctly");
  ensure(loadedLayout, "Imported layout id wasn't saved correctly");

  check(loadedCategory.id, category.id, "Imported category id wasn't saved correctly");
  check(loadedCategory.abstract, category.abstract, "Imported category abstract wasn't saved correctly");
  check(loadedCategory.name, category.name, "Imported category name wasn't saved correctly");
  check(loadedCategory.description, category.description, "Imported category description wasn't saved correctly");
  check(loadedCategory.fields.length, category.fields.length, "Imported category fields length wasn't saved correctly");
  const field = category.fields[0];
  for (const loaded of loadedCategory.fields) {
    if (loaded.type !== "color") fail("Incorrect field type imported");
    check(loaded.type, field.type, "Imported category field type wasn't saved correctly");
    check(loaded.fieldName, field.fieldName, "Imported category field name wasn't saved correctly");
    check(loaded.description, field.description, "Imported category field description wasn't saved correctly");
  }

  check(loadedCard.id, card.id, "Imported card id wasn't saved correctly");
  check(loadedCard.categoryId, card.categoryId, "Imported card category id wasn't saved correctly");
  check(loadedCard.name, card.name, "Imported card name wasn't saved correctly");
  check(loadedCard.description, card.description, "Imported card description wasn't saved correctly");
  check(
    loadedCard.properties.length,
    card.properties.length,
    "Imported card field values length wasn't saved correctly",
  );
  const value = card.properties[0];
  for (const loaded of loadedCard.properties) {
    if (loaded.type !== "number" || value.type !== "number") fail("Incorrect field value type imported");
    check(loaded.type, value.type, "Imported card field value type wasn't saved correctly");
    check(loaded.name, value.name, "Imported card field value name wasn't saved correctly");
    check(loaded.value, value.value, "Imported card field value value wasn't saved correctly");
  }

  const layoutMembers = [
    ["id", "id"],
    ["height", "height"],
    ["width", "width"],
    ["margin", "margin"],
    ["cornerRoundness", "corner roundness"],
    ["bgColor", "bgColor"],
    ["description", "description"],
  ] as const;
  for (const [member, words] of layoutMembers) {
    check(loadedLayout[member], layout[member], "Imported layout " + words + " wasn't saved correctly");
  }
  check(loadedLayout.elements.length, layout.elements.length, "Imported layout elements length wasn't saved correctly");
  const element = layout.elements[0];
  for (const loaded of loadedLayout.elements) {
    if (loaded.static) fail("Static layout element was imported, but no static element was exported");
    if (loaded.type !== "border" || element.type !== "border" || element.static)
      fail("Incorrect element type imported");
    const members: [string, (e: typeof loaded) => unknown][] = [
      ["inherited", (e) => e.inherited],
      ["overwritten", (e) => e.overwritten],
      ["locked", (e) => e.locked],
      ["type", (e) => e.type],
      ["pos.x", (e) => e.pos.x],
      ["pos.y", (e) => e.pos.y],
      ["pos.width", (e) => e.pos.width],
      ["pos.height", (e) => e.pos.height],
      ["static", (e) => e.static],
    ];
    for (const [member, read] of members) {
      check(read(loaded), read(element), "Imported layout element " + member + " wasn't saved correctly");
    }
    check(loaded.fieldName, element.fieldName, "Imported layout element field name wasn't saved correctly");
    check(loaded.staticValue, element.staticValue, "Imported layout element static value wasn't saved correctly");
    check(loaded.thickness, element.thickness, "Imported layout element thickness wasn't saved correctly");
    check(loaded.color, element.color, "Imported layout element color wasn't saved correctly");
  }
  await storage.DeleteProject(project);
}
