// What the pages use of printing: the files written (a PDF of sheets, a ZIP
// of images, one card's PNG), the print job over quantities, the settings as
// typed, and the sheets drawn and held for the preview. The rest of this
// folder is how those are made.
export { downloadCard, downloadCardsPdf, downloadImagesZip } from "./output";
export {
  addAll,
  buildSheets,
  changeQuantity,
  copiesOf,
  CardRenderError,
  errorText,
  failureReason,
  isPdfPath,
  leaveOutEmptyImages,
  leftOutMessage,
  quickPrintImages,
  quickPrintNames,
  removeAll,
  renderCopies,
  SheetRebuilds,
  sheetNames,
  withoutQuantities,
  releaseCopyImages,
  type CardQuantity,
  type CopyImages,
  type GenerateCard,
  type MakeSheet,
  type RebuildOutcome,
  type SheetJob,
} from "./printJob";
export {
  acceptsEdit,
  beginsNumber,
  DEFAULT_PRINT_SETTINGS,
  readPrintSettings,
  SETTING_FIELDS,
  settledText,
  type PrintSettingTexts,
  type SettingKey,
  type SettingKind,
} from "./printSettings";
export { getPDFPageAsDataURL } from "./sheet";
export { heldRenders, heldSheet, releaseSheets } from "./sheetImages";
