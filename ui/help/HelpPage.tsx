import { useState } from "react";
import {
  CircleCheck,
  Dices,
  Folder,
  IdCard,
  Image,
  LayoutDashboard,
  Move,
  Palette,
  Printer,
  Settings,
  Share2,
  Sparkles,
  Type,
  type LucideIcon,
} from "lucide-react";

import { Nav } from "../frame/Nav";
import {
  Breadcrumb,
  BreadcrumbItem,
  BreadcrumbLink,
  BreadcrumbList,
  BreadcrumbPage,
  BreadcrumbSeparator,
} from "../kit/Breadcrumb";
import { Button } from "../kit/Button";
import { ScrollArea } from "../kit/ScrollArea";
import { Separator } from "../kit/Separator";
import { cn } from "../kit/utils";
import {
  helpTopics,
  type HelpBox,
  type HelpContent,
  type HelpIcon,
  type HelpSection,
  type HelpTopic,
} from "./helpTopics";

const icons: Record<HelpIcon, LucideIcon> = {
  sparkles: Sparkles,
  folder: Folder,
  idCard: IdCard,
  layout: LayoutDashboard,
  type: Type,
  dices: Dices,
  share: Share2,
  palette: Palette,
  printer: Printer,
  image: Image,
  move: Move,
  settings: Settings,
};

// The help content keeps its own colours in every theme.
const boxTints = {
  plain: "border-gray-200 bg-white text-gray-800",
  blue: "border-blue-200 bg-blue-50 text-blue-900",
  green: "border-green-200 bg-green-50 text-green-900",
};

