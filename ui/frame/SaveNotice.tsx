import { useSyncExternalStore } from "react";
import { TriangleAlert } from "lucide-react";

import { Button } from "../kit/Button";
import type { SaveKeeper } from "./saveKeeper";

const noFailure = () => undefined;
const noSubscription = () => () => {};

/**
 * Stands in the page frame while the open project's changes are not stored:
 * what failed, the engine's own words under it, and a way to try again now.
 */
export function SaveNotice({ saves }: { saves: SaveKeeper | undefined }) {
  const failure = useSyncExternalStore(saves?.subscribe ?? noSubscription, saves?.getSnapshot ?? noFailure);
  if (!failure || !saves) return null;
  return (
    <div
      role="alert"
      data-slot="save-notice"
      className="flex shrink-0 items-center gap-3 border-b bg-destructive px-4 py-2 text-destructive-foreground"
    >
      <TriangleAlert className="size-5 shrink-0" aria-hidden />
      <div className="min-w-0 flex-1">
        <p className="font-semibold">{failure.message}</p>
        <p className="truncate text-xs opacity-90" title={failure.detail}>
          {failure.detail}
        </p>
      </div>
      <Button variant="outline" size="sm" className="shrink-0 text-foreground" onClick={() => saves.retry()}>
        Try again
      </Button>
    </div>
  );
}
