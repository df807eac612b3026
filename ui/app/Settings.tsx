import { useState } from "react";
import { useNavigate } from "react-router";

import { useLayoutDefaults, type LayoutDefaults } from "../frame/layoutDefaults";
import { Button } from "../kit/Button";
import { ColorField } from "../kit/ColorField";
import { useOneAtATime } from "../kit/press";
import { Card, CardContent } from "../kit/Card";
import { Label } from "../kit/Label";
import { NumberInput } from "../kit/NumberInput";
import { ScrollArea } from "../kit/ScrollArea";
import { Select, SelectContent, SelectGroup, SelectItem, SelectLabel, SelectTrigger, SelectValue } from "../kit/Select";
import { Separator } from "../kit/Separator";
import { confirm, save } from "../native/dialog";
import { writeFile } from "../native/fs";
import { DeleteProject } from "../storage";
import { ExportProject } from "../storage/archive";
import { emptyProjectData, type ProjectData } from "../storage/types";
import { PROJECT_FILE_EXTENSION } from "./ImportFile";
import { Nav } from "../frame/Nav";
import { LAST_PROJECT_KEY } from "../frame/projectState";
import { cancelScheduledBackup } from "../cloud/backup";
import { SettingsHeading } from "../frame/SettingsHeading";
import { Sharing } from "../account/Sharing";
import { readStored, writeStored } from "../prefs/storedValue";
import { useTheme } from "../frame/ThemeProvider";
import { useUserContext } from "../frame/UserContext";

const bigButton = "mt-4 p-6 text-2xl";

/** Writes the open project's archive where the user picks; false when cancelled. */
export async function exportOpenProject(appData: ProjectData): Promise<boolean> {
  const project = appData.project;
  if (!project) return false;
  // Built while the dialog is open; dropped, failure and all, on a cancel.
  const archive = ExportProject(project);
  archive.catch(() => {});
  const path = await save({ defaultPath: `${appData.projectName}.${PROJECT_FILE_EXTENSION}` });
  if (typeof path !== "string") return false;
  await writeFile(path, await archive);
  return true;
}

function Export() {
  const { appData } = useUserContext();
  const oneAtATime = useOneAtATime();
  const onClick = oneAtATime(() =>
    exportOpenProject(appData).catch((error: unknown) => console.error("Exporting the project failed:", error)),
  );
  return (
    <section className="flex flex-col items-start">
      <SettingsHeading>Export</SettingsHeading>
      <Button variant="outline" className={bigButton} aria-disabled={oneAtATime.busy || undefined} onClick={onClick}>
        Export Project
      </Button>
    </section>
  );
}

function DeleteProjectSettings() {
  const { appData, realSetData } = useUserContext();
  const navigate = useNavigate();

  const deleteOpenProject = async () => {
    const project = appData.project;
    if (!project) return;
    const confirmed = await confirm("This action cannot be reverted. Are you sure?", {
      title: "Delete " + appData.projectName,
      kind: "warning",
    });
    if (!confirmed) return;
    // A pending backup would upload the project that is going away.
    cancelScheduledBackup();
    await DeleteProject(project);
    // Nothing may reopen or save into the deleted project.
    if (readStored<string>(LAST_PROJECT_KEY, "") === project.name) writeStored(LAST_PROJECT_KEY, "");
    realSetData((current) => (current.project === project ? emptyProjectData() : current));
    navigate("/mainpage");
  };

  const oneAtATime = useOneAtATime();
  const onClick = oneAtATime(() =>
    deleteOpenProject().catch((error: unknown) => console.error("Deleting the project failed:", error)),
  );
  return (
    <section className="flex flex-col items-start">
      <SettingsHeading>Delete</SettingsHeading>
      <Button
        variant="destructive"
        className={bigButton}
        aria-disabled={oneAtATime.busy || undefined}
        onClick={onClick}
      >
        Delete Project
      </Button>
    </section>
  );
}

/** The integer at the start of a number input's text; 0 when there is none. */
export function leadingInteger(text: string): number {
  const match = /^(-?\d+)/.exec(text);
  return match ? Number(match[1]) || 0 : 0;
}

type NumberSetting = "height" | "width" | "margin" | "cornerRoundness";

const numberSettings: [id: NumberSetting, label: string][] = [
  ["height", "Height (px)"],
  ["width", "Width (px)"],
  ["margin", "Margin (px)"],
  ["cornerRoundness", "Corner Roundness (px)"],
];

