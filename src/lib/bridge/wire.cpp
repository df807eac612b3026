#include "bridge/wire.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>

#include "bridge/json_text.hpp"
#include "text/percent.hpp"

namespace ov {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

Json bytes_as_json(const Bytes& bytes) {
    Json list = Json::array();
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
    if (fault == JsonFault::too_deep) return "invalid bridge message: " + too_deep_text();
    if (fault != JsonFault::none || !message.is_object()) return std::string("invalid bridge message");
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
        return std::string("invalid bridge message: missing command name");
    Request req;
    req.cmd = cmd->get<std::string>();
    if (key) {
        const auto sent = message.find("key");
        *key = sent != message.end() && sent->is_string() ? sent->get<std::string>() : std::string();
    }
    const auto args = message.find("args");
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object()) return "invalid arguments for command " + req.cmd + ": expected an object";
        req.args = std::move(*args);
    }
    return req;
}

std::string value_text(const Reply& reply) {
    if (reply.is_json_text()) return std::string(reply.text());
    // Text that is not valid UTF-8 is replaced rather than failing the reply.
    return reply.json().dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string reply_envelope(const Reply& reply) {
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
    if (!path.starts_with(kIpcPath)) return std::nullopt;
    auto cmd = percent_decode(path.substr(kIpcPath.size()));
    if (cmd.empty()) return std::nullopt;
    return cmd;
}

std::optional<std::string> header_value(const Headers& headers, std::string_view name) {
    const auto it = headers.find(lower(name));
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

namespace {

// How an argument is spelled in its header.
enum class Spelling { text, percent_encoded, json_object, decimal };

struct HeaderArgument {
    std::string_view header;
    std::string_view key;
    Spelling spelling;
};

// The arguments that travel one to a header beside a raw body.
constexpr HeaderArgument kHeaderArguments[] = {
    {kPathHeader, "path", Spelling::percent_encoded},
    {kOptionsHeader, "options", Spelling::json_object},
    {kIdHeader, "id", Spelling::text},
    {kOffsetHeader, "offset", Spelling::decimal},
};

// The command as its service names it ("execute_bytes"), as the faults of a header's arguments do.
std::string_view own_name(std::string_view cmd) {
    const auto bar = cmd.rfind('|');
    return bar == std::string_view::npos ? cmd : cmd.substr(bar + 1);
}

// A count written in decimal as a number, when it is one a script can hold; anything else as the
// text it is, which the command then refuses in its own words.
Json decimal(const std::string& text) {
    constexpr std::size_t kDigits = 16;
    if (text.empty() || text.size() > kDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return text;
    return std::stoull(text);
}

std::optional<Json> header_argument(const HeaderArgument& argument, const std::string& value) {
    switch (argument.spelling) {
        case Spelling::text:
            return value;
        case Spelling::percent_encoded:
            // Not checked as UTF-8 here: the command says what a path must be.
            return percent_decode(value);
        case Spelling::json_object: {
            Json parsed;
            if (parse_json(value, parsed) != JsonFault::none || !parsed.is_object()) return std::nullopt;
            return parsed;
        }
        case Spelling::decimal:
            return decimal(value);
    }
    return std::nullopt;
}

// The bytes of a JSON list of byte values.
std::optional<Bytes> byte_list(const Json& list) {
    if (!list.is_array()) return std::nullopt;
    Bytes out;
    out.reserve(list.size());
    for (const auto& v : list) {
        if (!v.is_number_integer()) return std::nullopt;
        const auto byte = v.get<std::int64_t>();
        if (byte < 0 || byte > 255) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
}

}  // namespace

std::variant<Request, std::string> carried_request(std::string cmd, Json args, const Headers& headers,
                                                   std::optional<Bytes> body) {
    Request req;
    req.cmd = std::move(cmd);
    if (!body) {
        if (auto bytes = byte_list(args)) {
            body = std::move(bytes);
            args = nullptr;
        }
    }
    req.body = std::move(body);
    const auto all = header_value(headers, kArgsHeader);
    const bool in_headers = all || std::any_of(std::begin(kHeaderArguments), std::end(kHeaderArguments),
                                               [&](const HeaderArgument& a) {
                                                   return header_value(headers, a.header).has_value();
                                               });
    // A JSON value that is no object has no names to add to, and stays as it came.
    if (!in_headers || !(args.is_object() || args.is_null())) {
        req.args = std::move(args);
        return req;
    }
    if (args.is_null()) args = Json::object();
    if (all) {
        const std::string said = "invalid arguments for command " + std::string(own_name(req.cmd)) + ": ";
        Json parsed;
        const auto fault = parse_json(percent_decode(*all), parsed);
        if (fault == JsonFault::too_deep) return said + too_deep_text();
        if (fault != JsonFault::none || !parsed.is_object()) return said + "expected an object";
        if (args.empty()) {
            args = std::move(parsed);
        } else {
            for (auto it = parsed.begin(); it != parsed.end(); ++it) args[it.key()] = std::move(it.value());
        }
    }
    for (const auto& argument : kHeaderArguments) {
        const auto value = header_value(headers, argument.header);
        if (!value) continue;
        if (auto decoded = header_argument(argument, *value))
            args[std::string(argument.key)] = std::move(*decoded);
    }
    req.args = std::move(args);
    return req;
}

std::variant<Request, std::string> ipc_request(std::string cmd, const Headers& headers, Bytes body) {
    Headers named;
    for (const auto& [name, value] : headers) named[lower(name)] = value;
    const auto type = named.find("content-type");
    const bool json = type != named.end() && lower(type->second).starts_with("application/json");
    if (!json) return carried_request(std::move(cmd), nullptr, named, std::move(body));
    Json args = Json::object();
    if (!body.empty()) {
        const auto fault =
            parse_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), args);
        if (fault == JsonFault::too_deep)
            return "invalid arguments for command " + cmd + ": " + too_deep_text();
        if (fault != JsonFault::none)
            return "invalid arguments for command " + cmd + ": the body is not JSON";
        if (args.is_null()) args = Json::object();
        if (!args.is_object()) return "invalid arguments for command " + cmd + ": expected an object";
    }
    return carried_request(std::move(cmd), std::move(args), named, std::nullopt);
}

IpcResponse ipc_response(Reply reply, bool value_as_bytes) {
    IpcResponse out;
    if (!reply.ok()) {
        out.status = 400;
        out.content_type = "text/plain; charset=utf-8";
        out.body.assign(reply.message().begin(), reply.message().end());
    } else if (reply.is_bytes()) {
        out.content_type = "application/octet-stream";
        out.body = std::move(reply.data());
    } else {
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
