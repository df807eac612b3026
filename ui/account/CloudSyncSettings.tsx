import { useCallback, useEffect, useState } from "react";

import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../kit/Dialog";
import { disableCloudBackup, enableCloudBackup, isBackupEnabled } from "../cloud/backup";
import { failureText } from "../cloud/service";
import { useToken } from "../cloud/session";

type Status = "loading" | "enabled" | "disabled";

/** Switches cloud backup of the open project on and off. */
export function CloudSyncSettings() {
  const { appData } = useUserContext();
  const project = appData.project;
  const projectName = appData.projectName ?? project?.name ?? "";
  const [token] = useToken();
  const [open, setOpen] = useState(false);
  const [cloudBackup, setCloudBackup] = useState<Status>("loading");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const load = useCallback(async () => {
    if (!project) return;
    try {
      setCloudBackup((await isBackupEnabled(project)) ? "enabled" : "disabled");
    } catch (failure) {
      console.error("Reading the cloud backup setting failed:", failure);
    }
  }, [project]);

  useEffect(() => {
    void load();
  }, [load]);

  const enable = async () => {
    if (!project) {
      setError("No Project Loaded");
      return;
    }
    setError("");
    setBusy(true);
    try {
      await enableCloudBackup(project, projectName, token);
      await load();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const disable = async () => {
    if (!project) {
      setError("No Project Loaded");
      return;
    }
    await disableCloudBackup(project, token);
    await load();
  };

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <Button variant="outline" onClick={() => setOpen(true)}>
        Set Up or Modify Cloud Backup Settings
      </Button>
      <DialogContent aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle className="text-2xl">Backup Settings</DialogTitle>
        </DialogHeader>
        {error && <p className="text-destructive">{error}</p>}
        {cloudBackup !== "loading" && (
          <div className="flex flex-col items-start gap-4">
            <p>Cloud backup is {cloudBackup}.</p>
            {cloudBackup === "disabled" ? (
              <Button onClick={() => void enable()} disabled={busy}>
                Enable Cloud Backup
              </Button>
            ) : (
              <Button variant="destructive" onClick={() => void disable()}>
                Disable and Delete Cloud Backup
              </Button>
            )}
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
