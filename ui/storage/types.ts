// The records of one project as the page holds them. Pure: no React, no bridge.
//
// A member that a record leaves out is stored as NULL and comes back left out,
// so loaded records never carry `undefined` or `null` members.

/** An open (or closed) project. `db` is the connection string while open. */
export interface Project {
  name: string;
  db?: string;
}

export const fieldTypes = ["text", "image", "color", "number", "choice"] as const;
export type FieldType = (typeof fieldTypes)[number];

export interface Field {
  type: FieldType;
  fieldName: string;
  description?: string;
}

/** Per choice field, per option name, per element id: the value that element shows. */
export type Choices = { [fieldName: string]: { [option: string]: { [elementId: string]: string } } };

export interface Category {
  id: string;
  name: string;
  description?: string;
  abstract: boolean;
  parentCategoryId?: string;
  layoutFrontsideId?: string;
  layoutBacksideId?: string;
  fields: Field[];
  choices?: Choices;
}

interface FieldValueBase {
  name: string;
}
export interface TextFieldValue extends FieldValueBase {
  type: "text";
  value?: string;
}
export interface ImageFieldValue extends FieldValueBase {
  type: "image";
  id?: string;
  filename?: string;
}
export interface ColorFieldValue extends FieldValueBase {
  type: "color";
  rgbaHex?: string;
}
export interface NumberFieldValue extends FieldValueBase {
  type: "number";
  value?: number;
}
export interface ChoiceFieldValue extends FieldValueBase {
  type: "choice";
  /** An option name; "-" for none. */
  chosen: string;
}
export type FieldValue = TextFieldValue | ImageFieldValue | ColorFieldValue | NumberFieldValue | ChoiceFieldValue;

export interface Card {
  id: string;
  categoryId: string;
  name: string;
  description?: string;
  properties: FieldValue[];
}

export const elementTypes = ["text", "image", "color", "border"] as const;
export type ElementType = (typeof elementTypes)[number];

export interface Position {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ImageRef {
  id: string;
  fileName: string;
}

interface ElementBase {
  id: string;
  pos: Position;
  /** Degrees clockwise about the box centre, 0 <= angle < 360. */
  angle: number;
  locked: boolean;
  inherited: boolean;
  overwritten: boolean;
}

/** Fixed content: a static element never names a field. */
export interface StaticBinding<V> {
  static: true;
  staticValue?: V;
  fieldName?: never;
}
/** Shows a card field: a field-based element never holds a static value. */
export interface FieldBinding {
  static: false;
  fieldName?: string;
  staticValue?: never;
}
type Binding<V> = StaticBinding<V> | FieldBinding;

export interface TextStyle {
  font?: string;
  fontColor?: string;
  /** Pixels, kept as text. */
  fontSize?: string;
  justification?: string;
  spacing?: number;
}
export interface BorderStyle {
  thickness?: number;
  color?: string;
}

export type TextElement = ElementBase & { type: "text" } & TextStyle & Binding<string>;
export type ImageElement = ElementBase & { type: "image" } & Binding<ImageRef>;
export type ColorElement = ElementBase & { type: "color" } & Binding<string>;
export type BorderElement = ElementBase & { type: "border" } & BorderStyle & Binding<string>;
export type LayoutElement = TextElement | ImageElement | ColorElement | BorderElement;
export type { LayoutElement as Element };

export interface Layout {
  id: string;
  width: number;
  height: number;
  /** The bleed added on every side when rendered with bleed. */
  margin: number;
  cornerRoundness: number;
  bgColor: string;
  description?: string;
  /** The first element is drawn last, on top. */
  elements: LayoutElement[];
}

export interface ProjectData {
  project?: Project;
  projectName?: string;
  categories: Category[];
  layouts: Layout[];
  cards: Card[];
}

export interface FileEntry {
  fileId: string;
  fileName: string;
}

export interface Setting {
  name: string;
  value: string;
}

/** An empty project state, before any project is opened. */
export function emptyProjectData(): ProjectData {
  return { categories: [], layouts: [], cards: [] };
}
