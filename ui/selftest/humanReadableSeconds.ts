/**
 * The distance between two moments in seconds, to the hundredth, with its
 * unit. Counted in whole hundredths so that halves round up exactly: binary
 * fractions would turn 1.005 into 1.00.
 */
export function humanReadableSeconds(date1: Date | number, date2: Date | number): string {
  const ms = Math.round(Math.abs(Number(date1) - Number(date2)));
  const hundredths = Math.floor((ms + 5) / 10);
  const text = `${Math.floor(hundredths / 100)}.${String(hundredths % 100).padStart(2, "0")}`;
  return text + " second" + (ms === 1000 ? "" : "s");
}
