import { startApp } from "../../tests/e2e/support/app";
const app = await startApp();
try {
  const out = await app.run<unknown>(`
    const src = "onmessage = async () => { const r = {}; r.offscreen = typeof OffscreenCanvas; try { const c = new OffscreenCanvas(100, 100); const x = c.getContext('2d'); r.ctx = !!x; x.fillRect(0,0,10,10); const b = await c.convertToBlob({type:'image/png'}); r.blob = b.size; } catch (e) { r.err = String(e); } r.cib = typeof createImageBitmap; r.fonts = typeof self.fonts; r.cores = navigator.hardwareConcurrency; postMessage(r); }";
    const url = URL.createObjectURL(new Blob([src], {type: "text/javascript"}));
    const w = new Worker(url);
    const r = await new Promise((res, rej) => { w.onmessage = (e) => res(e.data); w.onerror = (e) => rej(String(e.message)); w.postMessage(1); setTimeout(() => res("timeout"), 5000); });
    const c = document.createElement("canvas"); c.width = 400; c.height = 300;
    const b = await createImageBitmap(c, { resizeWidth: 100, resizeHeight: 50, resizeQuality: "high" });
    done({ worker: r, resize: [b.width, b.height], toBase64: typeof Uint8Array.prototype.toBase64, dpr: devicePixelRatio, ua: navigator.userAgent });
  `);
  console.log(JSON.stringify(out));
} finally {
  await app.stop();
}
