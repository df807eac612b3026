// The print page's settings as the user types them, and what they mean as
// numbers. Pure: the view keeps the texts, everything else is decided here.
import { checkCanvasSize, checkSettings, sheetPixels, type SheetSettings } from "./imposition";

export interface PrintSettingTexts {
  pageX: string;
  pageY: string;
  cardX: string;
  cardY: string;
  spacingX: string;
  spacingY: string;
  marginTop: string;
  marginBottom: string;
  marginLeft: string;
  marginRight: string;
  borderWidth: string;
  borderColor: string;
  dpi: string;
}

export type SettingKey = keyof PrintSettingTexts;
export type SettingKind = "decimal" | "whole" | "text";

export const DEFAULT_PRINT_SETTINGS: Readonly<PrintSettingTexts> = {
  pageX: "8.5",
  pageY: "11",
  cardX: "2.5",
  cardY: "3.5",
  spacingX: "0",
  spacingY: "0",
  marginTop: "0.125",
  marginBottom: "0.25",
  marginLeft: "0.25",
  marginRight: "0.125",
  borderWidth: "1",
  borderColor: "#000f",
  dpi: "100",
};

// The text fields in the order the settings column shows them.
export const SETTING_FIELDS: readonly { key: SettingKey; label: string; kind: SettingKind }[] = [
  { key: "pageX", label: "Page Width", kind: "decimal" },
  { key: "pageY", label: "Page Height", kind: "decimal" },
  { key: "cardX", label: "Card Width", kind: "decimal" },
  { key: "cardY", label: "Card Height", kind: "decimal" },
  { key: "spacingX", label: "Horizontal Spacing", kind: "decimal" },
  { key: "spacingY", label: "Vertical Spacing", kind: "decimal" },
  { key: "marginTop", label: "Margin Top", kind: "decimal" },
  { key: "marginBottom", label: "Bottom", kind: "decimal" },
  { key: "marginLeft", label: "Left", kind: "decimal" },
  { key: "marginRight", label: "Right", kind: "decimal" },
  { key: "borderWidth", label: "Border Width (px)", kind: "whole" },
  { key: "borderColor", label: "Border Color", kind: "text" },
  { key: "dpi", label: "DPI", kind: "whole" },
];

// Unlike parseFloat, no "Infinity": only digits, a point and an exponent.
const LEADING_DECIMAL = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;
const LEADING_WHOLE = /^\s*[+-]?\d+/;

export function leadingDecimal(text: string): number | undefined {
  const match = LEADING_DECIMAL.exec(text);
  return match ? Number(match[0]) : undefined;
}

export function leadingWhole(text: string): number | undefined {
  const match = LEADING_WHOLE.exec(text);
  return match ? Number(match[0]) : undefined;
}

function leadingNumber(kind: SettingKind, text: string): number | undefined {
  return kind === "whole" ? leadingWhole(text) : leadingDecimal(text);
}

// Whether an edit is taken: a number field takes any text that begins with
// its kind of number, so it can never be emptied.
export function acceptsEdit(kind: SettingKind, text: string): boolean {
  return kind === "text" || leadingNumber(kind, text) !== undefined;
}

// A number begun but not yet readable: a sign, or a point before its first
// digit. Refusing it would make ".5" or "-1" impossible to type over a
// selection; the field shows it while it is typed, and the setting keeps its
// last number until the text reads as one.
const BEGUN_DECIMAL = /^\s*(?:[+-]\.?|\.)$/;
const BEGUN_WHOLE = /^\s*[+-]$/;

export function beginsNumber(kind: SettingKind, text: string): boolean {
  if (kind === "text") return false;
  return (kind === "whole" ? BEGUN_WHOLE : BEGUN_DECIMAL).test(text);
}

// The text a field holds once it is left: its leading number in shortest form.
export function settledText(kind: SettingKind, text: string): string {
  if (kind === "text") return text;
  const value = leadingNumber(kind, text);
  // Shortest form, without a "-0".
  return value === undefined ? text : String(value === 0 ? 0 : value);
}

export interface PrintSettings {
  sheet: SheetSettings;
  border: readonly [number, string];
}

export function readPrintSettings(texts: PrintSettingTexts, centered = true): PrintSettings {
  const decimal = (text: string) => leadingDecimal(text) ?? Number.NaN;
  return {
    sheet: {
      // Read as a decimal while it is typed; leaving the field makes it whole.
      dpi: decimal(texts.dpi),
      pageSize: [decimal(texts.pageX), decimal(texts.pageY)],
      cardSize: [decimal(texts.cardX), decimal(texts.cardY)],
      spacing: [decimal(texts.spacingX), decimal(texts.spacingY)],
      margin: [
        decimal(texts.marginTop),
        decimal(texts.marginBottom),
        decimal(texts.marginLeft),
        decimal(texts.marginRight),
      ],
      centered,
    },
    border: [leadingWhole(texts.borderWidth) ?? 0, texts.borderColor],
  };
}

// Refuses, with a message for the user, settings from which no sheet can be
// drawn: sizes that are not finite and positive, or a sheet larger than a canvas.
export function checkPrintSettings(settings: SheetSettings): void {
  checkSettings(settings);
  const { width, height } = sheetPixels(settings);
  checkCanvasSize(width, height);
}
