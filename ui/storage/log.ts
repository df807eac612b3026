// Storage's console lines. One place, so tests can watch them and the page's
// console gets them in the form it always had.

export function logFailure(...parts: unknown[]): void {
  console.error(...parts);
}

/** The text of any failure: our own errors and the host's plain strings. */
export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Storage raises Error objects; a host failure keeps its text unchanged. */
export function asError(error: unknown): Error {
  return error instanceof Error ? error : new Error(messageOf(error));
}
