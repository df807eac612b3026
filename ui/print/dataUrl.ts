// The bytes of a base64 data URL: the decoding of the text after its comma.
type FromBase64 = (text: string) => Uint8Array;

export function dataUrlBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) throw new Error("The image is not a data URL.");
  const payload = dataUrl.slice(comma + 1);
  // Native where the engine has it: sheets run to many megabytes.
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: FromBase64 }).fromBase64;
  if (fromBase64) return fromBase64.call(Uint8Array, payload);
  const binary = atob(payload);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
