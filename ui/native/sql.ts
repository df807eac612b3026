import { asBytes, FILE_PIECE, readHandedOver } from "./fs";
import { invoke, invokeBytes, pageFiles, toWire } from "./invoke";

export interface QueryResult {
  lastInsertId: number;
  rowsAffected: number;
}

// A database file of the host is named by its connection string
// ("sqlite:" + absolute path); the plain functions take that name, so a caller
// that already holds it needs no handle object per statement.

/** Opens (or creates) the database and gives the name its statements use. */
export function load(connection: string): Promise<string> {
  return invoke<string>("plugin:sql|load", { db: connection });
}

export async function execute(db: string, query: string, values?: readonly unknown[]): Promise<QueryResult> {
  const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
    db,
    query,
    values: values ?? [],
  });
  return { lastInsertId, rowsAffected };
}

/**
 * Runs a statement whose last value is the JSON text of `bytes`' values
 * ("[137,80,…]"), which the host makes from the bytes: they cross the bridge
 * raw, not as a text three to four times as long.
 */
export async function executeWithByteText(
  db: string,
  query: string,
  values: readonly unknown[],
  bytes: Uint8Array,
): Promise<QueryResult> {
  const args = encodeURIComponent(JSON.stringify(toWire({ db, query, values })));
  const [rowsAffected, lastInsertId] = await invokeBytes<[number, number]>("plugin:sql|execute_bytes", {}, bytes, {
    args,
  });
  return { lastInsertId, rowsAffected };
}

export function select<T>(db: string, query: string, values?: readonly unknown[]): Promise<T> {
  return invoke<T>("plugin:sql|select", { db, query, values: values ?? [] });
}

/**
 * A select whose rows come as the bytes of their JSON text, where the host
 * can send them so: a large value then never becomes a string in the page.
 * Elsewhere (the test harness) they come as rows.
 */
export function selectAsBytes<T>(db: string, query: string, values?: readonly unknown[]): Promise<Uint8Array | T> {
  return invokeBytes<Uint8Array | T>("plugin:sql|select", { db, query, values: values ?? [] }, undefined, {
    "X-Ov-Reply": "bytes",
  });
}

/**
 * The value of a select's one row, a text of byte values or a BLOB, as
 * those bytes: the host reads them and hands them over in a file of
 * memory that the page copies into its own buffer, so neither the text nor
 * its reading ever costs the page. Undefined when the select finds no row;
 * null when the host cannot hand them over so (no page-file channel here,
 * more than one row, a value of another form): `selectAsBytes` reads those.
 */
export async function selectValueBytes(
  db: string,
  query: string,
  values?: readonly unknown[],
): Promise<Uint8Array | undefined | null> {
  const channel = pageFiles();
  if (channel === undefined) return null;
  const { value, file } = await channel.invoke("plugin:sql|select_bytes", { db, query, values: values ?? [] });
  const { rows, size } = value as { rows: number; size?: number };
  if (file < 0) return rows === 0 ? undefined : null;
  try {
    if (typeof size !== "number") return null;
    return (await readHandedOver(channel, file, size)) ?? null;
  } finally {
    channel.close(file);
  }
}

/**
 * A file of or beside an open database, as the host's engine reads it. The
 * engine's locks on a file go when any descriptor of it closes in the host,
 * so the files it locks must never be opened and closed beside it; the host
 * reads those through the engine's own handles and any other file plainly.
 */
export async function readFile(path: string): Promise<Uint8Array> {
  const channel = pageFiles();
  if (channel !== undefined) {
    const { value, file } = await channel.invoke("plugin:sql|read_file", { path });
    if (file >= 0) {
      try {
        const bytes = await readHandedOver(channel, file, (value as { size: number }).size);
        if (bytes === undefined) throw new Error(`the host handed over less of ${path} than it has`);
        return bytes;
      } finally {
        channel.close(file);
      }
    }
  }
  const { size } = await invoke<{ size: number }>("plugin:sql|read_file", { path });
  const bytes = new Uint8Array(size);
  for (let at = 0; at < size; at += FILE_PIECE) {
    const piece = await invokeBytes<unknown>("plugin:sql|read_file", { path, offset: at, length: FILE_PIECE });
    bytes.set(asBytes(piece), at);
  }
  return bytes;
}

export function close(db: string): Promise<boolean> {
  return invoke<boolean>("plugin:sql|close", { db });
}

/** A handle on one database file of the host. */
export class Database {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  static async load(connection: string): Promise<Database> {
    return new Database(await load(connection));
  }

  execute(query: string, values?: unknown[]): Promise<QueryResult> {
    return execute(this.path, query, values);
  }

  select<T>(query: string, values?: unknown[]): Promise<T> {
    return select<T>(this.path, query, values);
  }

  selectAsBytes<T>(query: string, values?: unknown[]): Promise<Uint8Array | T> {
    return selectAsBytes<T>(this.path, query, values);
  }

  close(): Promise<boolean> {
    return close(this.path);
  }
}
