// The bridge spoken over standard input and output, one JSON object per line,
// so the page's code can be tested in Node against the real services. Dialogs
// are answered from a script and launched links are only recorded.

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/json_text.hpp"
#include "bridge/registry.hpp"
#include "config.hpp"
#include "services/desktop.hpp"
#include "services/registration.hpp"
#include "services/scripted_dialogs.hpp"

namespace ov::harness {

namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

std::string to_base64(const Bytes& bytes) {
    GString_ text(g_base64_encode(bytes.data(), bytes.size()));
    return text.get();
}

Bytes from_base64(std::string_view text) {
    Bytes out(text.size() / 4 * 3 + 3);
    gint state = 0;
    guint save = 0;
    const gsize length = g_base64_decode_step(text.data(), text.size(), out.data(), &state, &save);
    out.resize(length);
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string kind_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return "warning";
        case MessageKind::error:
            return "error";
        case MessageKind::info:
            break;
    }
    return "info";
}

class RecordingLauncher final : public UriLauncher {
public:
    std::optional<std::string> launch(const std::string& uri) override {
        std::lock_guard lock(mutex_);
        launched_.push_back(uri);
        return std::nullopt;
    }
    Json launched() const {
        std::lock_guard lock(mutex_);
        return launched_;
    }

private:
    mutable std::mutex mutex_;
    Json launched_ = Json::array();
};

// Replies come from whatever thread finished the work; each is written as one
// whole line. Counts what is still owed so the harness can wait at the end.
class Output {
public:
    void begin() {
        std::lock_guard lock(mutex_);
        ++in_flight_;
    }

    void reply(const Json& id, const Reply& r) {
        std::string line;
        // A value written as JSON text goes out as it stands, after the line's head.
        std::string_view text;
        if (!r.ok()) {
            line = dump(Json{{"id", id}, {"ok", false}, {"error", r.message()}});
        } else if (r.is_bytes()) {
            // Built by hand so a large file is not copied into a JSON value first.
            line = "{\"id\":" + dump(id) + ",\"ok\":true,\"bytes\":\"" + to_base64(r.data()) + "\"}";
        } else if (r.is_json_text()) {
            line = "{\"id\":" + dump(id) + ",\"ok\":true,\"value\":";
            text = r.text();
        } else {
            line = dump(Json{{"id", id}, {"ok", true}, {"value", r.json()}});
        }
        const std::string_view end = r.is_json_text() ? "}\n" : "\n";
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fwrite(end.data(), 1, end.size(), stdout);
        std::fflush(stdout);
        --in_flight_;
        if (in_flight_ == 0) idle_.notify_all();
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return in_flight_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int in_flight_ = 0;
};

// The harness's own commands; not part of the application's capability.
std::optional<Reply> harness_command(const Request& req, ScriptedDialogProvider& dialogs,
                                     const RecordingLauncher& launcher) {
    if (req.cmd == "harness|dialog") {
        const auto it = req.args.find("answers");
        if (it == req.args.end() || !it->is_array())
            return Reply::error("harness|dialog needs a list `answers`");
        if (auto problem = dialogs.push(*it)) return Reply::error("harness|dialog: " + *problem);
        return Reply::value(nullptr);
    }
    if (req.cmd == "harness|messages") {
        Json shown = Json::array();
        for (const auto& m : dialogs.messages())
            shown.push_back(Json{{"message", m.message}, {"title", m.title}, {"kind", kind_name(m.kind)}});
        return Reply::value(std::move(shown));
    }
    if (req.cmd == "harness|launched") return Reply::value(launcher.launched());
    return std::nullopt;
}

// A request whose line begins with its body skips the JSON lexer for it: a
// base64 text holds no quote, so the body ends at the next one. Large files
// would otherwise spend seconds being lexed character by character.
constexpr std::string_view kBodyFirst = R"({"body":")";

// The id a line begins with when it is written as requests are ({"id":N,...}), so a line
// that does not parse still gets its error under its own id.
Json leading_id(std::string_view line) {
    constexpr std::string_view head = R"({"id":)";
    if (!line.starts_with(head)) return nullptr;
    std::int64_t n = 0;
    const char* from = line.data() + head.size();
    const auto [end, ec] = std::from_chars(from, line.data() + line.size(), n);
    if (ec != std::errc{} || end == from || end == line.data() + line.size() || *end != ',') return nullptr;
    return n;
}

// Reads one request line; a line that is not a request gets an error reply.
std::optional<Request> parse_request(const std::string& line, Json& id, std::string& error) {
    std::optional<Bytes> fast_body;
    Json j;
    JsonFault fault = JsonFault::none;
    if (const auto end = line.find('"', kBodyFirst.size());
        line.starts_with(kBodyFirst) && end != std::string::npos) {
        fast_body = from_base64(std::string_view(line).substr(kBodyFirst.size(), end - kBodyFirst.size()));
        auto rest = std::string_view(line).substr(end + 1);
        if (rest.starts_with(',')) rest.remove_prefix(1);
        fault = parse_json("{" + std::string(rest), j);
    } else {
        fault = parse_json(line, j);
    }
    if (fault == JsonFault::too_deep) {
        id = leading_id(line);
        error = "harness: a request must be one JSON object per line: " + too_deep_text();
        return std::nullopt;
    }
    if (fault != JsonFault::none || !j.is_object()) {
        error = "harness: a request must be one JSON object per line";
        return std::nullopt;
    }
    if (const auto it = j.find("id"); it != j.end()) id = *it;
    const auto cmd = j.find("cmd");
    if (cmd == j.end() || !cmd->is_string()) {
        error = "harness: a request needs a string `cmd`";
        return std::nullopt;
    }
    Request req;
    req.cmd = cmd->get<std::string>();
    if (const auto it = j.find("args"); it != j.end() && !it->is_null()) req.args = std::move(*it);
    if (fast_body) {
        req.body = std::move(fast_body);
    } else if (const auto it = j.find("body"); it != j.end() && it->is_string()) {
        req.body = from_base64(it->get<std::string>());
    }
    if (const auto it = j.find("headers"); it != j.end() && it->is_object()) {
        for (const auto& [name, value] : it->items()) {
            if (value.is_string()) req.headers[lower(name)] = value.get<std::string>();
        }
    }
    return req;
}

int run() {
    const AppContext context = build_app_context();
    // No desktop behind the script: a dialog with no answer queued is cancelled.
    auto dialogs = std::make_shared<ScriptedDialogProvider>();
    auto launcher = std::make_shared<RecordingLauncher>();

    // Outlives the services, so a reply they send while shutting down still has
    // somewhere to go.
    Output out;
    ServiceRegistry registry;
    register_services(registry, ServiceDeps{user_dirs(), dialogs, launcher});

    {
        const Bridge bridge(context.capability, registry.order(), greet_invoke_handler);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            Json id = nullptr;
            std::string error;
            auto req = parse_request(line, id, error);
            out.begin();
            if (!req) {
                out.reply(id, Reply::error(error));
                continue;
            }
            if (auto own = harness_command(*req, *dialogs, *launcher)) {
                out.reply(id, *own);
                continue;
            }
            bridge.dispatch(std::move(*req), [&out, id](const Reply& r) { out.reply(id, r); });
        }
        out.wait_idle();
    }
    return 0;
}

}  // namespace

}  // namespace ov::harness

int main() {
    std::ios::sync_with_stdio(false);
    try {
        return ov::harness::run();
    } catch (const std::exception& e) {
        std::cerr << "harness: " << e.what() << "\n";
        return 1;
    }
}
