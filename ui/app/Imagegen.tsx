import { Button } from "../kit/Button";

/** Not finished: the button does nothing yet. */
export function Imagegen() {
  return (
    <main className="flex min-h-svh w-full items-center justify-center gap-20">
      <h1 className="sr-only">Image Generator</h1>
      <Button variant="outline">Generate Image</Button>
      <div className="rounded-lg border-4 p-4">
        <img alt="Image" className="w-64" />
      </div>
    </main>
  );
}
