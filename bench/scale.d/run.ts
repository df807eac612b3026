// The card pages on big projects, in the real window (the test build under
// WebKitWebDriver): prints `name value unit` lines; never fails on time.
// Memory is the peak resident size of the web process the application
// started (VmHWM, reset before each measured step through clear_refs).
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Origin } from "selenium-webdriver";
import { makeHome, sleep, startApp, waitFor, type AppSession } from "../../tests/e2e/support/app";
import { removeHome } from "../../tests/e2e/support/processes";
import { generateProjects, LARGE_IMAGES, type Wanted } from "../../tests/e2e/support/projects";
import type { LayoutElement, ProjectData } from "../../ui/storage/types";

const line = (name: string, value: number, unit: string) =>
  console.log(`${name} ${Number.isInteger(value) ? value : value.toFixed(1)} ${unit}`);

// Every process below `pid`, found through the parent links of /proc.
function descendants(pid: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const found: number[] = [];
  const walk = (p: number) => {
    for (const child of children.get(p) ?? []) {
      found.push(child);
      walk(child);
    }
  };
  walk(pid);
  return found;
}

function webProcess(app: AppSession): number {
  const pid = descendants(app.pid).find((p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });
  if (pid === undefined) throw new Error(`no web process under ${app.pid}`);
  return pid;
}

const statusMb = (pid: number, field: string) => {
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) / 1024 : NaN;
};
const resetPeak = (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, "5");

async function click(app: AppSession, text: string, selector = "button, a"): Promise<void> {
  const ok = await app.run<boolean>(
    `const [wanted, selector] = args;
     for (let i = 0; i < 600; i++) {
       const found = [...document.querySelectorAll(selector)].find((b) => b.textContent.trim() === wanted && !b.disabled);
       if (found) { found.click(); done(true); return; }
       await new Promise((r) => setTimeout(r, 50));
     }
     done(false);`,
    text,
    selector,
  );
  if (!ok) throw new Error(`nothing to click named ${text}`);
}

async function openProject(app: AppSession, name: string): Promise<void> {
  await app.run(`location.hash = "#/OpenProject"; done()`);
  await click(app, name);
  await waitFor(
    async () => ((await app.run<string>("done(location.hash)")) === "#/CategoryViewer" ? true : undefined),
    60_000,
  );
  // Loaded once the sidebar names it.
  await waitFor(
    async () =>
      (await app.run<string>(`done(document.querySelector('[data-sidebar="header"] button')?.textContent ?? "")`)) ===
      name
        ? true
        : undefined,
    120_000,
  );
}

// Opens a page by its route and times, from the switch, the first shown card
// image in the visible part of the grid and the moment every tile there
// shows its image.
async function timeGrid(
  app: AppSession,
  route: string,
  tiles: string,
): Promise<{ first: number; visible: number; count: number }> {
  const result = await app.run<{ first: number; visible: number; count: number } | { __thrown: string }>(
    `const [route, tiles] = args;
     const start = performance.now();
     location.hash = route;
     let first = -1;
     const shown = (img) => img && img.complete && img.naturalWidth > 0;
     for (;;) {
       await new Promise((r) => requestAnimationFrame(r));
       const now = performance.now() - start;
       const viewport = document.querySelector(tiles)?.closest('[data-slot="scroll-area-viewport"]');
       if (!viewport) { if (now > 120000) { done({ first, visible: -1, count: 0 }); return; } continue; }
       const box = viewport.getBoundingClientRect();
       const inView = [...viewport.querySelectorAll(tiles)].filter((t) => {
         const r = t.getBoundingClientRect();
         return r.bottom > box.top && r.top < box.bottom && r.height > 0;
       });
       const faces = inView.map((t) => t.querySelector('[data-slot="card-display-image"]'));
       if (first < 0 && faces.some(shown)) first = now;
       if (inView.length > 0 && faces.every(shown)) { done({ first, visible: now, count: inView.length }); return; }
       if (now > 120000) { done({ first, visible: -1, count: inView.length }); return; }
     }`,
    route,
    tiles,
  );
  if ("__thrown" in result) throw new Error(result.__thrown);
  return result;
}

