/*
 * Translates commands and replies between the web view and the host. A script message's JSON text
 * is parsed into a Request, along with an optional sender key. A reply is written back as an
 * ok/value or ok/error envelope. A request posted under kIpcPathPrefix becomes a Request with
 * lower-cased headers, and its body becomes either JSON arguments or raw bytes; its reply becomes
 * a status, content type and body. Read failures come back as error text in the variant rather
 * than as exceptions, and a reply that already holds JSON text is spliced in without being parsed
 * again.
 */
#include "bridge/wire.hpp"

#include <algorithm>
#include <cctype>

#include "bridge/json_text.hpp"
#include "text/percent.hpp"

namespace ov {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Taking unsigned char keeps std::tolower defined for bytes above 127; only ASCII letters
    // change.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

Json bytes_as_json(const Bytes& bytes) {
    Json list = Json::array();
    // Each byte becomes a JSON number, so the bytes 0x89 0x50 become [137,80].
    for (auto b : bytes) list.push_back(b);
    return list;
}

}  // namespace

bool is_local_origin(std::string_view uri, std::string_view origin) {
    if (!uri.starts_with(origin)) return false;
    const auto rest = uri.substr(origin.size());
    // "ombrelvistan://localhost.example/" or "...localhost:8080/" is someone else.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::variant<Request, std::string> parse_invoke_message(std::string_view text, std::string* key) {
    Json message;
    const auto fault = parse_json(text, message);
    // A nesting-depth failure gets its own text so the page learns why the message was refused.
    if (fault == JsonFault::too_deep) return "invalid bridge message: " + too_deep_text();
    if (fault != JsonFault::none || !message.is_object()) return std::string("invalid bridge message");
    const auto cmd = message.find("cmd");
    // An empty command name counts as missing.
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
        return std::string("invalid bridge message: missing command name");
    Request req;
    req.cmd = cmd->get<std::string>();
    // The key is written only when the caller passes a pointer; an absent or non-string key writes
    // an empty string.
    if (key) {
        const auto sent = message.find("key");
        *key = sent != message.end() && sent->is_string() ? sent->get<std::string>() : std::string();
    }
    const auto args = message.find("args");
    // Null arguments count as absent, so req.args keeps its default.
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object()) return "invalid arguments for command " + req.cmd + ": expected an object";
        req.args = std::move(*args);
    }
    return req;
}

std::string value_text(const Reply& reply) {
    // A reply holding JSON text is already serialized and is returned unchanged.
    if (reply.is_json_text()) return std::string(reply.text());
    // Text that is not valid UTF-8 is replaced rather than failing the reply.
    return reply.json().dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string reply_envelope(const Reply& reply) {
    // Fast path: the stored text "42" becomes {"ok":true,"value":42}; the extra reserved byte is
    // the closing brace.
    if (reply.ok() && reply.is_json_text()) {
        constexpr std::string_view head = R"({"ok":true,"value":)";
        std::string out;
        out.reserve(head.size() + reply.text().size() + 1);
        out += head;
        out += reply.text();
        out += '}';
        return out;
    }
    Json envelope = Json::object();
    envelope["ok"] = reply.ok();
    if (!reply.ok()) {
        envelope["error"] = reply.message();
    } else if (reply.is_bytes()) {
        envelope["value"] = bytes_as_json(reply.data());
    } else {
        envelope["value"] = reply.json();
    }
    // Text that is not valid UTF-8 is replaced rather than failing the reply.
    return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> ipc_command(std::string_view path) {
    if (!path.starts_with(kIpcPathPrefix)) return std::nullopt;
    auto cmd = percent_decode(path.substr(kIpcPathPrefix.size()));
    // A path of just the prefix, or one that decodes to nothing, names no command.
    if (cmd.empty()) return std::nullopt;
    return cmd;
}

std::variant<Request, std::string> ipc_request(std::string cmd,
                                               const std::map<std::string, std::string>& headers,
                                               Bytes body) {
    Request req;
    req.cmd = std::move(cmd);
    // Header names are stored lower-cased. When two names differ only in case, the one later in
    // the map's order overwrites the other.
    for (const auto& [name, value] : headers) req.headers[lower(name)] = value;
    const auto type = req.headers.find("content-type");
    // The value is compared lower-cased and by prefix, so "Application/JSON; charset=utf-8" counts
    // as JSON.
    const bool json = type != req.headers.end() && lower(type->second).starts_with("application/json");
    if (!json) {
        req.body = std::move(body);
        return req;
    }
    // An empty JSON body means no arguments, not a parse error.
    if (body.empty()) return req;
    Json args;
    const auto fault =
        parse_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), args);
    if (fault == JsonFault::too_deep)
        return "invalid arguments for command " + req.cmd + ": " + too_deep_text();
    if (fault != JsonFault::none)
        return "invalid arguments for command " + req.cmd + ": the body is not JSON";
    // A body of JSON null is treated like an empty one.
    if (args.is_null()) return req;
    if (!args.is_object()) return "invalid arguments for command " + req.cmd + ": expected an object";
    req.args = std::move(args);
    return req;
}

IpcResponse ipc_response(Reply reply, bool value_as_bytes) {
    IpcResponse out;
    if (!reply.ok()) {
        // Every failure maps to status 400, whatever the error was.
        out.status = 400;
        out.content_type = "text/plain; charset=utf-8";
        out.body.assign(reply.message().begin(), reply.message().end());
    } else if (reply.is_bytes()) {
        out.content_type = "application/octet-stream";
        // The reply is taken by value, so its bytes can be moved out.
        out.body = std::move(reply.data());
    } else {
        // value_as_bytes changes only the label; the body is the JSON text either way.
        out.content_type = value_as_bytes ? "application/octet-stream" : "application/json";
        if (reply.is_json_text()) {
            out.body.assign(reply.text().begin(), reply.text().end());
        } else {
            const auto text = value_text(reply);
            out.body.assign(text.begin(), text.end());
        }
    }
    return out;
}

}  // namespace ov
