import { useEffect, useState } from "react";
import { Link, useNavigate } from "react-router";

import { Button } from "../kit/Button";
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from "../kit/Card";
import { ScrollArea } from "../kit/ScrollArea";
import { ListProjects, LoadProject } from "../storage";
import { useUserContext } from "../frame/UserContext";

/** Ascending by character code, so capitals come before lower-case letters. */
export function sortProjectNames(names: readonly string[]): string[] {
  return [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

type Listing = { names: string[] } | { title: string; message: string } | undefined;

export function OpenProject() {
  const { loadProjectIntoState } = useUserContext();
  const navigate = useNavigate();
  const [listing, setListing] = useState<Listing>(undefined);

  useEffect(() => {
    let shown = true;
    ListProjects().then(
      (names) => {
        if (!shown) return;
        setListing(names.length ? { names: sortProjectNames(names) } : { title: "Projects", message: "No Projects" });
      },
      (error: unknown) => {
        const text = error instanceof Error ? error.message : String(error);
        if (shown) setListing({ title: "Error", message: "Failed to load projects: " + text });
      },
    );
    return () => {
      shown = false;
    };
  }, []);

  const openProject = async (name: string) => {
    let project;
    try {
      project = await LoadProject(name);
    } catch (error) {
      console.error("Could not open the project:", error);
      return;
    }
    loadProjectIntoState(project).catch((error: unknown) => console.error("Could not load the project:", error));
    navigate("/CategoryViewer");
  };

  if (listing && "message" in listing) {
    return (
      <main className="flex min-h-svh w-full items-center justify-center">
        <Card className="w-[450px]">
          <CardHeader>
            <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-black">
              {listing.title}
            </CardTitle>
            <CardDescription className="text-center text-lg">{listing.message}</CardDescription>
          </CardHeader>
          <CardFooter className="justify-center">
            <Button variant="outline" asChild>
              <Link to="/mainpage">Back</Link>
            </Button>
          </CardFooter>
        </Card>
      </main>
    );
  }

  return (
    <main className="flex min-h-svh w-full items-center justify-center">
      <Card className="w-[450px]">
        <CardHeader>
          <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-black">
            Projects
          </CardTitle>
        </CardHeader>
        <CardContent>
          <ScrollArea type="always" className="h-96">
            <div className="flex flex-col items-center gap-2">
              {listing?.names.map((name) => (
                <Button key={name} variant="outline" onClick={() => void openProject(name)}>
                  {name}
                </Button>
              ))}
            </div>
          </ScrollArea>
          <Button variant="outline" asChild className="mt-6">
            <Link to="/mainpage">Back</Link>
          </Button>
        </CardContent>
      </Card>
    </main>
  );
}
