import { useState } from "react";

import { SettingsHeading } from "../frame/SettingsHeading";
import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../kit/Dialog";
import { LoggedOut, useWhoami } from "./Account";
import { CloudSyncSettings } from "./CloudSyncSettings";
import { failureText } from "../cloud/service";
import { createShareCode } from "../cloud/share";
import { useToken } from "../cloud/session";

/** The signed-in block: who is signed in, share codes and backup settings. */
export function LoggedIn() {
  const [token] = useToken();
  const { username, error } = useWhoami(token);
  const { appData } = useUserContext();
  const [dialogError, setDialogError] = useState("");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [shareCode, setShareCode] = useState("");
  const [copied, setCopied] = useState(false);

  const createCode = async () => {
    setDialogOpen(true);
    setDialogError("");
    setShareCode("");
    setCopied(false);
    const project = appData.project;
    if (!project) {
      setDialogError("No Project Loaded");
      return;
    }
    setGenerating(true);
    try {
      setShareCode(await createShareCode(project, appData.projectName ?? project.name, token));
    } catch (failure) {
      setDialogError(failureText(failure));
    } finally {
      setGenerating(false);
    }
  };

  const copy = () => {
    navigator.clipboard.writeText(shareCode).then(
      () => setCopied(true),
      (failure: unknown) => console.warn("Could not copy the share code:", failure),
    );
  };

  if (error) return <p>{error}</p>;
  if (!username) return <p>Loading...</p>;
  return (
    <div className="flex flex-col items-start gap-4">
      <p>Logged in as {username}</p>
      <Button variant="outline" onClick={() => void createCode()}>
        Generate Sharing Code
      </Button>
      <CloudSyncSettings />
      <Dialog open={dialogOpen} onOpenChange={setDialogOpen}>
        <DialogContent aria-describedby={undefined}>
          <DialogHeader>
            <DialogTitle>{generating ? "Generating Code" : "Code Generated"}</DialogTitle>
          </DialogHeader>
          {dialogError && <p className="text-destructive">{dialogError}</p>}
          {shareCode && (
            <div className="flex flex-col gap-2">
              <div className="flex items-center gap-4">
                <code className="font-mono text-2xl" data-testid="share-code">
                  {shareCode}
                </code>
                <Button variant="outline" onClick={copy}>
                  Copy
                </Button>
              </div>
              {copied && <p>Copied!</p>}
            </div>
          )}
        </DialogContent>
      </Dialog>
    </div>
  );
}

/** The settings page's syncing and sharing section. */
export function Sharing() {
  const [token] = useToken();
  return (
    <section className="flex w-full flex-col items-start gap-4">
      <SettingsHeading>Syncing and Sharing</SettingsHeading>
      {token ? <LoggedIn /> : <LoggedOut />}
    </section>
  );
}
