// Random edit sequences over a project's records (seeded, bounded), and what
// the project holds after each save of valid data.
import type { Card, Category, Field, FieldType, FieldValue, Layout, LayoutElement, ProjectData } from "../types";

export function prng(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const fieldTypes: FieldType[] = ["text", "image", "color", "number", "choice"];
const words = ["alpha", "beta", "gamma", "delta", "omega", "__proto__", "constructor", "x y", ""];

class Edits {
  private next = 0;
  constructor(private readonly random: () => number) {}

  int(n: number): number {
    return Math.floor(this.random() * n);
  }
  chance(p: number): boolean {
    return this.random() < p;
  }
  pick<T>(list: readonly T[]): T {
    return list[this.int(list.length)];
  }
  id(prefix: string): string {
    return `${prefix}${this.next++}`;
  }
  word(): string {
    return this.pick(words);
  }

  field(): Field {
    const field: Field = { fieldName: this.id("f"), type: this.pick(fieldTypes) };
    if (this.chance(0.5)) field.description = this.word();
    return field;
  }

  value(name: string): FieldValue {
    switch (this.pick(fieldTypes)) {
      case "text":
        return this.chance(0.8) ? { name, type: "text", value: this.word() } : { name, type: "text" };
      case "image":
        return { name, type: "image", id: this.id("img"), filename: this.word() };
      case "color":
        return { name, type: "color", rgbaHex: this.pick(["#000000ff", "FFFFFF", "red"]) };
      case "number":
        return { name, type: "number", value: this.pick([0, 1.5, -3, 100, 1e-7]) };
      default:
        return { name, type: "choice", chosen: this.pick(["-", "one", ""]) };
    }
  }

  element(id = this.id("e")): LayoutElement {
    const base = {
      id,
      pos: { x: this.int(100), y: this.int(100) + 0.25, width: 10 + this.int(50), height: 10 },
      angle: this.pick([0, 7.7, 359.5, 90]),
      locked: this.chance(0.3),
      inherited: this.chance(0.2),
      overwritten: this.chance(0.2),
    };
    const isStatic = this.chance(0.5);
    const binding = (value: string) =>
      isStatic ? { static: true as const, staticValue: value } : { static: false as const, fieldName: this.word() };
    switch (this.int(4)) {
      case 0:
        return {
          ...base,
          type: "text",
          ...binding(this.word()),
          font: "Roboto",
          fontColor: "#000000ff",
          fontSize: "12",
          justification: "center",
          spacing: 1.5,
        };
      case 1:
        return isStatic
          ? { ...base, type: "image", static: true, staticValue: { id: this.id("img"), fileName: this.word() } }
          : { ...base, type: "image", static: false, fieldName: this.word() };
      case 2:
        return { ...base, type: "color", ...binding("#ff0000ff") };
      default:
        return { ...base, type: "border", ...binding("b"), thickness: this.int(5), color: "#00ff00ff" };
    }
  }
}

function shuffle<T>(edits: Edits, list: T[]): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = edits.int(i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

/**
 * `steps` successive states of a project. Lists are sometimes rebuilt and
 * sometimes changed in place, as the views do. With `faults`, some states
 * hold what storage refuses (a repeated name, an angle of 360, a card of a
 * category that is gone, a parent that is not stored yet).
 */
export function* randomEdits(
  seed: number,
  steps: number,
  faults: boolean,
): Generator<{ data: ProjectData; fault: boolean }> {
  const e = new Edits(prng(seed));
  const data: ProjectData = { categories: [], layouts: [], cards: [] };
  for (let step = 0; step < steps; step++) {
    if (faults && e.chance(0.2)) {
      // A fault lasts one save: the next state is the valid one again.
      const faulty = { categories: [...data.categories], layouts: [...data.layouts], cards: [...data.cards] };
      edit(e, faulty, 19 + e.int(3));
      yield { data: faulty, fault: true };
      continue;
    }
    edit(e, data, e.int(19));
    yield {
      data: { categories: [...data.categories], layouts: [...data.layouts], cards: [...data.cards] },
      fault: false,
    };
  }
}

function edit(e: Edits, data: ProjectData, roll: number): void {
  const { categories, layouts, cards } = data;
  switch (roll) {
    case 0:
    case 1: {
      const parent = categories.length && e.chance(0.4) ? e.pick(categories) : undefined;
      const category: Category = {
        id: e.id("c"),
        name: e.word(),
        abstract: e.chance(0.3),
        fields: [e.field(), e.field()],
        choices: {},
      };
      if (parent) category.parentCategoryId = parent.id;
      if (layouts.length && e.chance(0.5)) category.layoutFrontsideId = e.pick(layouts).id;
      if (e.chance(0.3)) category.choices = { [e.word()]: { one: { e1: "v" } } };
      categories.push(category);
      return;
    }
    case 2: {
      if (!categories.length) return;
      const index = e.int(categories.length);
      const [gone] = categories.splice(index, 1);
      // Children move up to the removed category's parent; its cards go with it.
      for (let i = 0; i < categories.length; i++) {
        if (categories[i].parentCategoryId !== gone.id) continue;
        const moved = { ...categories[i] };
        if (gone.parentCategoryId) moved.parentCategoryId = gone.parentCategoryId;
        else delete moved.parentCategoryId;
        categories[i] = moved;
      }
      data.cards = cards.filter((card) => card.categoryId !== gone.id);
      return;
    }
    case 3:
    case 4: {
      if (!categories.length) return;
      const index = e.int(categories.length);
      const category = { ...categories[index], fields: [...categories[index].fields] };
      const what = e.int(6);
      if (what === 0) category.fields.push(e.field());
      else if (what === 1 && category.fields.length) category.fields.splice(e.int(category.fields.length), 1);
      else if (what === 2) category.fields = shuffle(e, category.fields);
      else if (what === 3 && category.fields.length) {
        const at = e.int(category.fields.length);
        category.fields[at] = { ...category.fields[at], fieldName: e.id("f") };
      } else if (what === 4 && category.fields.length) {
        const at = e.int(category.fields.length);
        const changed: Field = { ...category.fields[at], type: e.pick(fieldTypes) };
        if (e.chance(0.5)) delete changed.description;
        else changed.description = e.word();
        category.fields[at] = changed;
      } else {
        category.name = e.word();
        category.description = e.word();
        category.abstract = !category.abstract;
      }
      categories[index] = category;
      return;
    }
    case 5: {
      // Changed in place, as the option dialog does.
      if (!categories.length) return;
      const category = e.pick(categories);
      category.choices = { ...(category.choices ?? {}), [e.id("opt")]: { a: { e1: e.word() } } };
      return;
    }
    case 6:
    case 7:
    case 8: {
      if (!categories.length) return;
      const category = e.pick(categories);
      const card: Card = {
        id: e.id("k"),
        categoryId: category.id,
        name: e.word(),
        properties: category.fields.map((field) => e.value(field.fieldName)),
      };
      if (e.chance(0.5)) card.description = e.word();
      cards.push(card);
      return;
    }
    case 9: {
      if (cards.length) cards.splice(e.int(cards.length), 1);
      return;
    }
    case 10:
    case 11:
    case 12: {
      if (!cards.length) return;
      const index = e.int(cards.length);
      const card = { ...cards[index], properties: [...cards[index].properties] };
      const what = e.int(7);
      if (what === 0) card.properties.push(e.value(e.id("v")));
      else if (what === 1 && card.properties.length) card.properties.splice(e.int(card.properties.length), 1);
      else if (what === 2) card.properties = shuffle(e, card.properties);
      else if (what === 3 && card.properties.length) {
        const at = e.int(card.properties.length);
        card.properties[at] = e.value(card.properties[at].name);
      } else if (what === 4 && categories.length) card.categoryId = e.pick(categories).id;
      else if (what === 5 && card.properties.length) {
        // Cards once saved are frozen: a change makes a new value.
        const at = e.int(card.properties.length);
        const value = card.properties[at];
        if (value.type === "text") card.properties[at] = { ...value, value: e.word() };
      } else {
        card.name = e.word();
        if (e.chance(0.5)) delete card.description;
        else card.description = e.word();
      }
      cards[index] = card;
      return;
    }
    case 13:
    case 14: {
      const layout: Layout = {
        id: e.id("l"),
        width: 750,
        height: 1050,
        margin: 5,
        cornerRoundness: e.int(10),
        bgColor: "#ffffffff",
        elements: Array.from({ length: e.int(5) }, () => e.element()),
      };
      if (e.chance(0.3)) layout.description = e.word();
      layouts.push(layout);
      return;
    }
    case 15: {
      if (layouts.length) layouts.splice(e.int(layouts.length), 1);
      return;
    }
    case 16:
    case 17: {
      if (!layouts.length) return;
      const index = e.int(layouts.length);
      const layout = { ...layouts[index], elements: [...layouts[index].elements] };
      const what = e.int(6);
      if (what === 0) layout.elements.splice(e.int(layout.elements.length + 1), 0, e.element());
      else if (what === 1 && layout.elements.length) layout.elements.splice(e.int(layout.elements.length), 1);
      else if (what === 2) layout.elements = shuffle(e, layout.elements);
      else if (what === 3 && layout.elements.length) {
        const at = e.int(layout.elements.length);
        layout.elements[at] = e.element(layout.elements[at].id);
      } else if (what === 4 && layout.elements.length) {
        layout.elements[e.int(layout.elements.length)].pos.x += 1;
      } else {
        layout.bgColor = e.word();
        layout.width += 1;
      }
      layouts[index] = layout;
      return;
    }
    // Faults: each is refused, or stored the way the reference stores it.
    case 19: {
      if (!categories.length) return;
      const index = e.int(categories.length);
      const category = categories[index];
      if (category.fields.length)
        categories[index] = { ...category, fields: [...category.fields, { ...category.fields[0] }] };
      return;
    }
    case 20: {
      if (!layouts.length) return;
      const index = e.int(layouts.length);
      const layout = layouts[index];
      const what = e.int(3);
      const elements = [...layout.elements];
      if (what === 0) elements.push({ ...e.element(), angle: 360 });
      else if (what === 1 && elements.length) elements.push({ ...elements[0], pos: { ...elements[0].pos, x: 1 } });
      else elements.push({ ...e.element(), type: "choice" } as unknown as LayoutElement);
      layouts[index] = { ...layout, elements };
      return;
    }
    case 21: {
      const card: Card = { id: e.id("k"), categoryId: e.chance(0.5) ? "nowhere" : "", name: e.word(), properties: [] };
      if (cards.length && e.chance(0.5))
        cards.push({ ...cards[0], properties: [...cards[0].properties, ...cards[0].properties.slice(0, 1)] });
      else cards.push(card);
      return;
    }
    default: {
      // A child listed before its parent, which is not stored yet.
      const parent: Category = { id: e.id("c"), name: e.word(), abstract: false, fields: [], choices: {} };
      const child: Category = {
        id: e.id("c"),
        name: e.word(),
        abstract: false,
        fields: [],
        parentCategoryId: parent.id,
        choices: {},
      };
      categories.push(child, parent);
      return;
    }
  }
}

/** Kept records in stored order with the new content, then new ones in data order. */
function reconcile<T>(
  previous: readonly T[],
  next: readonly T[],
  id: (t: T) => string,
  merge: (old: T | undefined, now: T) => T,
): T[] {
  const byId = new Map(next.map((item) => [id(item), item]));
  const known = new Set(previous.map(id));
  const out: T[] = [];
  for (const old of previous) {
    const now = byId.get(id(old));
    if (now) out.push(merge(old, now));
  }
  for (const now of next) if (!known.has(id(now))) out.push(merge(undefined, now));
  return out;
}

const clean = <T extends object>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

/** What the project loads with after saving valid data over `previous`. */
export function expectedAfterSave(
  previous: Omit<ProjectData, "project">,
  data: ProjectData,
): Omit<ProjectData, "project" | "projectName"> {
  const categories = reconcile(
    previous.categories,
    data.categories,
    (c) => c.id,
    (old, now) => {
      const category = clean(now);
      category.fields = reconcile(
        old?.fields ?? [],
        now.fields,
        (f) => f.fieldName,
        (_o, f) => clean(f),
      );
      if (!category.choices) category.choices = {};
      return category;
    },
  );
  const layouts = reconcile(
    previous.layouts,
    data.layouts,
    (l) => l.id,
    (_old, now) => clean(now),
  );
  const cards = reconcile(
    previous.cards,
    data.cards,
    (c) => c.id,
    (old, now) => {
      const card = clean(now);
      card.properties = reconcile(
        old?.properties ?? [],
        now.properties,
        (v) => v.name,
        (_o, v) => {
          const value = clean(v);
          if (value.type === "choice" && !value.chosen) value.chosen = "";
          return value;
        },
      );
      return card;
    },
  );
  return { categories, layouts, cards };
}
