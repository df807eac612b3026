// Runs inside the real window: the bridge's round trip, raw bytes through the
// file service, and a project archive exported and imported the way the
// settings page and the open-project page move it.
import { readFile, writeFile } from "../ui/native/fs";
import { invoke } from "../ui/native/invoke";
import { CloseProject, CreateProject, DeleteProject, LoadProject } from "../ui/storage";
import { ExportProject, importProjectHelper } from "../ui/storage/archive";
import { sql } from "../ui/storage/bridge";

/** Microseconds per small command, each sample a batch of 100 in a row (the page's clock is coarse). */
export async function roundTrips(): Promise<number[]> {
  for (let i = 0; i < 50; i++) await invoke("greet", { name: "warm" });
  const times: number[] = [];
  for (let r = 0; r < 7; r++) {
    const start = performance.now();
    for (let i = 0; i < 100; i++) await invoke("greet", { name: "x" });
    times.push(((performance.now() - start) * 1000) / 100);
  }
  return times;
}

export async function rawBytes(path: string, mib: number, runs: number): Promise<{ write: number; read: number }[]> {
  const bytes = new Uint8Array(mib << 20);
  for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
  const out = [];
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    await writeFile(path, bytes);
    const t1 = performance.now();
    const back = await readFile(path);
    const t2 = performance.now();
    if (back.length !== bytes.length) throw new Error(`read back ${back.length} bytes`);
    out.push({ write: t1 - t0, read: t2 - t1 });
  }
  return out;
}

/**
 * A project made through the real storage whose Files hold `files` pictures
 * of `mibEach` MiB. The bytes are made inside the database, so setting it up
 * costs no bridge traffic; to the archive a database file is bytes, whatever
 * its rows hold.
 */
export async function makeLargeProject(name: string, files: number, mibEach: number): Promise<void> {
  const project = await CreateProject(name);
  for (let i = 0; i < files; i++) {
    await sql.execute(project.db!, "INSERT INTO Files (id, name, data) VALUES (?, ?, randomblob(?))", [
      `file-${i}`,
      `picture-${i}.png`,
      mibEach << 20,
    ]);
  }
  await CloseProject(project);
}

/** The settings page's export: the archive made, then written where the user chose. */
export async function exportArchive(
  name: string,
  path: string,
): Promise<{ ms: number; writeMs: number; bytes: number }> {
  const project = await LoadProject(name);
  const start = performance.now();
  const bytes = await ExportProject(project);
  const made = performance.now();
  await writeFile(path, bytes);
  const end = performance.now();
  await CloseProject(project);
  return { ms: end - start, writeMs: end - made, bytes: bytes.length };
}

/** The open-project page's import: the picked file read, then unpacked as a new project. */
export async function importArchive(path: string, name: string): Promise<{ ms: number; readMs: number }> {
  const start = performance.now();
  const bytes = await readFile(path);
  const read = performance.now();
  await importProjectHelper({ projectName: name, data: bytes });
  const end = performance.now();
  await DeleteProject(await LoadProject(name));
  return { ms: end - start, readMs: read - start };
}
