// The bridge spoken over standard input and output, one JSON object per line,
// so the page's code can be tested in Node against the real services. Dialogs
// are answered from a script and launched links are only recorded.

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/bridge.hpp"
#include "config.hpp"
#include "services/desktop.hpp"
#include "services/registration.hpp"
#include "startup.hpp"

namespace ov::harness {

namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;
using GBytes_ = std::unique_ptr<guchar, GFreeDeleter>;

std::string to_base64(const Bytes& bytes) {
    GString_ text(g_base64_encode(bytes.data(), bytes.size()));
    return text.get();
}

Bytes from_base64(const std::string& text) {
    gsize length = 0;
    GBytes_ data(g_base64_decode(text.c_str(), &length));
    return Bytes(data.get(), data.get() + length);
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

// Answers dialogs from a queue the test fills; an empty queue means the user
// cancelled. Message boxes are recorded instead of shown.
class ScriptedDialogs final : public DialogProvider {
public:
    void push(const Json& answers) {
        std::lock_guard lock(mutex_);
        for (const auto& a : answers) answers_.push_back(a);
    }

    Json messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    void open(const OpenDialogOptions&, std::function<void(std::optional<std::string>)> done) override {
        done(next_path());
    }
    void save(const SaveDialogOptions&, std::function<void(std::optional<std::string>)> done) override {
        done(next_path());
    }
    void confirm(const MessageOptions&, std::function<void(bool)> done) override {
        const auto answer = next();
        done(answer.is_boolean() && answer.get<bool>());
    }
    void message(const MessageOptions& options, std::function<void()> done) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(Json{
                {"message", options.message}, {"title", options.title}, {"kind", kind_name(options.kind)}});
        }
        done();
    }

private:
    Json next() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return nullptr;
        Json a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }
    std::optional<std::string> next_path() {
        const auto answer = next();
        if (answer.is_string()) return answer.get<std::string>();
        return std::nullopt;
    }

    mutable std::mutex mutex_;
    std::deque<Json> answers_;
    Json messages_ = Json::array();
};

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
        if (!r.ok()) {
            line = dump(Json{{"id", id}, {"ok", false}, {"error", r.message()}});
        } else if (r.is_bytes()) {
            // Built by hand so a large file is not copied into a JSON value first.
            line = "{\"id\":" + dump(id) + ",\"ok\":true,\"bytes\":\"" + to_base64(r.data()) + "\"}";
        } else {
            line = dump(Json{{"id", id}, {"ok", true}, {"value", r.json()}});
        }
        line += '\n';
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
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
std::optional<Reply> harness_command(const Request& req, ScriptedDialogs& dialogs,
                                     const RecordingLauncher& launcher) {
    if (req.cmd == "harness|dialog") {
        const auto it = req.args.find("answers");
        if (it == req.args.end() || !it->is_array())
            return Reply::error("harness|dialog needs a list `answers`");
        dialogs.push(*it);
        return Reply::value(nullptr);
    }
    if (req.cmd == "harness|messages") return Reply::value(dialogs.messages());
    if (req.cmd == "harness|launched") return Reply::value(launcher.launched());
    return std::nullopt;
}

// Reads one request line; a line that is not a request gets an error reply.
std::optional<Request> parse_request(const std::string& line, Json& id, std::string& error) {
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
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
    if (const auto it = j.find("args"); it != j.end() && !it->is_null()) req.args = *it;
    if (const auto it = j.find("body"); it != j.end() && it->is_string())
        req.body = from_base64(it->get<std::string>());
    if (const auto it = j.find("headers"); it != j.end() && it->is_object()) {
        for (const auto& [name, value] : it->items()) {
            if (value.is_string()) req.headers[lower(name)] = value.get<std::string>();
        }
    }
    return req;
}

int run() {
    const AppContext context = build_app_context();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    auto launcher = std::make_shared<RecordingLauncher>();

    ShellBuilder builder;
    register_services(builder, ServiceDeps{user_dirs(), dialogs, launcher});
    builder.invoke = greet_invoke_handler;

    Output out;
    {
        const Bridge bridge(context.capability, builder.services.order(), builder.invoke);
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
            bridge.dispatch(std::move(*req), [&out, id](Reply r) { out.reply(id, r); });
        }
        out.wait_idle();
    }
    return 0;
}

}  // namespace

}  // namespace ov::harness

int main() {
    std::ios::sync_with_stdio(false);
    return ov::harness::run();
}
