// Round trips of whole records through a project: create, save, read back,
// compare member by member, delete.
import type { Card, Category, FieldValue, Layout } from "../../storage/types";
import { check, ensure, fail, type SuiteContext } from "./check";

export async function DatabaseCreateAndDeleteTests({ storage }: SuiteContext): Promise<void> {
  const name = "temporary1";
  ensure(!(await storage.ProjectExists(name)), "Project exists even though it hasn't been created yet");
  const created = await storage.CreateProject(name);
  ensure(await storage.ProjectExists(name), "Project doesn't exist even though it has been created");
  await storage.CloseProject(created);
  ensure(await storage.ProjectExists(name), "Project doesn't exist even though it has been unloaded");
  const loaded = await storage.LoadProject(name);
  ensure(await storage.ProjectExists(name), "Project doesn't exist even though it has been created");
  await storage.DeleteProject(loaded);
  ensure(!(await storage.ProjectExists(name)), "Project exists even though it has been deleted");
}

function checkValue(loaded: FieldValue, saved: FieldValue, suffix = ""): void {
  const name = saved.name;
  check(loaded.name, saved.name, "Card property " + name + " name wasn't saved correctly" + suffix);
  check(loaded.type, saved.type, "Card property " + name + " type wasn't saved correctly" + suffix);
  switch (saved.type) {
    case "color":
      check(
        (loaded as typeof saved).rgbaHex,
        saved.rgbaHex,
        "Card property " + name + " rgbaHex wasn't saved correctly",
      );
      break;
    case "image":
      check((loaded as typeof saved).id, saved.id, "Card property " + name + " id wasn't saved correctly");
      check(
        (loaded as typeof saved).filename,
        saved.filename,
        "Card property " + name + " filename wasn't saved correctly",
      );
      break;
    case "number":
    case "text":
      check((loaded as typeof saved).value, saved.value, "Card property " + name + " value wasn't saved correctly");
      break;
  }
}

export async function DatabaseExtensiveTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary2");
  const front: Layout = {
    id: "frontLayoutId",
    elements: [],
    height: 100,
    width: 50,
    margin: 5,
    cornerRoundness: 3,
    bgColor: "FFFFFF",
  };
  const back: Layout = { ...front, id: "backLayoutId", bgColor: "000000" };
  const category: Category = {
    id: "categoryId",
    layoutFrontsideId: "frontLayoutId",
    layoutBacksideId: "backLayoutId",
    abstract: false,
    name: "categoryName",
    fields: [
      { fieldName: "TextField", type: "text" },
      { fieldName: "NumberField", type: "text" },
    ],
    choices: {},
  };
  const card: Card = {
    id: "cardId",
    categoryId: "categoryId",
    name: "cardName",
    description: "card description",
    properties: [
      { name: "TextField", type: "text", value: "FieldValue" },
      { name: "NumberField", type: "number", value: 100 },
    ],
  };
  await storage.SaveProjectData({
    project,
    projectName: "temporary2",
    layouts: [front, back],
    categories: [category],
    cards: [card],
  });
  const loadedFront = await storage.LoadLayout(project, front.id);
  const loadedBack = await storage.LoadLayout(project, back.id);
  const loadedCategory = await storage.LoadCategory(project, category.id);
  const loadedCard = await storage.LoadCard(project, card.id);
  ensure(loadedFront, "Front layout wasn't saved");
  ensure(loadedBack, "Back layout wasn't saved");
  ensure(loadedCategory, "Category wasn't saved");
  ensure(loadedCard, "Card wasn't saved");
  const layoutMembers = ["id", "height", "width", "margin", "cornerRoundness", "bgColor"] as const;
  for (const member of layoutMembers)
    check(loadedFront[member], front[member], "Front layout " + member + " wasn't saved correctly");
  for (const member of layoutMembers)
    check(loadedBack[member], back[member], "Back layout " + member + " wasn't saved correctly");
  for (const member of ["id", "layoutFrontsideId", "layoutBacksideId", "abstract", "name"] as const) {
    check(loadedCategory[member], category[member], "Category " + member + " wasn't saved correctly");
  }
  check(loadedCategory.fields.length, category.fields.length, "Category fields amount wasn't saved correctly");
  category.fields.forEach((field, i) => {
    const loaded = loadedCategory.fields[i];
    check(loaded.fieldName, field.fieldName, "Category fieldName " + field.fieldName + "wasn't saved correctly");
    check(loaded.type, field.type, "Category type " + field.fieldName + "wasn't saved correctly");
    check(loaded.description, field.description, "Category description " + field.fieldName + "wasn't saved correctly");
  });
  for (const member of ["id", "categoryId", "name", "description"] as const) {
    check(loadedCard[member], card[member], "Card " + member + " wasn't saved correctly");
  }
  check(loadedCard.properties.length, card.properties.length, "Card properties amount wasn't saved correctly");
  card.properties.forEach((value, i) => checkValue(loadedCard.properties[i], value));
  await storage.DeleteProject(project);
}

