import type { ReactNode } from "react";

import { Table, TableBody, TableCell, TableRow } from "../kit/Table";

/** A titled two-column table of an element's properties. */
export function ElementEditorTable({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div data-slot="element-editor-table" className="mt-4">
      <h3 className="text-lg font-bold">{title}</h3>
      <Table>
        <TableBody>
          <TableRow disableHover>
            <TableCell className="w-1/3 font-medium">Property</TableCell>
            <TableCell className="w-2/3 font-medium">Value</TableCell>
          </TableRow>
          {children}
        </TableBody>
      </Table>
    </div>
  );
}

/** One labelled row of an element editor table. */
export function PropertyRow({ name, children }: { name: string; children?: ReactNode }) {
  return (
    <TableRow>
      <TableCell>{name}</TableCell>
      <TableCell>{children}</TableCell>
    </TableRow>
  );
}
