const endpoint = "ombrelvistan://localhost/__ov_ipc/" + encodeURIComponent("plugin:fs|write_file");
const send = (path: string, body: BodyInit, length: number) =>
  fetch(endpoint, { method: "POST", body, headers: { path: encodeURIComponent(path), "Content-Type": "application/octet-stream", "X-Ov-Body-Length": String(length) } });
export async function probe(dir: string, which = "blob"): Promise<Record<string, number>> {
  const bytes = new Uint8Array(200 << 20);
  for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
  const out: Record<string, number> = {};
  const small = new Uint8Array(1000);
  const t = performance.now();
  const r = await send(`${dir}/a.bin`, which === "blob" ? new Blob([small]) : which === "buffer" ? small.buffer : small, 1000);
  out[which] = performance.now() - t;
  out.status = r.status;
  return out;
}
