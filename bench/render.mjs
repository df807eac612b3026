// Serves the page sources with Vite, opens them in headless Chromium and runs
// renderPage.ts there; the page answers with the figures.
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const ui = resolve(root, "ui");
const require = createRequire(resolve(ui, "package.json"));
const load = async (name) => import(pathToFileURL(require.resolve(name)).href);
const { createServer } = await load("vite");
const playwright = await load("playwright-core");
const chromium = playwright.chromium ?? playwright.default.chromium;

const server = await createServer({
  root: ui,
  configFile: false,
  logLevel: "error",
  server: { port: 0, host: "127.0.0.1", fs: { allow: [root] }, hmr: false },
  optimizeDeps: { noDiscovery: true, include: [] },
  plugins: [
    {
      name: "bench-page",
      configureServer(s) {
        s.middlewares.use("/__bench", (_req, res) => {
          res.setHeader("content-type", "text/html");
          res.end("<!doctype html><meta charset=utf-8><title>bench</title><body></body>");
        });
      },
    },
  ],
});
await server.listen();
const { port } = server.httpServer.address();
const base = `http://127.0.0.1:${port}`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
try {
  const page = await browser.newPage();
  page.on("pageerror", (err) => console.error("page error:", err));
  await page.goto(`${base}/__bench`);
  const runs = Number(process.env.BENCH_RUNS ?? 21);
  const lines = await page.evaluate(
    async ({ url, runs }) => (await import(/* @vite-ignore */ url)).run(runs),
    { url: `/@fs${resolve(root, "bench/renderPage.ts")}`, runs },
  );
  for (const line of lines) console.log(line);
} finally {
  await browser.close();
  await server.close();
}
