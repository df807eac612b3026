// The planned save's writes as few statements: each step of the save (a
// record table with its child table, or a table's removals) becomes its
// inserts, updates and deletes of one table each, batched. Within a step the
// net change is written: a row inserted and changed is inserted as it ends,
// a row inserted and deleted is not written, an update that ends where it
// began is dropped.
import type { ChildRow } from "./model";
import { cellsEqual, type Cell } from "./rows";
import type { ModelRow, Table, Write } from "./writes";

export interface Statement {
  query: string;
  values: Cell[];
  /** Rows this insert writes, in order: they learn their ids from it. */
  inserted?: ChildRow[];
}

const maxParameters = 8_000;

// Batches use bare "?" parameters: the engine looks numbered ones up by
// name in a list, which grows quadratic with thousands of them.
function placeholders(rowCount: number, width: number): string {
  const group = "(" + new Array(width).fill("?").join(", ") + ")";
  return new Array(rowCount).fill(group).join(", ");
}

function chunks<T>(rows: readonly T[], width: number): T[][] {
  const size = Math.max(1, Math.floor(maxParameters / width));
  const out: T[][] = [];
  for (let i = 0; i < rows.length; i += size) out.push(rows.slice(i, i + size));
  return out;
}

function insertRows(out: Statement[], t: Table, writes: readonly Write[], learn: boolean): void {
  const columns = [...t.keys, ...t.columns];
  const size = Math.max(1, Math.floor(maxParameters / columns.length));
  for (let i = 0; i < writes.length; i += size) {
    const chunk = writes.slice(i, i + size);
    out.push({
      query: `INSERT INTO ${t.name} (${columns.join(", ")}) VALUES ${placeholders(chunk.length, columns.length)}`,
      values: chunk.flatMap((w) => [...w.key, ...w.row!.cells]),
      inserted: learn ? chunk.map((w) => w.row!) : undefined,
    });
  }
}

/** `keys` name the columns that find each row; its values lead each row. */
function updateRows(out: Statement[], t: Table, keys: readonly string[], rows: Cell[][]): void {
  const all = [...keys.map((k) => `k_${k}`), ...t.columns];
  const match = keys.map((k) => `${t.name}.${k} = v.k_${k}`).join(" AND ");
  const set = t.columns.map((column) => `${column} = v.${column}`).join(", ");
  for (const chunk of chunks(rows, all.length)) {
    if (chunk.length === 1) {
      const where = keys.map((k, i) => `${k} = $${i + 1}`).join(" AND ");
      const assign = t.columns.map((column, i) => `${column} = $${keys.length + i + 1}`).join(", ");
      out.push({ query: `UPDATE ${t.name} SET ${assign} WHERE ${where}`, values: chunk[0] });
      continue;
    }
    out.push({
      query: `WITH v (${all.join(", ")}) AS (VALUES ${placeholders(chunk.length, all.length)}) UPDATE ${t.name} SET ${set} FROM v WHERE ${match}`,
      values: chunk.flat(),
    });
  }
}

function deleteRows(out: Statement[], t: Table, keys: readonly string[], rows: Cell[][]): void {
  for (const chunk of chunks(rows, keys.length)) {
    const query =
      keys.length === 1
        ? `DELETE FROM ${t.name} WHERE ${keys[0]} IN (${chunk.map(() => "?").join(", ")})`
        : `DELETE FROM ${t.name} WHERE (${keys.join(", ")}) IN (VALUES ${placeholders(chunk.length, keys.length)})`;
    out.push({ query, values: chunk.flat() });
  }
}

/** Child rows are found by their id where it is known, by their key otherwise. */
function byIdOrKey(
  t: Table,
  rows: readonly { key: readonly Cell[]; rowid?: number; cells?: Cell[] }[],
  send: (keys: readonly string[], rows: Cell[][]) => void,
): void {
  const byId = rows.filter((r) => r.rowid !== undefined);
  if (byId.length)
    send(
      ["id"],
      byId.map((r) => [r.rowid!, ...(r.cells ?? [])]),
    );
  const byKey = rows.filter((r) => r.rowid === undefined);
  if (byKey.length)
    send(
      t.keys,
      byKey.map((r) => [...r.key, ...(r.cells ?? [])]),
    );
}

function liveUpdates(updates: Map<ModelRow, Write>): Write[] {
  const out: Write[] = [];
  for (const [row, w] of updates) if (!cellsEqual(w.before!, row.cells)) out.push(w);
  return out;
}

interface TableWrites {
  table?: Table;
  inserts: Write[];
  /** By row, the first update of each; later ones only move its end. */
  updates: Map<ModelRow, Write>;
  deletes: Write[];
}

const tableWrites = (): TableWrites => ({ inserts: [], updates: new Map(), deletes: [] });

function stepStatements(out: Statement[], writes: readonly Write[]): void {
  const records = tableWrites();
  const children = tableWrites();
  const fresh = new Set<ModelRow>();
  const dead = new Set<ModelRow>();
  for (const w of writes) {
    const into = w.table.child ? children : records;
    into.table = w.table;
    const row = w.row;
    if (w.kind === "insert") {
      into.inserts.push(w);
      fresh.add(row!);
    } else if (w.kind === "update") {
      if (!fresh.has(row!) && !into.updates.has(row!)) into.updates.set(row!, w);
    } else if (row === undefined) {
      // A removed record: the model holds it no more.
      into.deletes.push(w);
    } else {
      dead.add(row);
      if (fresh.has(row)) continue;
      into.updates.delete(row);
      into.deletes.push(w);
    }
  }

  const r = records.table;
  if (r) {
    if (records.inserts.length) insertRows(out, r, records.inserts, false);
    const updates = liveUpdates(records.updates);
    if (updates.length)
      updateRows(
        out,
        r,
        r.keys,
        updates.map((w) => [...w.key, ...w.row!.cells]),
      );
  }
  const c = children.table;
  if (c) {
    const deletes = children.deletes.map((w) => ({ key: w.key, rowid: w.row!.rowid }));
    byIdOrKey(c, deletes, (keys, rows) => deleteRows(out, c, keys, rows));
    const updates = liveUpdates(children.updates).map((w) => ({
      key: w.key,
      rowid: w.row!.rowid,
      cells: w.row!.cells,
    }));
    byIdOrKey(c, updates, (keys, rows) => updateRows(out, c, keys, rows));
    const inserts = children.inserts.filter((w) => !dead.has(w.row!));
    if (inserts.length) insertRows(out, c, inserts, true);
  }
  if (r && records.deletes.length)
    deleteRows(
      out,
      r,
      r.keys,
      records.deletes.map((w) => [...w.key]),
    );
}

/** A record table's removals are their own step, after the saves of that table. */
function stepOf(w: Write): number {
  return w.table.order * 2 + (w.kind === "delete" && !w.table.child ? 1 : 0);
}

/** The statements that make the same change as the writes, in their order. */
export function batchStatements(writes: readonly Write[]): Statement[] {
  const out: Statement[] = [];
  let start = 0;
  for (let i = 1; i <= writes.length; i++) {
    if (i < writes.length && stepOf(writes[i]) === stepOf(writes[start])) continue;
    stepStatements(out, writes.slice(start, i));
    start = i;
  }
  return out;
}
