// The page's way to the host inside the web view, run before any of the
// page's own script: window.__ovIpc. Raw bytes cross as fetch bodies, never as
// typed arrays in script messages, which are copied element by element;
// requests cross as one JSON string for the same reason. Failures reject with
// the host's bare string. Arguments come as plain JSON data: the page's
// `invoke` has encoded them (toWire), and the dialog and link scripts send
// only text.
import wire from "../wire.json";

const ENDPOINT = wire.origin + wire.ipcPath;
const INVALID = "invalid reply from the host";

/**
 * Defines `win.__ovIpc`, once. `key` marks the messages as coming from our own
 * top-level document; other documents get the bridge with an empty key, and
 * their commands are refused.
 */
export function installBridge(win, key) {
  if (win.__ovIpc) return;
  const handlers = win.webkit && win.webkit.messageHandlers;
  const channel = handlers && handlers[wire.messageHandler];
  const post = channel ? channel.postMessage.bind(channel) : null;
  // Taken now: the page's own script could replace them later.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const send = win.fetch.bind(win);
  // The page's file channel, when the page's process has it; kept here and
  // taken from the window before any other script can reach it.
  const pageFiles = key !== "" && win[wire.pageFilesName];
  try {
    delete win[wire.pageFilesName];
  } catch {
    // A property the process made fixed stays; only this script holds `pageFiles`.
  }
  const plain = (e) => (typeof e === "string" ? e : String(e && e.message ? e.message : e));
  const message = (cmd, args) => stringify({ cmd, args: args ?? {}, key });
  const unwrap = (text) => {
    let envelope;
    try {
      envelope = parse(text);
    } catch {
      throw INVALID;
    }
    if (envelope && envelope.ok === true) return envelope.value;
    throw envelope && typeof envelope.error === "string" ? envelope.error : INVALID;
  };
  const invoke = async (cmd, args) => {
    if (!post) throw "native bridge unavailable";
    let text;
    try {
      text = await post(message(cmd, args));
    } catch (e) {
      throw plain(e);
    }
    return unwrap(text);
  };
  // The engine hands a reply over in small pieces; gathering them with
  // arrayBuffer() slows down more than linearly with the size, so they are
  // copied into one buffer of the announced length as they arrive.
  const bytesOf = async (response) => {
    const length = Number(response.headers.get("Content-Length"));
    if (!response.body || !Number.isSafeInteger(length) || length <= 0) {
      return new Uint8Array(await response.arrayBuffer());
    }
    const out = new Uint8Array(length);
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > length) throw INVALID;
      out.set(value, filled);
      filled += value.length;
    }
    if (filled !== length) throw INVALID;
    return out;
  };
  const invokeBytes = async (cmd, args, body, headers) => {
    const sent = {};
    let payload;
    if (body !== undefined && body !== null) {
      // Bytes only: the engine cannot hand some other bodies (a Blob) to the host.
      if (!(body instanceof ArrayBuffer || ArrayBuffer.isView(body))) throw "unexpected invoke body";
      payload = body;
      if (!headers && args) {
        if (args.path !== undefined) sent[wire.pathHeader] = encodeURIComponent(String(args.path));
        if (args.options !== undefined) sent[wire.optionsHeader] = stringify(args.options);
      }
      Object.assign(sent, headers ?? {});
      sent["Content-Type"] = "application/octet-stream";
      // The engine sends no length of its own; the host sizes its buffer by this one.
      sent[wire.bodyLengthHeader] = String(payload.byteLength);
    } else {
      payload = stringify(args ?? {});
      Object.assign(sent, headers ?? {});
      sent["Content-Type"] = "application/json";
    }
    let response;
    try {
      response = await send(ENDPOINT + encodeURIComponent(cmd), { method: "POST", body: payload, headers: sent });
    } catch (e) {
      throw plain(e);
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/octet-stream")) return bytesOf(response);
    const text = await response.text();
    if (text === "") return null;
    try {
      return parse(text);
    } catch {
      throw INVALID;
    }
  };
  // An answer and the file it handed over (-1 for none), which the page reads
  // with read(file, offset, bytes) or writes with write(…) and must close.
  const files = pageFiles
    ? Object.freeze({
        invoke: (cmd, args) =>
          new Promise((resolve, reject) => {
            pageFiles.send(message(cmd, args), (text, file) => {
              try {
                resolve({ value: unwrap(text), file });
              } catch (e) {
                if (file >= 0) pageFiles.close(file);
                reject(e);
              }
            });
          }),
        read: (file, offset, bytes) => pageFiles.read(file, offset, bytes),
        write: (file, offset, bytes) => pageFiles.write(file, offset, bytes),
        close: (file) => pageFiles.close(file),
      })
    : null;
  Object.defineProperty(win, "__ovIpc", {
    value: Object.freeze({ invoke, invokeBytes, files }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
}