async function measureViewer(app: AppSession, label: string): Promise<void> {
  const web = webProcess(app);
  line(`scale.viewer.base.mb.${label}`, statusMb(web, "VmRSS"), "MiB");
  resetPeak(web);
  const viewer = await timeGrid(app, "#/CardViewer", '[data-slot="card-tile"]');
  // Scrolling through the grid keeps the tiles bounded: a few screens down and back.
  await app.run(
    `const viewport = document.querySelector('[data-slot="card-tile"]').closest('[data-slot="scroll-area-viewport"]');
     for (let i = 0; i < 20; i++) { viewport.scrollTop += viewport.clientHeight; await new Promise((r) => setTimeout(r, 100)); }
     viewport.scrollTop = 0; await new Promise((r) => setTimeout(r, 500)); done();`,
  );
  line(`scale.viewer.first.ms.${label}`, viewer.first, "ms");
  line(`scale.viewer.visible.ms.${label}`, viewer.visible, "ms");
  line(`scale.viewer.tiles.${label}`, viewer.count, "tiles");
  line(
    `scale.viewer.mounted.${label}`,
    await app.run<number>(`done(document.querySelectorAll('[data-slot="card-tile"]').length)`),
    "tiles",
  );
  const print = await timeGrid(app, "#/printpage", '[data-testid="print-card-tile"]');
  line(`scale.print.shown.ms.${label}`, print.first, "ms");
  line(`scale.print.visible.ms.${label}`, print.visible, "ms");
  line(`scale.viewer.peak.mb.${label}`, statusMb(web, "VmHWM"), "MiB");
}

// 1,000 copies (ten of each of 100 cards) on the print page, timed from
// setting the quantities to the first sheet shown in the preview.
async function measurePreview(app: AppSession, label: string): Promise<void> {
  const web = webProcess(app);
  await app.run(`location.hash = "#/printpage"; done()`);
  await click(app, "Add All");
  // What the web process holds already (the card pages' pictures among it).
  line(`scale.preview.base.mb.${label}`, statusMb(web, "VmRSS"), "MiB");
  resetPeak(web);
  const ms = await app.run<number>(
    `const start = performance.now();
     window.__previewStart = start;
     const add = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Add All");
     for (let i = 1; i < 10; i++) add.click();
     await new Promise((r) => setTimeout(r, 0));
     [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Print Preview").click();
     for (;;) {
       await new Promise((r) => requestAnimationFrame(r));
       const img = document.querySelector('img[alt="Sheet 1"]');
       if (img && img.complete && img.naturalWidth > 0) { await img.decode(); done(performance.now() - start); return; }
       if (performance.now() - start > 300000) { done(-1); return; }
     }`,
  );
  // The later sheets follow the first: each is waited for, up to the count
  // the copies make (nine cards a sheet), or until none comes for a minute.
  const { sheets, allMs } = await app.run<{ sheets: number; allMs: number }>(
    `const [expected] = args;
     const start = window.__previewStart;
     const next = document.querySelector('[aria-label="Next sheet"]');
     let n = 1;
     while (next && n < expected) {
       let waited = 0;
       while (next.disabled && waited < 60000) { await new Promise((r) => setTimeout(r, 10)); waited += 10; }
       if (next.disabled) break;
       next.click(); n++; await new Promise((r) => setTimeout(r, 0));
     }
     const allMs = performance.now() - start;
     document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
     done({ sheets: n, allMs });`,
    Math.ceil(1000 / 9),
  );
  line(`scale.preview.ms.${label}`, ms, "ms");
  line(`scale.preview.all.ms.${label}`, allMs, "ms");
  line(`scale.preview.sheets.${label}`, sheets, "sheets");
  line(`scale.preview.peak.mb.${label}`, statusMb(web, "VmHWM"), "MiB");
}

