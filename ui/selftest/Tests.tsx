import { useEffect, useState } from "react";
import { LoaderCircle } from "lucide-react";

import { Button } from "../kit/Button";
import { Card, CardContent, CardHeader, CardTitle } from "../kit/Card";
import { cn } from "../kit/utils";
import { humanReadableSeconds } from "./humanReadableSeconds";
import { runUnlessHeld } from "./locks";
import { tests, type SelfTest } from "./tests";

export function LoadingSpinner({ className }: { className?: string }) {
  return (
    <LoaderCircle data-slot="loading-spinner" aria-label="Loading" className={cn("size-6 animate-spin", className)} />
  );
}

// A filled circle with its mark cut out, so the mark shows what lies behind.
function ResultMark({ passed }: { passed: boolean }) {
  const id = passed ? "self-test-passed-mark" : "self-test-failed-mark";
  return (
    <svg
      width={16}
      height={16}
      viewBox="0 0 16 16"
      role="img"
      aria-label={passed ? "Passed" : "Failed"}
      className="shrink-0"
    >
      <mask id={id}>
        <circle cx={8} cy={8} r={8} fill="white" />
        <path
          d={passed ? "M4.5 8.2 7 10.7 11.5 5.5" : "M5.3 5.3 10.7 10.7M10.7 5.3 5.3 10.7"}
          fill="none"
          stroke="black"
          strokeWidth={1.8}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      </mask>
      <circle cx={8} cy={8} r={8} fill={passed ? "rgb(34, 197, 94)" : "rgb(239, 68, 68)"} mask={`url(#${id})`} />
    </svg>
  );
}

type Result = "awaiting" | "failed" | "passed";

/** A failure's own message; one that carries none (a bare text from the bridge) shows an empty line. */
export function failureMessage(error: unknown): string {
  if (typeof error !== "object" || error === null || !("message" in error)) return "";
  return typeof error.message === "string" ? error.message : "";
}

/** One suite's card: it starts the suite once, when first shown. */
export function Case({ test }: { test: SelfTest }) {
  const [result, setResult] = useState<Result>("awaiting");
  const [message, setMessage] = useState("");
  const [shownAt] = useState(() => new Date());
  const [start, setStart] = useState(shownAt);
  const [end, setEnd] = useState(shownAt);

  useEffect(() => {
    // A suite still running from an earlier press holds its name: this card
    // then stays awaiting.
    runUnlessHeld(test.name, async () => {
      setStart(new Date());
      try {
        await test.run();
        setEnd(new Date());
        setResult("passed");
      } catch (error) {
        setMessage(failureMessage(error));
        setEnd(new Date());
        setResult("failed");
      }
    });
  }, [test]);

  return (
    <Card className="w-[320px]" data-testid={`case-${test.name}`}>
      <CardHeader>
        <CardTitle className="flex flex-row items-center gap-2">
          {result !== "awaiting" && <ResultMark passed={result === "passed"} />}
          <span>{test.name}</span>
        </CardTitle>
      </CardHeader>
      <CardContent>
        {result === "awaiting" && (
          <p className="flex items-center gap-2">
            Awaiting Test Results <LoadingSpinner />
          </p>
        )}
        {result === "passed" && <p>Test Passed</p>}
        {result === "failed" && (
          <>
            <p>Test Failed</p>
            <p>{message}</p>
          </>
        )}
        {result !== "awaiting" && <p>Test took {humanReadableSeconds(start, end)}</p>}
      </CardContent>
    </Card>
  );
}

/** The self-test page: every storage suite, run together on a press. */
export function Tests() {
  const [running, setRunning] = useState(false);

  const onRun = () => {
    if (!running) {
      setRunning(true);
      return;
    }
    // Fresh cards: the old ones go first, so each new card starts its suite.
    setRunning(false);
    setTimeout(() => setRunning(true), 0);
  };

  return (
    <main className="flex h-full min-h-screen w-full flex-col items-center justify-center gap-2">
      <h1 className="sr-only">Self Tests</h1>
      <p>Tests</p>
      <Button variant="outline" onClick={onRun}>
        Run Tests
      </Button>
      <div className="flex w-3/4 flex-row flex-wrap items-center justify-center gap-2">
        {running && tests.map((test) => <Case key={test.name} test={test} />)}
      </div>
    </main>
  );
}
