// Times the bridge through the real window: a small command's round trip and
// 64 MiB written and read back over the raw-byte path, against cp of the same
// bytes. Prints `name value unit` lines.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [buildDir, uiDir] = process.argv.slice(2);
const require = createRequire(join(uiDir, "package.json"));
const { Builder } = require("selenium-webdriver");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const port = await new Promise((resolve) => {
  const server = createServer().listen(0, "127.0.0.1", () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

const home = mkdtempSync(join(tmpdir(), "ov-bench-bridge-"));
const dataHome = join(home, "data");
const appData = join(dataHome, "com.ombrelvistan.app");
mkdirSync(appData, { recursive: true });
const env = { ...process.env, HOME: home, XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: join(home, "config"), TMPDIR: home };
const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: "ignore" });
let driver;
try {
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "ombrelvistan",
      "webkitgtk:browserOptions": { binary: join(buildDir, "ombrelvistan-e2e"), args: [] },
    })
    .build();
  await driver.manage().setTimeouts({ script: 600_000 });
  await driver.wait(async () => (await driver.executeScript("return !!window.__ovIpc && document.readyState === 'complete'")), 30_000);

  const roundTrips = await driver.executeAsyncScript(`
    const done = arguments[0];
    (async () => {
      for (let i = 0; i < 50; i++) await window.__ovIpc.invoke("greet", { name: "warm" });
      // The page's clock is coarse (1 ms), so each sample is a batch of 100 sequential calls.
      const times = [];
      for (let r = 0; r < 7; r++) {
        const t = performance.now();
        for (let i = 0; i < 100; i++) await window.__ovIpc.invoke("greet", { name: "x" });
        times.push(((performance.now() - t) * 1000) / 100);
      }
      return times;
    })().then(done, (e) => done(String(e)));`);
  if (!Array.isArray(roundTrips)) throw new Error(`round trip failed: ${roundTrips}`);

  const path = join(appData, "bench-64mib.bin");
  const big = await driver.executeAsyncScript(
    `
    const [path, done] = arguments;
    (async () => {
      const bytes = new Uint8Array(64 << 20);
      for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
      const runs = [];
      for (let r = 0; r < 5; r++) {
        const t0 = performance.now();
        await window.__ovIpc.invokeBytes("plugin:fs|write_file", {}, bytes, { path: encodeURIComponent(path), options: "{}" });
        const t1 = performance.now();
        const back = await window.__ovIpc.invokeBytes("plugin:fs|read_file", { path });
        const t2 = performance.now();
        if (!(back instanceof Uint8Array) || back.length !== bytes.length) throw "read back " + (back && back.length);
        runs.push({ write: t1 - t0, read: t2 - t1, total: t2 - t0 });
      }
      return runs;
    })().then(done, (e) => done(String(e)));`,
    path,
  );
  if (!Array.isArray(big)) throw new Error(`64 MiB transfer failed: ${big}`);

  // cp of the same 64 MiB, file to file on the same disk.
  const source = join(home, "cp-source.bin");
  writeFileSync(source, Buffer.alloc(64 << 20, 7));
  const cps = [];
  for (let r = 0; r < 5; r++) {
    const target = join(home, `cp-target-${r}.bin`);
    const t = process.hrtime.bigint();
    spawnSync("cp", [source, target]);
    cps.push(Number(process.hrtime.bigint() - t) / 1e6);
    rmSync(target);
  }

  const total = median(big.map((r) => r.total));
  const cp = median(cps);
  console.log(`bridge.roundtrip.us ${median(roundTrips).toFixed(1)} us`);
  console.log(`bridge.64mib.write.ms ${median(big.map((r) => r.write)).toFixed(1)} ms`);
  console.log(`bridge.64mib.read.ms ${median(big.map((r) => r.read)).toFixed(1)} ms`);
  console.log(`bridge.64mib.ms ${total.toFixed(1)} ms`);
  console.log(`bridge.cp.ms ${cp.toFixed(1)} ms`);
  console.log(`bridge.64mib.ratio ${(total / cp).toFixed(2)} x`);
} finally {
  try {
    await driver?.quit();
  } catch {}
  driverProcess.kill();
  rmSync(home, { recursive: true, force: true });
}