export function LayoutSettings() {
  const { layoutDefaults, setLayoutDefaults } = useLayoutDefaults();
  // A working copy, taken again whenever the stored defaults change.
  const [source, setSource] = useState(layoutDefaults);
  const [draft, setDraft] = useState<LayoutDefaults>(() => ({ ...layoutDefaults }));
  if (source !== layoutDefaults) {
    setSource(layoutDefaults);
    setDraft({ ...layoutDefaults });
  }
  const bgColor = typeof draft.bgColor === "string" ? draft.bgColor : "";

  const setNumber = (id: NumberSetting) => (value: number) => {
    setDraft((current) => ({ ...current, [id]: value }));
  };

  return (
    <Card className="w-full">
      <CardContent className="flex flex-col gap-6 p-6">
        <h2 className="text-2xl font-bold">Default Layout Settings</h2>
        <div className="grid grid-cols-1 gap-6 md:grid-cols-2">
          {numberSettings.map(([id, label]) => (
            <div key={id} className="flex flex-col gap-2">
              <Label htmlFor={id}>{label}</Label>
              {/* The text stays as typed ("-", "1e") until the field is left, which shows the integer taken. */}
              <NumberInput id={id} value={draft[id]} read={leadingInteger} onValue={setNumber(id)} />
            </div>
          ))}
          <div className="flex flex-col gap-2 md:col-span-2">
            <Label htmlFor="bgColor">Background Color</Label>
            <ColorField
              id="bgColor"
              label="Background Color"
              pickerClassName="h-10"
              value={bgColor}
              pickerValue={bgColor.slice(0, 7)}
              onPick={(picked) => setDraft((current) => ({ ...current, bgColor: picked + "ff" }))}
              // Any text is a default's colour, unchecked.
              accept={(typed) => typed}
              onText={(typed) => setDraft((current) => ({ ...current, bgColor: typed }))}
            />
          </div>
        </div>
        <Button className="mt-2 self-start" onClick={() => setLayoutDefaults(draft)}>
          Save Default Settings
        </Button>
      </CardContent>
    </Card>
  );
}

const themeGroups: [heading: string, entries: [theme: string, label: string][]][] = [
  [
    "Default",
    [
      ["light", "Light"],
      ["dark", "Dark"],
      ["system", "System"],
    ],
  ],
  [
    "Light Themes",
    [
      ["rose", "Rose"],
      ["blue", "Blue"],
      ["green", "Green"],
      ["sunset", "Sunset"],
      ["forest", "Forest"],
      ["candy", "Candy"],
      ["ocean", "Ocean"],
    ],
  ],
  [
    "Dark Themes",
    [
      ["cyberpunk", "Cyberpunk"],
      ["midnight", "Midnight"],
      ["dracula", "Dracula"],
      ["nordic", "Nordic"],
      ["hacker", "Hacker"],
      ["galaxy", "Galaxy"],
      ["retro", "Retro"],
    ],
  ],
];

function ThemeSwitcher() {
  const { theme, setTheme } = useTheme();
  return (
    <Card className="w-full">
      <CardContent className="flex flex-col gap-6 p-6">
        <h2 className="text-2xl font-bold">Theme Settings</h2>
        <Label htmlFor="theme-select">Select Theme</Label>
        <Select value={theme} onValueChange={setTheme}>
          <SelectTrigger id="theme-select" className="w-full">
            <SelectValue placeholder="Choose a Theme" />
          </SelectTrigger>
          <SelectContent>
            {themeGroups.map(([heading, entries]) => (
              <SelectGroup key={heading}>
                <SelectLabel>{heading}</SelectLabel>
                {entries.map(([name, label]) => (
                  <SelectItem key={name} value={name}>
                    {label}
                  </SelectItem>
                ))}
              </SelectGroup>
            ))}
          </SelectContent>
        </Select>
      </CardContent>
    </Card>
  );
}

/** The settings page: sharing, export, delete, layout defaults and theme. */
export function Settings() {
  return (
    <Nav title="Settings">
      <div className="min-h-0 flex-1 p-4">
        <ScrollArea className="h-full bg-muted/50 p-8">
          <Sharing />
          <Separator className="my-2" />
          <Export />
          <Separator className="my-2" />
          <DeleteProjectSettings />
          <Separator className="my-8" />
          <LayoutSettings />
          <Separator className="my-8" />
          <ThemeSwitcher />
        </ScrollArea>
      </div>
    </Nav>
  );
}
