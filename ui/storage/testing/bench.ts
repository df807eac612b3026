// Save and load figures on generated projects, through the real host
// services: `name value unit` lines. Run by bench/save and bench/load.
import { performance } from "node:perf_hooks";
import { setTransport, type Transport } from "../../native/invoke";
import { startHarness } from "../../native/testing/harness";
import { CreateProject, DeleteProject, LoadProjectData, LoadProject, SaveProjectData } from "../index";
import type { Card, Category, Layout, LayoutElement, ProjectData } from "../types";

const sizes = [100, 1000, 10000];

function project(cards: number): Omit<ProjectData, "project"> {
  const fields = Array.from({ length: 10 }, (_, i) => ({
    fieldName: `field ${i}`,
    type: "text" as const,
    description: `about ${i}`,
  }));
  const categories: Category[] = [
    {
      id: "root-a",
      name: "Root A",
      abstract: false,
      fields,
      choices: {},
      layoutFrontsideId: "layout-0",
      layoutBacksideId: "layout-1",
    },
    {
      id: "root-b",
      name: "Root B",
      abstract: false,
      fields,
      choices: {},
      layoutFrontsideId: "layout-2",
      layoutBacksideId: "layout-3",
    },
    {
      id: "child",
      name: "Child",
      abstract: false,
      fields,
      choices: {},
      parentCategoryId: "root-a",
      layoutFrontsideId: "layout-4",
      layoutBacksideId: "layout-5",
    },
  ];
  const layouts: Layout[] = Array.from({ length: 10 }, (_, l) => ({
    id: `layout-${l}`,
    width: 750,
    height: 1050,
    margin: 5,
    cornerRoundness: 5,
    bgColor: "#ffffffff",
    elements: Array.from({ length: 20 }, (_, e): LayoutElement =>
      e % 2
        ? {
            id: `el-${e}`,
            type: "text",
            static: false,
            fieldName: `field ${e % 10}`,
            angle: 0,
            pos: { x: e, y: e, width: 100, height: 40 },
            locked: false,
            inherited: false,
            overwritten: false,
            font: "Roboto",
            fontColor: "#000000ff",
            fontSize: "24",
            justification: "center",
            spacing: 1,
          }
        : {
            id: `el-${e}`,
            type: "color",
            static: true,
            staticValue: "#ff0000ff",
            angle: 0,
            pos: { x: e, y: e, width: 100, height: 40 },
            locked: false,
            inherited: false,
            overwritten: false,
          },
    ),
  }));
  const list: Card[] = Array.from({ length: cards }, (_, c) => ({
    id: String(1_700_000_000_000 + c),
    categoryId: categories[c % 3].id,
    name: `Card ${c}`,
    properties: fields.map((field, v) => ({
      name: field.fieldName,
      type: "text",
      value: `value ${c}.${v} with some text`,
    })),
  }));
  return { projectName: "bench", categories, layouts, cards: list };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function main(mode: string): Promise<void> {
  const harness = await startHarness();
  const sent: string[] = [];
  const counting: Transport = {
    invoke: (cmd, args) => (sent.push(cmd), harness.transport.invoke(cmd, args)),
    invokeBytes: (cmd, args, body, headers) => (
      sent.push(cmd),
      harness.transport.invokeBytes(cmd, args, body, headers)
    ),
  };
  setTransport(counting);
  try {
    for (const n of sizes) {
      const created = await CreateProject(`bench ${n}`);
      let data: ProjectData = { ...project(n), project: created };
      await SaveProjectData(data);
      const rounds = n >= 10000 ? 9 : 15;
      if (mode === "save") {
        const editCommands: number[] = [];
        const editMs: number[] = [];
        const sameMs: number[] = [];
        for (let r = 0; r < rounds; r++) {
          const at = (r * 7919) % n;
          const cards = [...data.cards];
          const card = cards[at];
          const properties = [...card.properties];
          properties[r % 10] = { name: properties[r % 10].name, type: "text", value: `edited ${r}` };
          cards[at] = { ...card, properties };
          data = { ...data, cards };
          sent.length = 0;
          let start = performance.now();
          await SaveProjectData(data);
          editMs.push(performance.now() - start);
          editCommands.push(sent.length);
          start = performance.now();
          await SaveProjectData(data);
          sameMs.push(performance.now() - start);
        }
        console.log(`save.edit.commands.${n} ${median(editCommands)} commands`);
        console.log(`save.edit.ms.${n} ${median(editMs).toFixed(2)} ms`);
        console.log(`save.same.ms.${n} ${median(sameMs).toFixed(2)} ms`);
        // The first save after opening reads the project once.
        const reopened = await LoadProject(`bench ${n}`);
        sent.length = 0;
        const start = performance.now();
        await SaveProjectData({ ...data, project: reopened });
        console.log(`save.first.ms.${n} ${(performance.now() - start).toFixed(2)} ms`);
        console.log(`save.first.commands.${n} ${sent.length} commands`);
        data = { ...data, project: reopened };
      } else {
        const loadMs: number[] = [];
        let queries = 0;
        for (let r = 0; r < Math.min(rounds, 7); r++) {
          sent.length = 0;
          const start = performance.now();
          await LoadProjectData(data.project!);
          loadMs.push(performance.now() - start);
          queries = sent.filter((cmd) => cmd === "plugin:sql|select").length;
        }
        console.log(`load.queries.${n} ${queries} queries`);
        console.log(`load.ms.${n} ${median(loadMs).toFixed(2)} ms`);
      }
      await DeleteProject(data.project!);
    }
  } finally {
    await harness.stop();
  }
}

main(process.argv[2] ?? "save").catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
