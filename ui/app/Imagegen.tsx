import { Button } from "../kit/Button";

/** Not finished: the button does nothing yet. */
export function Imagegen() {
  return (
    <div className="flex min-h-svh w-full items-center justify-center gap-20">
      <Button variant="outline">Generate Image</Button>
      <div className="rounded-lg border-4 p-4">
        <img alt="Image" className="w-64" />
      </div>
    </div>
  );
}
