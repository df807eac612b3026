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

namespace ov {

// Path prefix of raw-byte requests posted to the app's own scheme.
inline constexpr std::string_view kIpcPathPrefix = "/__ov_ipc/";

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

// The command named by a request path under kIpcPathPrefix, percent-decoded;
// nothing when the path is not a command path or names no command.
std::optional<std::string> ipc_command(std::string_view path);

// A raw-byte request: a JSON body (content type application/json) carries the
// named arguments, any other body is the command's raw body. Header names are
// lower-cased. Returns the request or the text of why it could not be read.
std::variant<Request, std::string> ipc_request(std::string cmd,
                                               const std::map<std::string, std::string>& headers, Bytes body);

struct IpcResponse {
    int status = 200;
    std::string content_type;
    Bytes body;
};

// 200 application/octet-stream for bytes, 200 application/json for values,
// 400 text/plain with the plain error text for failures. With
// `value_as_bytes` a value's JSON text goes labelled as bytes: the page reads
// it into a buffer instead of making a string of it (a stored picture's text
// runs to tens of megabytes).
IpcResponse ipc_response(Reply reply, bool value_as_bytes = false);

// The request header by which the page asks for a value's JSON text as bytes.
inline constexpr const char* kReplyAsBytesHeader = "x-ov-reply";

}  // namespace ov