function FeatureBox({ box }: { box: HelpBox }) {
  return (
    <div className={cn("rounded-lg border p-4 shadow-sm", boxTints[box.tint ?? "plain"])}>
      <p className="font-bold">{box.title}</p>
      {box.text !== undefined && <p className="mt-1 text-sm">{box.text}</p>}
      {box.items && (
        <ul className="mt-1 list-disc pl-5 text-sm">
          {box.items.map((item) => (
            <li key={item}>{item}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Timeline({ steps }: { steps: NonNullable<HelpContent["timeline"]> }) {
  return (
    <ol data-slot="help-timeline" className="relative flex flex-col gap-4 pl-12">
      <span
        aria-hidden="true"
        className="absolute top-2 bottom-2 left-[1.1rem] w-1 rounded bg-gradient-to-b from-blue-500 via-purple-500 to-green-500"
      />
      {steps.map((step, index) => {
        const Icon = icons[step.icon];
        return (
          <li key={step.title} className="relative">
            <span className="absolute top-3 -left-12 flex size-9 items-center justify-center rounded-full bg-blue-600 font-bold text-white">
              {index + 1}
            </span>
            <div className="rounded-lg border border-blue-100 bg-blue-50 p-4 text-gray-800 shadow-sm">
              <p className="flex items-center gap-2 font-bold">
                <Icon className="size-4 text-blue-600" aria-hidden="true" />
                {step.title}
              </p>
              <ul className="mt-2 flex flex-col gap-1 text-sm">
                {step.items.map((item) => (
                  <li key={item} className="flex items-start gap-2">
                    <CircleCheck className="mt-0.5 size-4 shrink-0 text-green-600" aria-hidden="true" />
                    <span>{item}</span>
                  </li>
                ))}
              </ul>
            </div>
          </li>
        );
      })}
    </ol>
  );
}

export function HelpSectionContent({ content }: { content: HelpContent }) {
  const Tagline = content.tagline ? icons[content.tagline.icon] : undefined;
  const rows: HelpBox[][] = [];
  for (let i = 0; i < (content.boxes?.length ?? 0); i += 2) rows.push(content.boxes!.slice(i, i + 2));
  return (
    // The content's own light colours sit on a light backing, so they stay readable in dark themes.
    <div data-slot="help-content" className="flex flex-col gap-4 rounded-lg bg-white p-4">
      <p className="text-xl font-bold text-blue-700">{content.heading}</p>
      {content.lead !== undefined && <p className="text-gray-700">{content.lead}</p>}
      {content.tagline && Tagline && (
        <p className="flex items-center gap-2 text-sm font-medium text-purple-700">
          <Tagline className="size-4" aria-hidden="true" />
          {content.tagline.text}
        </p>
      )}
      {content.timeline && <Timeline steps={content.timeline} />}
      {rows.map((row) => (
        <div key={row.map((box) => box.title).join("|")} className="grid grid-cols-1 gap-4 md:grid-cols-2">
          {row.map((box) => (
            <FeatureBox key={box.title} box={box} />
          ))}
        </div>
      ))}
      {content.tip && (
        <div className="rounded-r-lg border-l-4 border-amber-500 bg-amber-50 p-4 text-sm text-gray-800">
          <span className="font-bold">{content.tip.label}</span> {content.tip.text}
        </div>
      )}
    </div>
  );
}

/** The help centre: topics on the left, the chosen section on the right. */
export function HelpPage() {
  const [topic, setTopic] = useState<HelpTopic>(helpTopics[0]);
  const [section, setSection] = useState<HelpSection>(helpTopics[0].sections[0]);

  // A topic always opens at its first section, also when it was already chosen.
  const handleTopicSelect = (next: HelpTopic) => {
    setTopic(next);
    setSection(next.sections[0]);
  };
  const handleSectionSelect = (next: HelpSection) => setSection(next);
  const resetToDefault = () => handleTopicSelect(helpTopics[0]);

  return (
    <Nav title="Help Center">
      <div className="flex min-h-0 flex-1 flex-row gap-4 p-4">
        <aside className="flex w-1/4 flex-col gap-2 overflow-y-auto rounded-lg border bg-muted p-4">
          <h2 className="mb-2 text-lg font-semibold">Help Topics</h2>
          {helpTopics.map((each) => (
            <Button
              key={each.id}
              variant={each === topic ? "default" : "ghost"}
              className="w-full justify-start"
              aria-pressed={each === topic}
              onClick={() => handleTopicSelect(each)}
            >
              {each.title}
            </Button>
          ))}
        </aside>
        <section className="flex min-h-0 w-3/4 flex-col gap-4 rounded-lg border bg-muted p-4">
          {/* On the muted panel the muted link text falls short of readable contrast; the page's own background lifts it. */}
          <Breadcrumb className="self-start rounded-md bg-background px-2 py-1">
            <BreadcrumbList>
              <BreadcrumbItem>
                <BreadcrumbLink asChild>
                  <button type="button" onClick={resetToDefault}>
                    Help Center
                  </button>
                </BreadcrumbLink>
              </BreadcrumbItem>
              <BreadcrumbSeparator />
              <BreadcrumbItem>
                <BreadcrumbPage>{topic.title}</BreadcrumbPage>
              </BreadcrumbItem>
              <BreadcrumbSeparator />
              <BreadcrumbItem>
                <BreadcrumbPage>{section.title}</BreadcrumbPage>
              </BreadcrumbItem>
            </BreadcrumbList>
          </Breadcrumb>
          <div data-slot="help-sections" className="flex flex-row flex-wrap gap-2">
            {topic.sections.map((each) => (
              <Button
                key={each.id}
                variant={each === section ? "default" : "outline"}
                aria-pressed={each === section}
                onClick={() => handleSectionSelect(each)}
              >
                {each.title}
              </Button>
            ))}
          </div>
          <Separator />
          <ScrollArea className="min-h-0 flex-1">
            <div className="pr-4">
              <h3 className="mb-4 text-2xl font-semibold">{section.title}</h3>
              <HelpSectionContent content={section.content} />
            </div>
          </ScrollArea>
        </section>
      </div>
    </Nav>
  );
}
