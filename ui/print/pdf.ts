// A PDF of full-page images. Each page is one opaque image, deflated, drawn
// over the whole page; nothing else goes into the file.

export interface PdfImage {
  width: number;
  height: number;
  // 3 for RGB, 1 for grey; 8 bits each.
  colors: 1 | 3;
  // Whether each row starts with a PNG filter byte (PDF predictor 15).
  predicted: boolean;
  // zlib-wrapped deflate of the rows.
  data: Uint8Array;
}

// Points per unit, as PDF writers commonly define them.
const POINTS_PER_UNIT: Record<string, number> = { pt: 1, in: 72, mm: 72 / 25.4, cm: 72 / 2.54, px: 72 / 96 };

export function pointsPerUnit(unit: string): number {
  const factor = Object.hasOwn(POINTS_PER_UNIT, unit) ? POINTS_PER_UNIT[unit] : undefined;
  if (factor === undefined) throw new Error(`Unknown PDF unit "${unit}"; use pt, in, mm, cm or px.`);
  return factor;
}

// Plain decimals: PDF has no exponent notation.
function num(value: number): string {
  const text = value.toFixed(4).replace(/\.?0+$/, "");
  return text === "-0" ? "0" : text;
}

export function checkPageSize(pageSize: readonly [number, number]): void {
  for (const side of pageSize) {
    if (!Number.isFinite(side) || side <= 0)
      throw new Error("The page width and height must be numbers greater than 0.");
  }
}

// The whole file, every image at the full page size in points.
export function assemblePdf(images: readonly PdfImage[], widthPt: number, heightPt: number): Uint8Array {
  const encoder = new TextEncoder();
  const parts: Uint8Array[] = [];
  const offsets: number[] = [];
  let length = 0;
  const put = (part: Uint8Array | string) => {
    const bytes = typeof part === "string" ? encoder.encode(part) : part;
    parts.push(bytes);
    length += bytes.length;
  };
  const object = (id: number, body: string) => {
    offsets[id] = length;
    put(`${id} 0 obj\n${body}\nendobj\n`);
  };

  // The binary comment marks the file as holding binary data.
  put(new Uint8Array([...encoder.encode("%PDF-1.4\n%"), 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  const pageIds = images.map((_, i) => 3 + 3 * i);
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(2, `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${images.length} >>`);
  const w = num(widthPt);
  const h = num(heightPt);
  images.forEach((image, i) => {
    const page = pageIds[i];
    object(
      page,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${w} ${h}] ` +
        `/Resources << /XObject << /Im0 ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`,
    );
    const content = `q ${w} 0 0 ${h} 0 0 cm /Im0 Do Q`;
    object(page + 1, `<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    offsets[page + 2] = length;
    const space = image.colors === 3 ? "/DeviceRGB" : "/DeviceGray";
    const parameters = image.predicted
      ? ` /DecodeParms << /Predictor 15 /Colors ${image.colors} /BitsPerComponent 8 /Columns ${image.width} >>`
      : "";
    put(
      `${page + 2} 0 obj\n<< /Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} ` +
        `/ColorSpace ${space} /BitsPerComponent 8 /Filter /FlateDecode${parameters} /Length ${image.data.length} >>\nstream\n`,
    );
    put(image.data);
    put("\nendstream\nendobj\n");
  });

  const count = 3 + 3 * images.length;
  const xref = length;
  let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let id = 1; id < count; id++) table += `${String(offsets[id]).padStart(10, "0")} 00000 n \n`;
  put(table + `trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);

  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
