import { useState } from "react";
import { Link, useNavigate } from "react-router";

import { Button } from "../kit/Button";
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from "../kit/Card";
import { Input } from "../kit/Input";
import { failureText } from "../cloud/service";
import { importSharedProject, SHARE_CODE_PATTERN } from "../cloud/share";

/** Imports a project that someone shared by its code; works signed out. */
export function ShareCodeImport() {
  const navigate = useNavigate();
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const importCode = async () => {
    setError("");
    setBusy(true);
    try {
      if (!SHARE_CODE_PATTERN.test(code)) {
        setError("Invalid Share Code");
        return;
      }
      await importSharedProject(code);
      navigate("/OpenProject");
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className="flex min-h-svh w-full items-center justify-center">
      <Card className="w-[550px]">
        <CardHeader>
          <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-extrabold">
            Import Share Code
          </CardTitle>
          <CardDescription className="text-center">Enter your sharecode</CardDescription>
        </CardHeader>
        <CardContent>
          <Input
            aria-label="Share code"
            value={code}
            onChange={(event) => setCode(event.target.value)}
            disabled={busy}
          />
        </CardContent>
        <CardFooter className="flex-col gap-4">
          <div className="flex w-full justify-between">
            {busy ? (
              <Button variant="outline" disabled>
                Back
              </Button>
            ) : (
              <Button variant="outline" asChild>
                <Link to="/Mainpage">Back</Link>
              </Button>
            )}
            <Button onClick={() => void importCode()} disabled={busy}>
              Import
            </Button>
          </div>
          <p className="text-center" role="alert">
            {error}
          </p>
        </CardFooter>
      </Card>
    </main>
  );
}
