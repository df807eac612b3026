#pragma once
// How commands and replies are spelled between the web view and the host:
// the script-message envelope, the raw-byte requests posted to the app's own
// scheme, and which documents count as our own page. Pure text and bytes, so
// the shell's transport stays a thin layer over it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/bridge.hpp"
#include "wire_names.hpp"

namespace ov {

// A request's headers as the shell reads them, by lower-cased name.
using Headers = std::map<std::string, std::string>;

// True when `uri` is a document of `origin` (the app's own,
// ombrelvistan://localhost), the only documents whose commands may be granted.
bool is_local_origin(std::string_view uri, std::string_view origin);

// One script message: the JSON text {"cmd": "...", "args": {...}, "key": "..."}.
// Returns the request or the text of why it could not be read; the sender's
// key (empty when there is none) goes to `key`.
std::variant<Request, std::string> parse_invoke_message(std::string_view text, std::string* key = nullptr);

// The JSON text of a successful reply's value (not of raw bytes).
std::string value_text(const Reply& reply);

// The JSON envelope the page unwraps: {"ok":true,"value":...} or
// {"ok":false,"error":"..."}. Raw bytes travel as a list of byte values here.
std::string reply_envelope(const Reply& reply);

// The command named by a request path under kIpcPath, percent-decoded;
// nothing when the path is not a command path or names no command.
std::optional<std::string> ipc_command(std::string_view path);

// The value of a header the wire names (kReplyHeader …) among headers read
// with lower-cased names; nothing when it was not sent.
std::optional<std::string> header_value(const Headers& headers, std::string_view name);

// A request of the roads that carry arguments beside a body (a POST to the
// app's scheme, the harness's lines): `args` what came as JSON (null for
// nothing), `headers` the request's headers by lower-cased name, `body` the
// raw body. Arguments sent in headers are folded into the named arguments:
// all of them as their percent-encoded JSON object (kArgsHeader), `path`
// percent-encoded (kPathHeader), `options` as JSON text, left out when it is
// no object (kOptionsHeader), `id` as text (kIdHeader) and `offset` in
// decimal (kOffsetHeader). A JSON list of byte values sent without a raw body
// is that body. Returns the request or the text of why it could not be read.
std::variant<Request, std::string> carried_request(std::string cmd, Json args, const Headers& headers,
                                                   std::optional<Bytes> body);

// A request posted to the app's scheme: a JSON body (content type
// application/json) carries the named arguments, any other body is the
// command's raw body; then as carried_request. Header names are matched
// without regard to case.
std::variant<Request, std::string> ipc_request(std::string cmd, const Headers& headers, Bytes body);

struct IpcResponse {
    int status = 200;
    std::string content_type;
    Bytes body;
};

// 200 application/octet-stream for bytes, 200 application/json for values,
// 400 text/plain with the plain error text for failures. With
// `value_as_bytes` (the page sends kReplyHeader: kReplyAsBytes) a value's
// JSON text goes labelled as bytes: the page reads it into a buffer instead
// of making a string of it (a stored picture's text runs to tens of megabytes).
IpcResponse ipc_response(Reply reply, bool value_as_bytes = false);

}  // namespace ov
