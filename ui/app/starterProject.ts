import { v4 as uuidv4 } from "uuid";

import type { Category, Layout } from "../storage/types";

/** The category and layout every new project starts with. */
export function starterRecords(): { category: Category; layout: Layout } {
  const layout: Layout = {
    id: "main-layout",
    width: 750,
    height: 1050,
    margin: 5,
    cornerRoundness: 5,
    bgColor: "#ffffff",
    elements: [
      {
        id: uuidv4(),
        type: "text",
        angle: 0,
        static: false,
        fieldName: "name",
        inherited: false,
        overwritten: false,
        locked: false,
        pos: { x: 50, y: 20, width: 580, height: 50 },
        font: "Roboto",
        fontColor: "#000000ff",
        fontSize: "60",
        justification: "center",
      },
    ],
  };
  const category: Category = {
    id: "main-category",
    name: "Main Category",
    abstract: false,
    layoutFrontsideId: "main-layout",
    fields: [{ fieldName: "name", type: "text" }],
    choices: {},
  };
  return { category, layout };
}