// One drag of the card's art across the layout editor's preview, by the
// pointer in 40 steps; the page's longest stall is the longest time its
// thread took to answer a message posted to itself meanwhile.
async function measureDrag(app: AppSession): Promise<void> {
  const web = webProcess(app);
  await app.run(`location.hash = "#/layout"; done()`);
  const target = await app.run<{ x: number; y: number } | null>(
    `for (let i = 0; i < 1200; i++) {
       const img = document.querySelector('img[data-slot="layout-preview"]');
       if (img && img.complete && img.naturalWidth > 0) {
         const r = img.getBoundingClientRect();
         const scale = Math.min(r.width / 750, r.height / 1050);
         const left = r.left + (r.width - 750 * scale) / 2, top = r.top + (r.height - 1050 * scale) / 2;
         done({ x: Math.round(left + 375 * scale), y: Math.round(top + 360 * scale) }); return;
       }
       await new Promise((r) => setTimeout(r, 50));
     }
     done(null);`,
  );
  if (!target) throw new Error("the layout preview never showed");
  await sleep(2000);
  await app.run(
    `const channel = new MessageChannel();
     window.__stall = { longest: 0, previews: 0, running: true };
     let last = performance.now();
     channel.port1.onmessage = () => {
       const now = performance.now();
       window.__stall.longest = Math.max(window.__stall.longest, now - last);
       last = now;
       if (window.__stall.running) setTimeout(() => channel.port2.postMessage(0), 0);
     };
     channel.port2.postMessage(0);
     new MutationObserver(() => window.__stall.previews++).observe(document.querySelector('img[data-slot="layout-preview"]').parentElement, { subtree: true, attributes: true, attributeFilter: ["src"] });
     done();`,
  );
  resetPeak(web);
  const actions = app.driver
    .actions({ async: true })
    .move({ x: target.x, y: target.y, origin: Origin.VIEWPORT })
    .press();
  for (let i = 1; i <= 40; i++)
    actions.move({ x: target.x + i * 3, y: target.y + i * 2, origin: Origin.VIEWPORT, duration: 25 });
  await actions.release().perform();
  await sleep(3000);
  const stall = await app.run<{ longest: number; previews: number }>(
    `window.__stall.running = false; done(window.__stall)`,
  );
  line("scale.drag.stall.ms", stall.longest, "ms");
  line("scale.drag.previews", stall.previews, "previews");
  line("scale.drag.peak.mb", statusMb(web, "VmHWM"), "MiB");
}

// 200 copies (ten of each of 20 cards) at 300 dpi: the sheets, then the PDF
// writer, and the encode floor of the same sheets, all in this window.
async function measurePrint(app: AppSession, outDir: string): Promise<void> {
  await app.run(`location.hash = "#/printpage"; done()`);
  await click(app, "Add All");
  const result = await app.run<{ firstMs: number; sheetsMs: number; floorMs: number; count: number }>(
    `const dpi = document.getElementById("print-dpi");
     const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     const add = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Add All");
     for (let i = 1; i < 10; i++) add.click();
     await new Promise((r) => setTimeout(r, 0));
     const start = performance.now();
     setter.call(dpi, "300"); dpi.dispatchEvent(new Event("input", { bubbles: true }));
     await new Promise((r) => setTimeout(r, 0));
     [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Print Preview").click();
     let img;
     for (;;) {
       await new Promise((r) => requestAnimationFrame(r));
       img = document.querySelector('img[alt="Sheet 1"]');
       if (img && img.complete && img.naturalWidth > 0) break;
     }
     await img.decode();
     const firstMs = performance.now() - start;
     const urls = [img.src];
     const next = document.querySelector('[aria-label="Next sheet"]');
     // The later sheets follow the first: 200 copies make 23 sheets.
     for (let n = 2; n <= 23; n++) {
       for (let wait = 0; next.disabled && wait < 6000; wait++) await new Promise((r) => setTimeout(r, 10));
       if (next.disabled) break;
       next.click();
       let shown;
       for (let wait = 0; wait < 200; wait++) {
         await new Promise((r) => setTimeout(r, 10));
         shown = document.querySelector('img[alt="Sheet ' + n + '"]');
         if (shown) break;
       }
       if (!shown) break;
       urls.push(shown.src);
     }
     const sheetsMs = performance.now() - start;
     // The floor: each sheet's pixels encoded once as PNG, one after another.
     let floorMs = 0;
     for (const url of urls) {
       const image = new Image(); image.src = url; await image.decode();
       const canvas = document.createElement("canvas"); canvas.width = image.naturalWidth; canvas.height = image.naturalHeight;
       canvas.getContext("2d", { alpha: false }).drawImage(image, 0, 0);
       const t = performance.now();
       await new Promise((r) => canvas.toBlob(r, "image/png"));
       floorMs += performance.now() - t;
       canvas.width = 0;
     }
     document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
     done({ firstMs, sheetsMs, floorMs, count: urls.length });`,
  );
  const pdf = join(outDir, "print200.pdf");
  await app.invoke("plugin:e2e|dialog", { answers: [pdf] });
  const start = performance.now();
  // The page's button, not the sidebar's link of the same name.
  await click(app, "Print", "button");
  await waitFor(() => {
    try {
      const size = statSync(pdf).size;
      return size > 0 && execFileSync("pdfinfo", [pdf], { encoding: "utf8" }).includes("Pages:") ? size : undefined;
    } catch {
      return undefined;
    }
  }, 300_000);
  const writerMs = performance.now() - start;
  line("scale.print300.sheets.count", result.count, "sheets");
  line("scale.print300.first.ms", result.firstMs, "ms");
  line("scale.print300.sheets.ms", result.sheetsMs, "ms");
  line("scale.print300.pdf.ms", writerMs, "ms");
  line("scale.print300.floor.ms", result.floorMs, "ms");
  line("scale.print300.ratio", (result.sheetsMs + writerMs) / result.floorMs, "x_floor");
}

