import { useEffect, useRef, useState } from "react";
import {
  buildSheets,
  releaseSheets,
  SheetRebuilds,
  type GenerateCard,
  type MakeSheet,
  readPrintSettings,
  type PrintSettingTexts,
  type RebuildOutcome,
  type SheetJob,
} from "../print";

/** What the sheets are made of: the settings as typed. */
export type SheetInputs = Omit<SheetJob, "settings"> & { settings: PrintSettingTexts };

export interface PrintSheets {
  pages: readonly string[];
  selectedPageIndex: number;
  setSelectedPageIndex: (change: (index: number) => number) => void;
  /** Why the newest rebuild made no sheets, shown beside the settings. */
  rebuildError: string | undefined;
  /** The outcome of the newest rebuild, once it has ended. */
  settled: () => Promise<RebuildOutcome>;
}

/**
 * The sheets of the print page: every change of the job makes them anew, a
 * rebuild that a newer one overtakes is dropped, and sheets shown no more
 * (replaced, or the page left) are let go.
 */
export function usePrintSheets(
  { data, quantities, settings, backs, bleed, files }: SheetInputs,
  generateCard: GenerateCard,
  makeSheet: MakeSheet,
): PrintSheets {
  const [pages, setPages] = useState<readonly string[]>([]);
  const [selectedPageIndex, setSelectedPageIndex] = useState(0);
  const [rebuildError, setRebuildError] = useState<string | undefined>(undefined);

  const rebuilds = useRef<SheetRebuilds>(undefined);
  rebuilds.current ??= new SheetRebuilds(
    (outcome: RebuildOutcome) => {
      setPages(outcome.pages);
      setSelectedPageIndex(0);
      setRebuildError(outcome.error);
    },
    (dropped) => releaseSheets(dropped.pages),
  );
  useEffect(() => {
    const current = rebuilds.current!;
    return () => current.stop();
  }, []);
  useEffect(() => () => releaseSheets(pages), [pages]);

  useEffect(() => {
    const print = readPrintSettings(settings);
    const job = { data, quantities, settings: print, backs, bleed, files };
    rebuilds.current!.start(async (signal) => {
      // The sheets of a rebuild that fails or is superseded halfway are let go.
      const made: string[] = [];
      const keep: MakeSheet = async (...args) => {
        const sheet = await makeSheet(...args);
        made.push(sheet);
        return sheet;
      };
      try {
        return {
          pages: await buildSheets(job, generateCard, keep, signal),
          pageSize: print.sheet.pageSize,
        };
      } catch (error) {
        releaseSheets(made);
        throw error;
      }
    });
  }, [data, quantities, settings, backs, bleed, files, generateCard, makeSheet]);

  return {
    pages,
    selectedPageIndex,
    setSelectedPageIndex,
    rebuildError,
    settled: () => rebuilds.current!.settled(),
  };
}
