import { useEffect, useMemo, useRef } from "react";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { useNavigate, Link } from "react-router";
import { z } from "zod";

import { Button } from "../kit/Button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../kit/Card";
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from "../kit/Form";
import { Input } from "../kit/Input";
import { CreateProject, ListProjects, SaveProjectData, projectNameProblem } from "../storage";
import { pageAlert } from "../frame/alert";
import { starterRecords } from "./starterProject";
import { useUserContext } from "../frame/UserContext";

/** The first rule a new project's name breaks, or undefined; `taken` is undefined until the list arrives. */
export function newProjectNameMessage(name: string, taken: readonly string[] | undefined): string | undefined {
  if (name.length < 4) return "Project name must be longer then 3 characters";
  if (taken?.includes(name)) return "Project name is taken";
  const problem = projectNameProblem(name);
  if (problem) return `Project name ${problem}`;
  return undefined;
}

interface NewProjectValues {
  projectName: string;
}

export function NewProject() {
  const { loadProjectIntoState } = useUserContext();
  const navigate = useNavigate();
  // The rule on taken names applies once the list has arrived.
  const taken = useRef<string[] | undefined>(undefined);
  useEffect(() => {
    let shown = true;
    ListProjects()
      .then((names) => {
        if (shown) taken.current = names;
      })
      .catch((error: unknown) => console.error("Could not list the projects:", error));
    return () => {
      shown = false;
    };
  }, []);

  const schema = useMemo(
    () =>
      z.object({
        projectName: z.string().superRefine((name, context) => {
          const message = newProjectNameMessage(name, taken.current);
          if (message) context.addIssue({ code: "custom", message });
        }),
      }),
    [],
  );
  // The kit's form moves the focus to a refused name once it is drawn with its message.
  const form = useForm<NewProjectValues>({
    resolver: zodResolver(schema),
    defaultValues: { projectName: "" },
    shouldFocusError: false,
  });

  const onSubmit = async ({ projectName }: NewProjectValues) => {
    try {
      const project = await CreateProject(projectName);
      const { category, layout } = starterRecords();
      // Saved directly: a new project is not backed up.
      await SaveProjectData({
        project,
        projectName: project.name,
        categories: [category],
        layouts: [layout],
        cards: [],
      });
      loadProjectIntoState(project).catch((error: unknown) => console.error("Could not open the new project:", error));
    } catch (error) {
      pageAlert(String(error));
    }
    navigate("/CategoryViewer");
  };

  return (
    <main className="flex min-h-svh w-full items-center justify-center">
      <Card className="w-[450px]">
        <CardHeader>
          <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-black">
            Create Project
          </CardTitle>
          <CardDescription className="text-center text-lg">Add a unique name to your project to begin.</CardDescription>
        </CardHeader>
        <CardContent>
          <Form {...form}>
            <form onSubmit={form.handleSubmit(onSubmit)} className="space-y-8">
              <FormField
                control={form.control}
                name="projectName"
                render={({ field }) => (
                  <FormItem>
                    <FormLabel>Project Name</FormLabel>
                    <FormControl>
                      <Input placeholder="project_name" autoComplete="off" {...field} />
                    </FormControl>
                    <FormDescription>This can be changed later.</FormDescription>
                    <FormMessage />
                  </FormItem>
                )}
              />
              <div className="flex justify-between">
                <Button variant="outline" asChild>
                  <Link to="/Mainpage">Back</Link>
                </Button>
                <Button type="submit" disabled={form.formState.isSubmitting}>
                  Create
                </Button>
              </div>
            </form>
          </Form>
        </CardContent>
      </Card>
    </main>
  );
}
