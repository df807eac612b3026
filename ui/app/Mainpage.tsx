import { UserRound } from "lucide-react";
import { Link } from "react-router";

import { useToken } from "../cloud/session";
import { Button } from "../kit/Button";
import { ImportFile } from "./ImportFile";
import { OV_ICON_PATH } from "../frame/iconPath";
import { startButtonClass } from "./startStyles";

function StartLink({ to, children }: { to: string; children: string }) {
  return (
    <Button asChild className={startButtonClass}>
      <Link to={to}>{children}</Link>
    </Button>
  );
}

/** The start page, where every start lands. */
export function Mainpage() {
  const [token] = useToken();
  return (
    <main className="flex min-h-svh w-full flex-col">
      <div className="h-20 shrink-0" />
      <div className="flex flex-1">
        <div className="flex w-1/2 flex-col items-center gap-5 pb-20">
          <img src={OV_ICON_PATH} alt="Image" width={337} height={292} className="h-[292px] w-[337px] min-w-[337px]" />
          <h1 className="text-5xl font-black">Ombrelvistan</h1>
        </div>
        <div className="flex w-1/2 flex-col items-center gap-5 pb-20">
          <div className="mb-6 flex w-[500px] justify-end">
            <Button
              asChild
              className="size-24 rounded-full bg-primary p-0 text-secondary hover:bg-primary/90 [&_svg]:size-12"
            >
              <Link to="/account" aria-label="Account">
                <UserRound />
              </Link>
            </Button>
          </div>
          <StartLink to="/OpenProject">Open Project</StartLink>
          <StartLink to="/Newproject">New Project</StartLink>
          <StartLink to="/ImportProject">Share Code</StartLink>
          <ImportFile />
          {token ? (
            <StartLink to="/CloudBackups">Cloud Backups</StartLink>
          ) : (
            <Button disabled className={startButtonClass}>
              Cloud Backups
            </Button>
          )}
        </div>
      </div>
    </main>
  );
}