// A photo as a camera makes it: smooth light with sensor noise, `width` x
// `height`, encoded by ImageMagick from rows this script writes (its own
// drawing operators run out of their memory allowance at 108 MP).
async function makePhoto(file: string, width: number, height: number): Promise<number> {
  const encoder = spawn("convert", ["ppm:-", "-quality", "88", file], { stdio: ["pipe", "ignore", "inherit"] });
  const ended = once(encoder, "close");
  const write = async (chunk: Buffer) => {
    if (!encoder.stdin.write(chunk)) await once(encoder.stdin, "drain");
  };
  await write(Buffer.from(`P6\n${width} ${height}\n255\n`));
  let state = 7;
  const clamp = (v: number) => (v < 0 ? 0 : v > 255 ? 255 : v);
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(width * 3);
    for (let x = 0, p = 0; x < width; x++, p += 3) {
      state = (state * 1664525 + 1013904223) >>> 0;
      const noise = (state >>> 28) - 8;
      row[p] = clamp(128 + 100 * Math.sin((x * 3) / width + (y * 9) / height) + noise);
      row[p + 1] = clamp(128 + 90 * Math.sin((y * 6) / height - x / width) + noise);
      row[p + 2] = clamp(110 + 80 * Math.cos((x * 4) / width + (y * 4) / height) + noise);
    }
    await write(row);
  }
  encoder.stdin.end();
  const [code] = (await ended) as [number];
  if (code !== 0) throw new Error(`convert ended with ${code}`);
  return statSync(file).size;
}

// One card whose front holds its photo at 450x300 of a 750x1050 card.
function photoProject(): Omit<ProjectData, "project" | "projectName"> {
  const base = { angle: 0, locked: false, inherited: false, overwritten: false };
  const elements: LayoutElement[] = [
    {
      ...base,
      id: "photo",
      type: "image",
      static: false,
      fieldName: "photo",
      pos: { x: 150, y: 200, width: 450, height: 300 },
    },
    {
      ...base,
      id: "title",
      type: "text",
      static: false,
      fieldName: "title",
      pos: { x: 40, y: 600, width: 670, height: 80 },
      font: "sans-serif",
      fontColor: "#000000ff",
      fontSize: "40",
      justification: "center",
      spacing: 1,
    },
  ];
  return {
    categories: [
      {
        id: "cat",
        name: "Photos",
        abstract: false,
        fields: [
          { fieldName: "title", type: "text", description: "title" },
          { fieldName: "photo", type: "image", description: "photo" },
        ],
        choices: {},
        layoutFrontsideId: "front",
      },
    ],
    layouts: [{ id: "front", width: 750, height: 1050, margin: 5, cornerRoundness: 5, bgColor: "#f4efe1ff", elements }],
    cards: [
      {
        id: "1700000000000",
        categoryId: "cat",
        name: "Holiday",
        properties: [
          { name: "title", type: "text", value: "Holiday" },
          { name: "photo", type: "image", id: "", filename: "" },
        ],
      },
    ],
  };
}

