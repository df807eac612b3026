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
  /** The newest rebuild's first sheets once it has any, else its outcome once it has ended. */
  firstShown: () => Promise<RebuildOutcome>;
}

/**
 * The sheets of the print page: every change of the job makes them anew,
 * shown as they are made, a rebuild that a newer one overtakes is dropped,
 * and sheets shown no more (replaced, or the page left) are let go.
 */
export function usePrintSheets(
  { data, quantities, settings, backs, bleed, files }: SheetInputs,
  generateCard: GenerateCard,
  makeSheet: MakeSheet,
): PrintSheets {
  const [pages, setPages] = useState<readonly string[]>([]);
  const [selectedPageIndex, setSelectedPageIndex] = useState(0);
  const [rebuildError, setRebuildError] = useState<string | undefined>(undefined);

  // The sheets last handed to the screen: a dropped rebuild keeps those until they are replaced.
  const given = useRef<readonly string[]>([]);
  const rebuilds = useRef<SheetRebuilds>(undefined);
  rebuilds.current ??= new SheetRebuilds(
    (outcome: RebuildOutcome, fresh: boolean) => {
      given.current = outcome.pages;
      setPages(outcome.pages);
      if (fresh) setSelectedPageIndex(0);
      setRebuildError(outcome.error);
    },
    (dropped) => {
      const onScreen = new Set(given.current);
      releaseSheets(dropped.pages.filter((page) => !onScreen.has(page)));
    },
  );
  useEffect(() => {
    const current = rebuilds.current!;
    return () => current.stop();
  }, []);
  // A rebuild shows its sheets a few more at a time: what was shown and is
  // no longer is let go once the new list is on screen.
  const shown = useRef<readonly string[]>([]);
  useEffect(() => {
    const kept = new Set(pages);
    releaseSheets(shown.current.filter((page) => !kept.has(page)));
    shown.current = pages;
  }, [pages]);
  useEffect(() => () => releaseSheets([...shown.current, ...given.current]), []);

  useEffect(() => {
    const print = readPrintSettings(settings);
    const job = { data, quantities, settings: print, backs, bleed, files };
    rebuilds.current!.start(async (signal, show) => {
      // The sheets of a rebuild that fails or is superseded halfway are let
      // go, but for those on screen: they go when they are replaced.
      const made: string[] = [];
      let onScreen: readonly string[] = [];
      const keep: MakeSheet = async (...args) => {
        const sheet = await makeSheet(...args);
        made.push(sheet);
        return sheet;
      };
      const pageSize = print.sheet.pageSize;
      try {
        return {
          pages: await buildSheets(job, generateCard, keep, signal, (sofar) => {
            if (show({ pages: sofar, pageSize })) onScreen = sofar;
          }),
          pageSize,
        };
      } catch (error) {
        const visible = new Set(onScreen);
        releaseSheets(made.filter((sheet) => !visible.has(sheet)));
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
    firstShown: () => rebuilds.current!.firstShown(),
  };
}
