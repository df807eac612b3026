// The rule for the sync service's address: HTTPS everywhere, plain HTTP only
// on this machine's loopback address, and nothing after the host and path
// that would change where the page's paths land.

const LOOPBACK = new Set(["127.0.0.1", "localhost", "[::1]"]);

/** Why the address cannot serve as the page's sync service, or undefined when it can. */
export function syncUrlProblem(address: string | undefined): string | undefined {
  if (!address) return "The sync service's address is not set";
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return `The sync service's address ${JSON.stringify(address)} is not a URL`;
  }
  if (url.protocol !== "https:" && !(url.protocol === "http:" && LOOPBACK.has(url.hostname)))
    return `The sync service's address ${address} must use https:// (plain http:// only on 127.0.0.1, localhost or [::1])`;
  if (url.username || url.password || url.search || url.hash || address.endsWith("/"))
    return `The sync service's address ${address} must be scheme, host, optional port and path, without a trailing slash`;
  return undefined;
}
