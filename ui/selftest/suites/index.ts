// The storage suites in run order.
import { ImportingExportingProjectTests } from "./archiveSuite";
import type { Suite } from "./check";
import { DatabaseElementsTests } from "./elementSuite";
import { CategoryInheritanceTests, LayoutInheritanceTests } from "./inheritanceSuites";
import { ImageSavingTests, ProjectListTests, ProjectSettingsTests } from "./projectSuites";
import {
  DatabaseCardsTests,
  DatabaseCategoriesTests,
  DatabaseCreateAndDeleteTests,
  DatabaseExtensiveTests,
  DatabaseFieldValuesTests,
  DatabaseFieldsTests,
  DatabaseLayoutsTests,
} from "./recordSuites";

export type { Suite, SuiteContext } from "./check";

export const storageSuites: [name: string, suite: Suite][] = [
  ["DatabaseCreateAndDeleteTests", DatabaseCreateAndDeleteTests],
  ["DatabaseExtensiveTests", DatabaseExtensiveTests],
  ["DatabaseCardsTests", DatabaseCardsTests],
  ["DatabaseCategoriesTests", DatabaseCategoriesTests],
  ["DatabaseLayoutsTests", DatabaseLayoutsTests],
  ["DatabaseFieldValuesTests", DatabaseFieldValuesTests],
  ["DatabaseFieldsTests", DatabaseFieldsTests],
  ["DatabaseElementsTests", DatabaseElementsTests],
  ["ProjectListTests", ProjectListTests],
  ["ImageSavingTests", ImageSavingTests],
  ["CategoryInheritanceTests", CategoryInheritanceTests],
  ["ImportingExportingProjectTests", ImportingExportingProjectTests],
  ["ProjectSettingsTests", ProjectSettingsTests],
  ["LayoutInheritanceTests", LayoutInheritanceTests],
];
