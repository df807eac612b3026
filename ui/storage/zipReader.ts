// Reads a ZIP archive's central directory and streams one entry at a time,
// checking every entry's size and CRC-32 against what the directory claims.
// Pure: no bridge, no storage.
import { buf as crc32 } from "crc-32";
import { Inflate, strFromU8 } from "fflate";

export interface ZipEntry {
  name: string;
  /** 0 stored, 8 deflate; anything else is refused by the caller. */
  compression: number;
  crc: number;
  compressedSize: number;
  size: number;
  /** Where the entry's packed bytes begin. */
  dataOffset: number;
  encrypted: boolean;
}

const END_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const END_LENGTH = 22;
const MAX_COMMENT = 0xffff;

class ZipFormatError extends Error {}

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function findEnd(bytes: Uint8Array, data: DataView): number {
  const lowest = Math.max(0, bytes.length - END_LENGTH - MAX_COMMENT);
  for (let at = bytes.length - END_LENGTH; at >= lowest; at--) {
    if (data.getUint32(at, true) === END_SIGNATURE) return at;
  }
  throw new ZipFormatError("no end of central directory record");
}

/**
 * Every entry of the archive's central directory, in directory order. Throws
 * a `ZipFormatError` when the bytes are no ZIP archive this reader takes
 * (split archives, ZIP64, a directory or header out of bounds).
 */
export function readZipDirectory(bytes: Uint8Array): ZipEntry[] {
  const data = view(bytes);
  const end = findEnd(bytes, data);
  const count = data.getUint16(end + 10, true);
  const directorySize = data.getUint32(end + 12, true);
  const directoryOffset = data.getUint32(end + 16, true);
  if (data.getUint16(end + 4, true) !== 0 || data.getUint16(end + 6, true) !== 0) {
    throw new ZipFormatError("split archives are not supported");
  }
  if (count === 0xffff || directoryOffset === 0xffffffff || directorySize === 0xffffffff) {
    throw new ZipFormatError("ZIP64 archives are not supported");
  }
  if (directoryOffset + directorySize > end) throw new ZipFormatError("the central directory lies outside the file");

  const entries: ZipEntry[] = [];
  let at = directoryOffset;
  for (let i = 0; i < count; i++) {
    if (at + 46 > end || data.getUint32(at, true) !== CENTRAL_SIGNATURE) {
      throw new ZipFormatError("the central directory is damaged");
    }
    const flags = data.getUint16(at + 8, true);
    const nameLength = data.getUint16(at + 28, true);
    const extraLength = data.getUint16(at + 30, true);
    const commentLength = data.getUint16(at + 32, true);
    const localOffset = data.getUint32(at + 42, true);
    const compressedSize = data.getUint32(at + 20, true);
    const size = data.getUint32(at + 24, true);
    if (compressedSize === 0xffffffff || size === 0xffffffff || localOffset === 0xffffffff) {
      throw new ZipFormatError("ZIP64 archives are not supported");
    }
    if (at + 46 + nameLength > end) throw new ZipFormatError("the central directory is damaged");
    const nameBytes = bytes.subarray(at + 46, at + 46 + nameLength);
    // Names without the UTF-8 flag are read as Latin-1, as other readers do.
    const name = strFromU8(nameBytes, (flags & 0x800) === 0);

    if (localOffset + 30 > bytes.length || data.getUint32(localOffset, true) !== LOCAL_SIGNATURE) {
      throw new ZipFormatError(`the local header of ${JSON.stringify(name)} is missing`);
    }
    const dataOffset =
      localOffset + 30 + data.getUint16(localOffset + 26, true) + data.getUint16(localOffset + 28, true);
    if (dataOffset + compressedSize > bytes.length) {
      throw new ZipFormatError(`the data of ${JSON.stringify(name)} runs past the end of the file`);
    }
    entries.push({
      name,
      compression: data.getUint16(at + 10, true),
      crc: data.getUint32(at + 16, true),
      compressedSize,
      size,
      dataOffset,
      encrypted: (flags & 1) !== 0,
    });
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

/** Why an entry's content is not what the directory says it is. */
export class DamagedEntryError extends Error {}

// Packed bytes handed to the inflater at a time: small enough that what one
// piece inflates to stays small, whatever the entry claims.
const PACKED_PIECE = 16 * 1024;
// Unpacked bytes gathered before they are handed on.
const UNPACKED_PIECE = 8 * 1024 * 1024;

/**
 * Unpacks one entry and hands its content on in pieces of at most about
 * 8 MiB, each awaited before the next is made, so memory stays bounded
 * whatever the entry's size. Throws a `DamagedEntryError` when the content
 * comes out longer or shorter than claimed, does not inflate, or fails its
 * CRC-32; pieces handed on before that must then be thrown away.
 */
export async function streamEntry(
  bytes: Uint8Array,
  entry: ZipEntry,
  sink: (piece: Uint8Array) => Promise<void>,
  // Bytes whose CRC-32 an earlier pass over this very entry checked need not be summed again.
  { crcChecked = false }: { crcChecked?: boolean } = {},
): Promise<void> {
  const packed = bytes.subarray(entry.dataOffset, entry.dataOffset + entry.compressedSize);
  let crc = 0;
  let total = 0;
  const take = (chunk: Uint8Array) => {
    total += chunk.length;
    if (total > entry.size) throw new DamagedEntryError("it holds more bytes than it claims");
    if (!crcChecked) crc = crc32(chunk, crc);
  };

  if (entry.compression === 0) {
    if (entry.compressedSize !== entry.size) throw new DamagedEntryError("its stored size does not match");
    if (packed.length === 0) await sink(packed);
    for (let at = 0; at < packed.length; at += UNPACKED_PIECE) {
      const piece = packed.subarray(at, at + UNPACKED_PIECE);
      take(piece);
      await sink(piece);
    }
  } else {
    let pending: Uint8Array[] = [];
    let pendingBytes = 0;
    let ended = false;
    const inflater = new Inflate((chunk, final) => {
      take(chunk);
      pending.push(chunk);
      pendingBytes += chunk.length;
      if (final) ended = true;
    });
    const flush = async () => {
      if (pending.length === 0) return;
      const piece = pending.length === 1 ? pending[0]! : concat(pending, pendingBytes);
      pending = [];
      pendingBytes = 0;
      await sink(piece);
    };
    try {
      for (let at = 0; at < packed.length; at += PACKED_PIECE) {
        const last = at + PACKED_PIECE >= packed.length;
        inflater.push(packed.subarray(at, at + PACKED_PIECE), last);
        if (pendingBytes >= UNPACKED_PIECE) await flush();
        if (ended) break;
      }
      if (!ended && packed.length === 0) inflater.push(new Uint8Array(0), true);
    } catch (error) {
      if (error instanceof DamagedEntryError) throw error;
      throw new DamagedEntryError("its compressed data is invalid");
    }
    if (!ended) throw new DamagedEntryError("its compressed data ends early");
    if (total === 0) pending.push(new Uint8Array(0));
    await flush();
  }
  if (total !== entry.size) throw new DamagedEntryError("it holds fewer bytes than it claims");
  if (!crcChecked && crc >>> 0 !== entry.crc) throw new DamagedEntryError("its CRC-32 does not match its content");
}

function concat(parts: Uint8Array[], length: number): Uint8Array {
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
