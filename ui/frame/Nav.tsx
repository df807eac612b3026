import { useRef, useState, type ReactNode } from "react";
import { Link } from "react-router";
import {
  Archive,
  CircleHelp,
  Dices,
  GalleryVerticalEnd,
  House,
  IdCard,
  LayoutDashboard,
  Printer,
  Settings,
  type LucideIcon,
} from "lucide-react";

import { Button } from "../kit/Button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../kit/Dialog";
import { Input } from "../kit/Input";
import { Label } from "../kit/Label";
import { ABOVE_OVERLAYS } from "../kit/outsidePress";
import { Separator } from "../kit/Separator";
import {
  Sidebar,
  SidebarContent,
  SidebarGroup,
  SidebarGroupContent,
  SidebarGroupLabel,
  SidebarHeader,
  SidebarInset,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarProvider,
  SidebarTrigger,
} from "../kit/Sidebar";
import { ListProjects, projectNameProblem } from "../storage";
import { pageAlert } from "./alert";
import { renameProject } from "./renameProject";
import { SaveNotice } from "./SaveNotice";
import { useUserContext } from "./UserContext";

export const items: { title: string; url: string; icon: LucideIcon }[] = [
  { title: "Create Card", url: "/CardViewer", icon: IdCard },
  { title: "Categories", url: "/CategoryViewer", icon: GalleryVerticalEnd },
  { title: "Layout Editor", url: "/layout", icon: LayoutDashboard },
  { title: "Print", url: "/printpage", icon: Printer },
  { title: "Settings", url: "/settings", icon: Settings },
  { title: "Help", url: "/help", icon: CircleHelp },
  { title: "Card Table", url: "/cardtable", icon: Dices },
  { title: "Main Menu", url: "/", icon: House },
];

export function AppSidebar(props: React.ComponentProps<typeof Sidebar>) {
  const { appData, loadProjectIntoState } = useUserContext();
  const [dialogOpen, setDialogOpen] = useState(false);
  const [projectName, setProjectName] = useState<string | undefined>(undefined);
  const [renaming, setRenaming] = useState(false);
  const running = useRef(false);

  const handleSave = async () => {
    // One rename at a time: a second Save while it runs is ignored.
    if (running.current) return;
    const close = () => setDialogOpen(false);
    const project = appData.project;
    if (!project) return close();
    if (projectName === appData.projectName) return close();
    if (projectName === undefined || projectName === "") return close();
    if (projectName.trim() === "") {
      pageAlert("Project name cannot be empty.");
      return close();
    }
    running.current = true;
    setRenaming(true);
    try {
      if ((await ListProjects()).includes(projectName)) {
        pageAlert("Project name is taken");
        return close();
      }
      const problem = projectNameProblem(projectName);
      if (problem) {
        pageAlert(`Project name ${problem}.`);
        return close();
      }
      await renameProject(project, projectName, loadProjectIntoState);
      close();
    } catch (error) {
      console.error("Renaming the project failed:", error);
    } finally {
      running.current = false;
      setRenaming(false);
    }
  };

  return (
    <Sidebar collapsible="icon" variant="inset" {...props}>
      <SidebarHeader>
        <SidebarMenu>
          <SidebarMenuItem>
            <SidebarMenuButton size="lg" onClick={() => setDialogOpen(true)}>
              <div className="flex aspect-square size-8 items-center justify-center rounded-lg bg-sidebar-primary text-sidebar-primary-foreground">
                <Archive className="size-4" />
              </div>
              <div className="grid flex-1 text-left text-sm leading-tight">
                <span className="truncate font-semibold">{appData.projectName}</span>
              </div>
            </SidebarMenuButton>
          </SidebarMenuItem>
        </SidebarMenu>
      </SidebarHeader>
      <SidebarContent>
        <SidebarGroup>
          <SidebarGroupLabel>Navigation</SidebarGroupLabel>
          <SidebarGroupContent>
            <SidebarMenu>
              {items.map((item) => (
                <SidebarMenuItem key={item.title}>
                  <SidebarMenuButton asChild>
                    <Link to={item.url}>
                      <item.icon />
                      <span>{item.title}</span>
                    </Link>
                  </SidebarMenuButton>
                </SidebarMenuItem>
              ))}
            </SidebarMenu>
          </SidebarGroupContent>
        </SidebarGroup>
      </SidebarContent>
      <Dialog open={dialogOpen} onOpenChange={setDialogOpen}>
        <DialogContent className="sm:max-w-[425px]">
          <DialogHeader>
            <DialogTitle>Edit Project</DialogTitle>
            <DialogDescription>Make changes to your project here. Click save when you're done.</DialogDescription>
          </DialogHeader>
          <div className="grid grid-cols-4 items-center gap-4">
            <Label htmlFor="name" className="text-right">
              Project Name
            </Label>
            <Input
              id="name"
              className="col-span-3"
              value={projectName ?? appData.projectName ?? ""}
              onChange={(event) => setProjectName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") void handleSave();
              }}
            />
          </div>
          <DialogFooter>
            <Button variant="secondary" onClick={() => setDialogOpen(false)}>
              Cancel
            </Button>
            <Button onClick={() => void handleSave()} disabled={renaming}>
              Save changes
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </Sidebar>
  );
}

/**
 * The frame of every view inside a project: the sidebar and a titled page
 * area. The frame is exactly as tall as the window, so the sidebar and the
 * header stay put and a page's long content scrolls inside its own areas.
 */
export function Nav({ title, children }: { title: string; children?: ReactNode }) {
  const { saves } = useUserContext();
  return (
    <SidebarProvider className="h-svh overflow-hidden">
      <AppSidebar />
      <SidebarInset className="min-h-0 overflow-hidden">
        <header className="flex h-16 shrink-0 items-center gap-2 border-b px-4">
          <SidebarTrigger className="-ml-1" />
          <Separator orientation="vertical" className="mr-2 h-4" />
          <h1 className="text-lg font-semibold">{title}</h1>
        </header>
        {/*
          Above every overlay, heard and pressed while one is open: a sheet over
          the whole window (the text editor's) must not hide a failed save.
        */}
        <div
          data-radix-aria-hidden-exclude=""
          {...{ [ABOVE_OVERLAYS]: "" }}
          className="pointer-events-auto relative z-[60]"
        >
          <SaveNotice saves={saves} />
        </div>
        {children}
      </SidebarInset>
    </SidebarProvider>
  );
}
