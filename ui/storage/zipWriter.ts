// Writes a ZIP archive of stored (uncompressed) entries, laid out as the
// archives this application has always written: local headers carrying the
// CRC-32 and sizes, no data descriptors, one central directory. Pure: no
// bridge, no storage.
import { buf as crc32 } from "crc-32";

/** A folder entry (its name ends in "/") has no data. */
export interface ZipSource {
  name: string;
  data?: Uint8Array;
}

const LOCAL = 30;
const CENTRAL = 46;
const END = 22;
const VERSION = 20;
const UTF8_FLAG = 0x800;
// Past these the format needs its 64-bit records, which no archive of ours uses.
const MOST_BYTES = 0xffffffff;
const MOST_ENTRIES = 0xffff;

function dosTime(date: Date): number {
  const year = date.getFullYear() - 1980;
  if (year < 0 || year > 119) throw new Error("the clock's date cannot be stored in an archive");
  return (
    ((year << 25) |
      ((date.getMonth() + 1) << 21) |
      (date.getDate() << 16) |
      (date.getHours() << 11) |
      (date.getMinutes() << 5) |
      (date.getSeconds() >> 1)) >>>
    0
  );
}

/** The archive of `sources`, in their order. */
export function zipStored(sources: readonly ZipSource[], now = new Date()): Uint8Array {
  const encoder = new TextEncoder();
  const time = dosTime(now);
  const entries = sources.map((source) => {
    const name = encoder.encode(source.name);
    const data = source.data ?? new Uint8Array(0);
    return { name, data, flags: name.length !== source.name.length ? UTF8_FLAG : 0, crc: crc32(data) >>> 0, offset: 0 };
  });
  let at = 0;
  for (const entry of entries) {
    entry.offset = at;
    at += LOCAL + entry.name.length + entry.data.length;
  }
  const directoryOffset = at;
  const directorySize = entries.reduce((sum, entry) => sum + CENTRAL + entry.name.length, 0);
  const total = directoryOffset + directorySize + END;
  if (total > MOST_BYTES || entries.length > MOST_ENTRIES) throw new Error("The project is too large for an archive");

  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  const common = (at: number, entry: (typeof entries)[number]) => {
    view.setUint16(at, VERSION, true);
    view.setUint16(at + 2, entry.flags, true);
    view.setUint16(at + 4, 0, true); // stored
    view.setUint32(at + 6, time, true);
    view.setUint32(at + 10, entry.crc, true);
    view.setUint32(at + 14, entry.data.length, true);
    view.setUint32(at + 18, entry.data.length, true);
    view.setUint16(at + 22, entry.name.length, true);
  };
  let central = directoryOffset;
  for (const entry of entries) {
    view.setUint32(entry.offset, 0x04034b50, true);
    common(entry.offset + 4, entry);
    out.set(entry.name, entry.offset + LOCAL);
    out.set(entry.data, entry.offset + LOCAL + entry.name.length);

    view.setUint32(central, 0x02014b50, true);
    view.setUint16(central + 4, VERSION, true);
    common(central + 6, entry);
    view.setUint32(central + 42, entry.offset, true);
    out.set(entry.name, central + CENTRAL);
    central += CENTRAL + entry.name.length;
  }
  view.setUint32(central, 0x06054b50, true);
  view.setUint16(central + 8, entries.length, true);
  view.setUint16(central + 10, entries.length, true);
  view.setUint32(central + 12, directorySize, true);
  view.setUint32(central + 16, directoryOffset, true);
  return out;
}