// The photo picked through the card form of the stored card, timed from the
// click on its image button (the native dialog answering at once) to its
// tile drawn with it; the page's longest stall meanwhile, the web process's
// growth; then the floor: this web view's own decode of the file straight
// to the drawn size, plus one PNG encode of a card's canvas.
async function measurePhoto(app: AppSession, prefix: string, file: string, width: number, height: number) {
  const bytes = await makePhoto(file, width, height);
  await openProject(app, "photo");
  await app.run(`location.hash = "#/CardViewer"; done()`);
  const tile = `[data-slot="card-tile"] [data-slot="card-display-image"]`;
  // The stored card's form, once its tile shows it.
  const ready = await app.run<boolean>(
    `for (let i = 0; i < 1200; i++) {
       const img = document.querySelector(args[0]);
       // The pencil shows only in a stored card's form, not in the draft's.
       const select = !!document.querySelector('button[aria-label="Edit title text"]');
       if (img && img.complete && img.naturalWidth > 0 && select) { done(true); return; }
       if (img && !select) document.querySelector('[data-slot="card-front"]')?.click();
       await new Promise((r) => setTimeout(r, 100));
     }
     done(false);`,
    tile,
  );
  if (!ready) throw new Error("the card's tile and form never showed");
  await sleep(2000);
  const web = webProcess(app);
  const base = statusMb(web, "VmRSS");
  expectOk(await app.invoke("plugin:e2e|dialog", { answers: [file] }));
  resetPeak(web);
  const pick = await app.run<{ ms: number; stall: number }>(
    `const [tile] = args;
     const channel = new MessageChannel();
     let longest = 0, running = true, last = performance.now();
     channel.port1.onmessage = () => {
       const now = performance.now();
       longest = Math.max(longest, now - last);
       last = now;
       if (running) setTimeout(() => channel.port2.postMessage(0), 0);
     };
     channel.port2.postMessage(0);
     const before = document.querySelector(tile).src;
     const start = performance.now();
     [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Select File").click();
     for (;;) {
       await new Promise((r) => requestAnimationFrame(r));
       const img = document.querySelector(tile);
       if (img && img.src !== before && img.complete && img.naturalWidth > 0) {
         await img.decode();
         const ms = performance.now() - start;
         running = false;
         done({ ms, stall: longest });
         return;
       }
       if (performance.now() - start > 300000) { running = false; done({ ms: -1, stall: longest }); return; }
     }`,
    tile,
  );
  await sleep(1000);
  const peak = statusMb(web, "VmHWM") - base;
  const floor = await app.run<{ decode: number; encode: number }>(
    `const bytes = await window.__ovIpc.invokeBytes("plugin:fs|read_file", { path: args[0] });
     const blob = new Blob([bytes], { type: "image/jpeg" });
     const decodes = [], encodes = [];
     for (let i = 0; i < 3; i++) {
       let t = performance.now();
       const bitmap = await createImageBitmap(blob, { resizeWidth: 450, resizeHeight: 300, resizeQuality: "high" });
       decodes.push(performance.now() - t);
       const canvas = document.createElement("canvas");
       canvas.width = 750; canvas.height = 1050;
       const ctx = canvas.getContext("2d");
       ctx.fillStyle = "#f4efe1"; ctx.fillRect(0, 0, 750, 1050);
       ctx.drawImage(bitmap, 150, 200, 450, 300);
       ctx.fillStyle = "#000"; ctx.font = "40px sans-serif"; ctx.fillText("Holiday", 300, 640);
       bitmap.close();
       t = performance.now();
       await new Promise((r) => canvas.toBlob(r, "image/png"));
       encodes.push(performance.now() - t);
     }
     const median = (v) => v.sort((a, b) => a - b)[1];
     done({ decode: median(decodes), encode: median(encodes) });`,
    file,
  );
  line(`${prefix}.bytes`, bytes, "bytes");
  line(`${prefix}.pick.ms`, pick.ms, "ms");
  line(`${prefix}.stall.ms`, pick.stall, "ms");
  line(`${prefix}.peak.mb`, peak, "MiB");
  line(`${prefix}.base.mb`, base, "MiB");
  line(`${prefix}.floor.ms`, floor.decode + floor.encode, "ms");
  line(`${prefix}.floor.decode.ms`, floor.decode, "ms");
  line(`${prefix}.ratio`, pick.ms / (floor.decode + floor.encode), "x_floor");
}

function expectOk(outcome: { ok: boolean; error?: unknown }): void {
  if (!outcome.ok) throw new Error(`the host refused: ${String(outcome.error)}`);
}

