// Runs the services' start-up scripts in a jsdom page with a recording
// window.__ovIpc and prints what they sent, as one JSON object.
//   node init_scripts_check.mjs <scripts.js>
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const require = createRequire(fileURLToPath(new URL("../../ui/package.json", import.meta.url)));
const { JSDOM } = require("jsdom");

const scripts = readFileSync(process.argv[2], "utf8");
const dom = new JSDOM(
  `<!doctype html><body>
     <a id="blank" href="https://example.org/help" target="_blank"><span id="inner">help</span></a>
     <a id="self" href="https://example.org/self">same window</a>
     <a id="mail" href="mailto:someone@example.org" target="_blank">mail</a>
     <a id="local" href="/other.html" target="_blank">local</a>
     <button id="plain">plain</button>
   </body>`,
  { url: "ombrelvistan://localhost/index.html", runScripts: "outside-only" },
);
const { window } = dom;
const sent = [];
window.__ovIpc = {
  invoke(cmd, args) {
    sent.push({ cmd, args });
    return cmd === "plugin:dialog|confirm" ? Promise.resolve(true) : new Promise(() => {});
  },
};
window.eval(scripts);

const click = (id) => {
  const event = new window.MouseEvent("click", { bubbles: true, cancelable: true });
  window.document.getElementById(id).dispatchEvent(event);
  return event.defaultPrevented;
};

const result = {};
result.alertReturned = window.alert("Name taken") === undefined;
window.alert(new window.Error("boom"));
window.alert(42);
result.confirmAnswer = await window.confirm("Sure?");
result.prevented = {
  inner: click("inner"),
  self: click("self"),
  mail: click("mail"),
  local: click("local"),
  plain: click("plain"),
};
result.sent = sent;
process.stdout.write(JSON.stringify(result));