const twoCategories = (): Category[] =>
  ["category1", "category2"].map((id) => ({ id, name: "categoryName", abstract: false, fields: [], choices: {} }));

export async function DatabaseCardsTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary3");
  const cards: Card[] = [
    { id: "1", categoryId: "category1", name: "cardName", properties: [] },
    { id: "2", categoryId: "category1", name: "cardName", properties: [] },
    { id: "3", categoryId: "category2", name: "cardName", properties: [] },
  ];
  await storage.SaveProjectData({
    project,
    projectName: "temporary3",
    layouts: [],
    categories: twoCategories(),
    cards,
  });
  const loaded = (await storage.LoadProjectData(project)).cards;
  const has = (list: Card[], id: string) => list.some((card) => card.id === id);
  const first = loaded.filter((card) => card.categoryId === "category1");
  check(first.length, 2, "Wrong amount of cards returned from category1 LoadCards");
  ensure(has(first, "1"), "card1 not found in category1 LoadCards");
  ensure(has(first, "2"), "card2 not found in category1 LoadCards");
  const second = loaded.filter((card) => card.categoryId === "category2");
  check(second.length, 1, "Wrong amount of cards returned from category2 LoadCards");
  ensure(has(second, "3"), "card3 not found in category2 LoadCards");
  check(loaded.length, 3, "Wrong amount of cards returned from LoadCards");
  ensure(has(loaded, "1"), "card1 not found in LoadCards");
  ensure(has(loaded, "2"), "card2 not found in LoadCards");
  ensure(has(loaded, "3"), "card3 not found in LoadCards");
  await storage.DeleteProject(project);
}

export async function DatabaseCategoriesTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary4");
  await storage.SaveProjectData({
    project,
    projectName: "temporary4",
    layouts: [],
    categories: twoCategories(),
    cards: [],
  });
  const loaded = (await storage.LoadProjectData(project)).categories;
  check(loaded.length, 2, "Wrong amount of categories returned from LoadCategories");
  ensure(
    loaded.some((c) => c.id === "category1"),
    "category1 not found in LoadCategories",
  );
  ensure(
    loaded.some((c) => c.id === "category2"),
    "category2 not found in LoadCategories",
  );
  await storage.DeleteProject(project);
}

export async function DatabaseLayoutsTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary5");
  const layouts: Layout[] = ["layout1", "layout2"].map((id) => ({
    id,
    elements: [],
    height: 100,
    width: 50,
    margin: 5,
    cornerRoundness: 3,
    bgColor: "000000",
  }));
  await storage.SaveProjectData({ project, projectName: "temporary5", layouts, categories: [], cards: [] });
  const loaded = (await storage.LoadProjectData(project)).layouts;
  check(loaded.length, 2, "Wrong amount of layouts returned from LoadLayouts");
  ensure(
    loaded.some((l) => l.id === "layout1"),
    "layout1 not found in LoadLayouts",
  );
  ensure(
    loaded.some((l) => l.id === "layout2"),
    "layout2 not found in LoadLayouts",
  );
  await storage.DeleteProject(project);
}

