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
for (const file of process.argv.slice(2)) {
  let xml;
  try {
    xml = readFileSync(file, "utf8");
  } catch {
    broken.push(`${basename(file)}: no report`);
    continue;
  }
  let cases = 0;
  // Each <testcase ...> is either self-closing or holds its outcome.
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    cases++;
    const inner = m[2] ?? "";
    if (/<(failure|error)\b/.test(inner)) failed++;
    else if (/<skipped\b/.test(inner) || /status="(notrun|disabled|skipped)"/.test(m[0])) skipped++;
    else passed++;
  }
  if (cases === 0) broken.push(`${basename(file)}: no tests`);
}
for (const problem of broken) console.log(`missing layer: ${problem}`);
failed += broken.length;
// The last line stays exactly "N passed, N failed"; what was skipped is said before it.
if (skipped) console.log(`${skipped} skipped`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