// 36 cards with their backs: the preview, timed from ticking the backs to
// the first sheet shown; then 108 copies (three of each) printed as a PDF,
// timed from the quantities set and "Print" clicked to the file written.
async function measureBacks(app: AppSession, outDir: string): Promise<void> {
  await app.run(`location.hash = "#/printpage"; done()`);
  await click(app, "Add All");
  const previewMs = await app.run<number>(
    `const start = performance.now();
     document.getElementById("print-backside").click();
     await new Promise((r) => setTimeout(r, 0));
     [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Print Preview").click();
     for (;;) {
       await new Promise((r) => requestAnimationFrame(r));
       const img = document.querySelector('img[alt="Sheet 1"]');
       if (img && img.complete && img.naturalWidth > 0) { await img.decode(); done(performance.now() - start); return; }
       if (performance.now() - start > 300000) { done(-1); return; }
     }`,
  );
  await app.run(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); done();`);
  const pdf = join(outDir, "print108.pdf");
  await app.invoke("plugin:e2e|dialog", { answers: [pdf] });
  const start = performance.now();
  await app.run(
    `const add = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Add All");
     add.click(); add.click();
     await new Promise((r) => setTimeout(r, 0));
     done();`,
  );
  await click(app, "Print", "button");
  const pages = await waitFor(() => {
    try {
      const info = statSync(pdf).size > 0 ? execFileSync("pdfinfo", [pdf], { encoding: "utf8" }) : "";
      const match = /^Pages:\s+(\d+)/m.exec(info);
      return match ? Number(match[1]) : undefined;
    } catch {
      return undefined;
    }
  }, 300_000);
  line("scale.backs.preview.ms", previewMs, "ms");
  line("scale.backs.print108.ms", performance.now() - start, "ms");
  line("scale.backs.print108.pages", pages, "pages");
}

const only = process.argv.slice(2);
const wanted = (name: string) => only.length === 0 || only.includes(name);

async function session(projects: Wanted[], body: (app: AppSession, home: string) => Promise<void>) {
  const home = makeHome();
  // Measured as the release paints on this machine, whatever the shell that
  // started the bench asks of WebKit.
  delete home.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING;
  try {
    await generateProjects(home.appData, projects);
    const app = await startApp({ home });
    // Some measured steps run for minutes where the product is slow.
    await app.driver.manage().setTimeouts({ script: 900_000 });
    try {
      await body(app, home.root);
    } finally {
      await app.stop();
    }
  } finally {
    // Only once every process that could write into it (the web process
    // saving its shader cache as it goes) has ended.
    await removeHome(home.root);
  }
}

line(
  "scale.encode.workers",
  await (async () => {
    let inWorkers = 0;
    await session([], async (app) => {
      inWorkers = await app.run<number>(
        `const w = new Worker(URL.createObjectURL(new Blob(["postMessage(typeof OffscreenCanvas === 'function' && !!new OffscreenCanvas(1, 1).getContext('2d'))"], { type: "text/javascript" })));
       done(await new Promise((resolve) => (w.onmessage = (e) => resolve(e.data ? 1 : 0))));`,
      );
    });
    return inWorkers;
  })(),
  "bool",
);

for (const size of [1000, 10000]) {
  if (!wanted(String(size))) continue;
  await session([{ name: `scale ${size}`, cards: size }], async (app) => {
    await openProject(app, `scale ${size}`);
    await measureViewer(app, String(size));
  });
}

if (wanted("100")) {
  await session([{ name: "scale 100", cards: 100 }], async (app) => {
    await openProject(app, "scale 100");
    await measurePreview(app, "100");
  });
}

if (wanted("images")) {
  await session([{ name: "scale images", images: LARGE_IMAGES }], async (app) => {
    await openProject(app, "scale images");
    await measureViewer(app, "images");
    await measurePreview(app, "images");
    await measureDrag(app);
  });
}

// The drag alone, on the same project, when named.
if (only.includes("drag")) {
  await session([{ name: "scale images", images: LARGE_IMAGES }], async (app) => {
    await openProject(app, "scale images");
    await measureDrag(app);
  });
}

if (wanted("print")) {
  await session([{ name: "print 20", cards: 20 }], async (app, root) => {
    await openProject(app, "print 20");
    await measurePrint(app, root);
  });
}

if (wanted("print")) {
  await session([{ name: "backs 36", cards: 36 }], async (app, root) => {
    await openProject(app, "backs 36");
    await measureBacks(app, root);
  });
}

for (const [step, prefix, width, height] of [
  ["photo", "scale.photo", 4000, 3000],
  ["photo108", "scale.photo108", 12000, 9000],
] as const) {
  if (!wanted(step)) continue;
  await session([{ name: "photo", data: photoProject() }], async (app, root) => {
    await measurePhoto(app, prefix, join(root, "tmp", `${step}.jpg`), width, height);
  });
}