const fourFieldCategory = (): Category => ({
  id: "category",
  abstract: false,
  name: "categoryName",
  fields: [
    { fieldName: "TextField", type: "text", description: "text field" },
    { fieldName: "NumberField", type: "number", description: "number field" },
    { fieldName: "ImageField", type: "image", description: "image field" },
    { fieldName: "ColorField", type: "color", description: "color field" },
  ],
  choices: {},
});

export async function DatabaseFieldValuesTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary6");
  const category = fourFieldCategory();
  const first: Card = {
    id: "card",
    categoryId: "category",
    name: "cardName",
    properties: [
      { name: "TextField", type: "text", value: "FieldValue" },
      { name: "NumberField", type: "number", value: 100 },
      { name: "ColorField", type: "color", rgbaHex: "FFFFFF" },
    ],
  };
  const data = { project, projectName: "temporary6", layouts: [], categories: [category], cards: [first] };
  await storage.SaveProjectData(data);
  let loaded = await storage.LoadCard(project, "card");
  ensure(loaded, "Card wasn't saved");
  check(loaded.properties.length, 3, "Card properties amount wasn't saved correctly");
  for (const value of loaded.properties) {
    const matching = first.properties.filter((p) => p.name === value.name);
    check(matching.length, 1, "Failed to filter to single field");
    checkValue(value, matching[0]);
  }
  const second: Card = {
    ...first,
    properties: [
      first.properties[0],
      { name: "OtherTextField", type: "text", value: "other text property" },
      { name: "ColorField", type: "color", rgbaHex: "AAAAAA" },
    ],
  };
  await storage.SaveProjectData({ ...data, cards: [second] });
  loaded = await storage.LoadCard(project, "card");
  ensure(loaded, "Card wasn't saved");
  check(loaded.properties.length, 3, "Card properties amount wasn't saved correctly");
  for (const value of loaded.properties) {
    const matching = second.properties.filter((p) => p.name === value.name);
    check(matching.length, 1, "Failed to filter to single field");
    if (value.type === "number") fail("number property was still saved after being removed from card");
    checkValue(value, matching[0]);
  }
  await storage.DeleteProject(project);
}

export async function DatabaseFieldsTests({ storage }: SuiteContext): Promise<void> {
  const project = await storage.CreateProject("temporary7");
  const category = fourFieldCategory();
  const data = { project, projectName: "temporary7", layouts: [], categories: [category], cards: [] };
  const compare = async (expected: Category, amountMessage: string, suffix: string) => {
    const loaded = await storage.LoadCategory(project, "category");
    ensure(loaded, "Category wasn't saved");
    check(loaded.fields.length, 4, amountMessage);
    for (const field of loaded.fields) {
      const matching = expected.fields.filter((f) => f.fieldName === field.fieldName);
      check(matching.length, 1, "Failed to filter to single field");
      const name = field.fieldName;
      check(field.fieldName, matching[0].fieldName, "Category " + name + " fieldName wasn't saved correctly" + suffix);
      check(field.type, matching[0].type, "Category " + name + " type wasn't saved correctly" + suffix);
      check(
        field.description,
        matching[0].description,
        "Category " + name + " description wasn't saved correctly" + suffix,
      );
    }
  };
  await storage.SaveProjectData(data);
  await compare(category, "Category fields amount wasn't saved correctly", "");
  const changed: Category = {
    ...category,
    fields: [
      { fieldName: "TextField", type: "text", description: "text field" },
      { fieldName: "otherTextField", type: "text" },
      { fieldName: "NumberField", type: "number", description: "new number field description" },
      { fieldName: "ImageField", type: "image" },
    ],
  };
  await storage.SaveProjectData({ ...data, categories: [changed] });
  await compare(
    changed,
    "Category fields amount wasn't saved correctly after fields were changed",
    " after fields were changed",
  );
  await storage.DeleteProject(project);
}
