import { invoke, invokeBytes } from "./invoke";

export interface QueryResult {
  lastInsertId: number;
  rowsAffected: number;
}

// A handle on one database file of the host, named by its connection string
// ("sqlite:" + absolute path).
export class Database {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  static async load(connection: string): Promise<Database> {
    const path = await invoke<string>("plugin:sql|load", { db: connection });
    return new Database(path);
  }

  async execute(query: string, values?: unknown[]): Promise<QueryResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
      db: this.path,
      query,
      values: values ?? [],
    });
    return { lastInsertId, rowsAffected };
  }

  select<T>(query: string, values?: unknown[]): Promise<T> {
    return invoke<T>("plugin:sql|select", { db: this.path, query, values: values ?? [] });
  }

  /**
   * A select whose rows come as the bytes of their JSON text, where the host
   * can send them so: a large value then never becomes a string in the page.
   * Elsewhere (the test harness) they come as rows.
   */
  selectAsBytes<T>(query: string, values?: unknown[]): Promise<Uint8Array | T> {
    return invokeBytes<Uint8Array | T>("plugin:sql|select", { db: this.path, query, values: values ?? [] }, undefined, {
      "X-Ov-Reply": "bytes",
    });
  }

  async close(): Promise<boolean> {
    return invoke<boolean>("plugin:sql|close", { db: this.path });
  }
}
