// Adds up the JUnit reports of every test layer into one closing line. Each
// report named on the command line is expected: one that is missing, cannot
// be read or holds no test at all counts as a failed layer, so a layer that
// found no test files or never ran cannot pass quietly.
import { readFileSync } from "node:fs";
import { basename } from "node:path";

let passed = 0;
let failed = 0;
let skipped = 0;
const broken = [];
const failures = [];
const reports = process.argv.slice(2);
const XML_ENTITIES = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
const text = (attribute) => attribute.replace(/&(amp|lt|gt|quot|apos);/g, (_, entity) => XML_ENTITIES[entity]);
const read = (file) => {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return undefined;
  }
};
// A file of the end-to-end layer run again (e2e-again-<file>.xml) counts in
// place of its first run: the first run's cases of that file are left out.
const againReports = reports.filter((file) => basename(file).startsWith("e2e-again-"));
const ranAgain = new Set();
for (const file of againReports) {
  for (const m of (read(file) ?? "").matchAll(/<testsuite\b[^>]*?\bname="([^"]*)"/g)) ranAgain.add(m[1]);
}
for (const file of reports) {
  const xml = read(file);
  if (xml === undefined) {
    broken.push(`${basename(file)}: no report`);
    continue;
  }
  const replaced = basename(file) === "e2e.xml";
  let cases = 0;
  // Each <testcase ...> is either self-closing or holds its outcome.
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const suite = /\bclassname="([^"]*)"/.exec(m[0])?.[1];
    if (replaced && suite !== undefined && ranAgain.has(suite)) continue;
    cases++;
    const inner = m[2] ?? "";
    if (/<(failure|error)\b/.test(inner)) {
      failed++;
      const name = /\bname="([^"]*)"/.exec(m[0])?.[1] ?? "?";
      failures.push(`${basename(file, ".xml")}: ${text(suite ?? "?")} > ${text(name)}`);
    } else if (/<skipped\b/.test(inner) || /status="(notrun|disabled|skipped)"/.test(m[0])) skipped++;
    else passed++;
  }
  if (cases === 0) broken.push(`${basename(file)}: no tests`);
}
// Named again here, next to the sum: a log read from its end shows which failed.
for (const failure of failures) console.log(`failed: ${failure}`);
for (const problem of broken) console.log(`missing layer: ${problem}`);
if (ranAgain.size) console.log(`run again after the page's process crashed: ${[...ranAgain].join(", ")}`);
failed += broken.length;
// The last line stays exactly "N passed, N failed"; what was skipped is said before it.
if (skipped) console.log(`${skipped} skipped`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
