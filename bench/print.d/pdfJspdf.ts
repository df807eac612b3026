// The PDF made with jsPDF, kept to measure our own writer against.
import { jsPDF } from "jspdf";
import { checkPageSize } from "../../ui/print/pdf";

export function jspdfPdf(
  pages: readonly (string | Uint8Array)[],
  pageSize: readonly [number, number],
  unit = "in",
): Uint8Array {
  checkPageSize(pageSize);
  const [width, height] = pageSize;
  const doc = new jsPDF({ orientation: width < height ? "p" : "l", unit: unit as "in", format: [width, height] });
  pages.forEach((page, i) => {
    doc.addImage(page, "PNG", 0, 0, width, height, `sheet${i}`, "FAST");
    doc.addPage();
  });
  doc.deletePage(pages.length + 1);
  return new Uint8Array(doc.output("arraybuffer"));
}
