import { startApp } from "../../tests/e2e/support/app";
const app = await startApp();
try {
  console.log(JSON.stringify(await app.run(`
    const src = "onmessage = async (e) => { const b = e.data; const c = new OffscreenCanvas(b.width, b.height); const x = c.getContext('2d'); x.drawImage(b, 0, 0); const d = x.getImageData(5, 5, 1, 1).data; const blob = await c.convertToBlob({type:'image/png'}); postMessage({ px: [...d], size: blob.size, blob }); }";
    const w = new Worker(URL.createObjectURL(new Blob([src], {type: "text/javascript"})));
    const out = {};
    for (const [name, opts] of [["opaque", { alpha: false }], ["alpha", {}], ["wrf", { willReadFrequently: true }]]) {
      const c = document.createElement("canvas"); c.width = 50; c.height = 50;
      const x = c.getContext("2d", opts); x.fillStyle = "red"; x.fillRect(0, 0, 50, 50);
      const b = await createImageBitmap(c);
      const r = await new Promise((res) => { w.onmessage = (e) => res(e.data); w.postMessage(b, [b]); });
      const back = await createImageBitmap(r.blob); const cc = document.createElement("canvas"); cc.width = 50; cc.height = 50; const xx = cc.getContext("2d"); xx.drawImage(back, 0, 0);
      out[name] = { workerPx: r.px, size: r.size, decoded: [...xx.getImageData(5, 5, 1, 1).data] };
    }
    done(out);`), null, 0));
} finally { await app.stop(); }
