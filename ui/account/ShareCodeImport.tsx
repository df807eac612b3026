import { useEffect, useId, useRef, useState } from "react";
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
  // Each refused attempt is a new alert, and takes the focus back to the code,
  // which its message then describes.
  const [attempt, setAttempt] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const messageId = useId();
  useEffect(() => {
    if (attempt > 0) input.current?.focus();
  }, [attempt]);

  const importCode = async () => {
    const refuse = (text: string) => {
      setError(text);
      setAttempt((count) => count + 1);
    };
    setError("");
    setBusy(true);
    try {
      if (!SHARE_CODE_PATTERN.test(code)) {
        refuse("Invalid Share Code");
        return;
      }
      await importSharedProject(code);
      navigate("/OpenProject");
    } catch (failure) {
      refuse(failureText(failure));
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
            ref={input}
            aria-label="Share code"
            aria-invalid={error ? true : undefined}
            aria-describedby={error ? messageId : undefined}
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
          {error && (
            <p key={attempt} id={messageId} className="text-center" role="alert">
              {error}
            </p>
          )}
        </CardFooter>
      </Card>
    </main>
  );
}
