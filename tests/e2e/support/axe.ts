// Runs axe-core inside the application's page and reports what a screen-reader
// or low-vision user would trip over.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { AppSession } from "./app";

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

export interface Violation {
  id: string;
  impact: string;
  help: string;
  nodes: { target: string; html: string; summary: string }[];
}

// Serious and critical violations on the page as it stands.
export async function axeViolations(app: AppSession): Promise<Violation[]> {
  await app.driver.executeScript(`if (!window.axe) { ${axeSource}\n }`);
  const result = await app.run<Violation[] | { __thrown: string }>(`
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    done(r.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({ id: v.id, impact: v.impact, help: v.help,
        nodes: v.nodes.map((n) => ({ target: n.target.join(" "), html: n.html.slice(0, 200), summary: (n.failureSummary || "").slice(0, 300) })) })));`);
  if (!Array.isArray(result)) throw new Error(`axe failed: ${result.__thrown}`);
  return result;
}
