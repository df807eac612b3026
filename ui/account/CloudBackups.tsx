import { ArrowDownToLine, RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { Link, useNavigate } from "react-router";

import { useUserContext } from "../frame/UserContext";
import { Button } from "../kit/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../kit/Card";
import { useOneAtATime } from "../kit/press";
import { ScrollArea } from "../kit/ScrollArea";
import { confirm } from "../native/dialog";
import { ListProjects, LoadProject } from "../storage";
import { importProjectHelper } from "../storage/archive";
import { downloadBackup, listBackups, restoreBackup, type BackupEntry } from "../cloud/backup";
import { useToken } from "../cloud/session";

function confirmReplace(name: string): Promise<boolean> {
  return confirm(
    `Replace the local project ${JSON.stringify(name)} with its cloud backup? The local copy will be deleted.`,
    { title: "ombrelvistan", kind: "warning" },
  );
}

/** The account's cloud backups, each to download or to refresh the local copy from. */
export function CloudBackups() {
  const [token] = useToken();
  const navigate = useNavigate();
  const { appData, loadProjectIntoState } = useUserContext();
  const [localProjects, setLocalProjects] = useState<string[]>([]);
  const [entries, setEntries] = useState<BackupEntry[]>([]);
  // A refresh asks first in a native dialog; one restore or download at a time.
  const oneAtATime = useOneAtATime();

  useEffect(() => {
    if (!token) navigate("/mainpage");
  }, [token, navigate]);

  // Read once, when the page is shown; every successful action leaves it.
  const [listedFor] = useState(token);
  useEffect(() => {
    if (!listedFor) return;
    let shown = true;
    (async () => {
      const names = await ListProjects();
      const listed = await listBackups(listedFor);
      if (!shown) return;
      setLocalProjects(names);
      setEntries(listed);
    })().catch((failure: unknown) => console.error("Listing the cloud backups failed:", failure));
    return () => {
      shown = false;
    };
  }, [listedFor]);

  const download = async (entry: BackupEntry) => {
    try {
      const data = await downloadBackup(entry.id, token);
      await importProjectHelper({ projectName: entry.fileName, data });
      navigate("/OpenProject");
    } catch (failure) {
      console.error("Downloading the backup failed:", failure);
    }
  };

  const refresh = async (entry: BackupEntry) => {
    try {
      if (!(await restoreBackup(entry, token, confirmReplace))) return;
      // The open project was replaced under the state: open the restored copy.
      if (appData.project?.name === entry.fileName) await loadProjectIntoState(await LoadProject(entry.fileName));
      navigate("/OpenProject");
    } catch (failure) {
      console.error("Refreshing the project from its backup failed:", failure);
    }
  };

  return (
    <main className="flex min-h-svh w-full items-center justify-center">
      <Card className="w-[450px]">
        <CardHeader>
          <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-extrabold">
            Cloud Backups
          </CardTitle>
        </CardHeader>
        <CardContent>
          <ScrollArea type="always" className="h-96 [&>[data-slot=scroll-area-viewport]]:overflow-x-hidden!">
            {entries.length === 0 ? (
              <p className="text-center">No Cloud Backups</p>
            ) : (
              <ul className="flex flex-col gap-2">
                {entries.map((entry) => {
                  const local = localProjects.includes(entry.fileName);
                  return (
                    <li key={entry.id} className="flex items-center gap-2">
                      <Button
                        variant="outline"
                        className="size-8 p-0"
                        aria-label={(local ? "Refresh " : "Download ") + entry.fileName}
                        aria-disabled={oneAtATime.busy || undefined}
                        onClick={oneAtATime(() => (local ? refresh(entry) : download(entry)))}
                      >
                        {local ? <RefreshCw /> : <ArrowDownToLine />}
                      </Button>
                      <span>{entry.fileName}</span>
                    </li>
                  );
                })}
              </ul>
            )}
          </ScrollArea>
          <Button variant="outline" asChild className="mt-6">
            <Link to="/mainpage">Back</Link>
          </Button>
        </CardContent>
      </Card>
    </main>
  );
}
