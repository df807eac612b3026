/*
 * Routes each page command to a service or to the host's fallback handler, and makes sure the
 * caller's callback answers at most once. dispatch checks "plugin:" commands against the
 * capability, splits the rest at the first bar into service and command, and hands the request and
 * a once-only responder to the command it finds. Any other command needs a local origin and goes
 * to the fallback. respond_once puts the callback in a shared Once, so every copy, whether held by
 * a command or by dispatch, shares one answer. Copies of a Reply share its file descriptor or JSON
 * text through shared pointers.
 */
#include "bridge/bridge.hpp"

#include <unistd.h>

#include <atomic>
#include <exception>

#include "bridge/capability.hpp"

namespace ov {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

Reply Reply::file(Json v, int fd) {
    Reply reply{Kind::value, std::move(v), {}, {}};
    // The deleter closes the descriptor when the last copy of the reply is destroyed, so any copy
    // keeps the file open.
    reply.fd_ = std::shared_ptr<const int>(new int(fd), [](const int* held) {
        ::close(*held);
        delete held;
    });
    return reply;
}

Reply Reply::json_text(std::string text) {
    Reply reply{Kind::value, {}, {}, {}};
    reply.text_ = std::make_shared<const std::string>(std::move(text));
    return reply;
}

std::string not_found(std::string_view cmd) {
    return "Command " + std::string(cmd) + " not found";
}

std::string not_allowed(std::string_view cmd) {
    return "Command " + std::string(cmd) + " not allowed by ACL";
}

Bridge::Bridge(std::shared_ptr<const Capability> capability, std::vector<std::shared_ptr<Service>> services,
               InvokeHandler fallback)
    : capability_(std::move(capability)), services_(std::move(services)), fallback_(std::move(fallback)) {}

namespace {

class Once {
public:
    Once(Respond respond, std::string unanswered)
        : respond_(std::move(respond)), unanswered_(std::move(unanswered)) {}
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;
    // When the last copy of the wrapper goes, this sends the stored error; if an answer was
    // already given, operator() drops it, and an empty `unanswered` sends nothing.
    ~Once() {
        if (!unanswered_.empty()) (*this)(Reply::error(std::move(unanswered_)));
    }
    void operator()(Reply reply) {
        // exchange lets exactly one caller through even when answers race on different threads;
        // every later call returns without responding.
        if (answered_.exchange(true)) return;
        // Let go of the callback where it answered, not wherever the last copy of this ends.
        const Respond respond = std::move(respond_);
        respond(std::move(reply));
    }

private:
    Respond respond_;
    std::string unanswered_;
    std::atomic<bool> answered_ = false;
};

}  // namespace

Respond respond_once(Respond respond, std::string unanswered) {
    auto once = std::make_shared<Once>(std::move(respond), std::move(unanswered));
    return [once](Reply reply) { (*once)(std::move(reply)); };
}

void Bridge::dispatch(Request req, Respond respond) const {
    const std::string cmd = req.cmd;
    // Kept here as well as handed to the command, so the catch below can still answer
    // when the command throws before it has.
    const Respond reply = respond_once(std::move(respond));
    try {
        if (cmd.starts_with(kPluginPrefix)) {
            if (!capability_->allows(cmd, req.window, req.local_origin)) {
                reply(Reply::error(not_allowed(cmd)));
                return;
            }
            const auto rest = std::string_view(cmd).substr(kPluginPrefix.size());
            // For "plugin:fs|exists", rest is "fs|exists", service "fs" and command "exists"; a
            // name with no bar is answered not_found.
            const auto bar = rest.find('|');
            if (bar != std::string_view::npos) {
                const auto service = rest.substr(0, bar);
                const auto command = rest.substr(bar + 1);
                for (const auto& s : services_) {
                    if (s->name() != service) continue;
                    const auto& commands = s->commands();
                    if (const auto found = commands.find(command); found != commands.end()) {
                        found->second(std::move(req), reply);
                        return;
                    }
                    // Only the first service with a matching name is searched; a command missing
                    // from it is not_found, and later services are never tried.
                    break;
                }
            }
            reply(Reply::error(not_found(cmd)));
            return;
        }
        // Our own commands come only from our own page as well.
        if (!req.local_origin) {
            reply(Reply::error(not_allowed(cmd)));
            return;
        }
        if (fallback_) {
            // A fallback returning nothing declines the command, which then falls through to
            // not_found.
            if (auto r = fallback_(req)) {
                reply(std::move(*r));
                return;
            }
        }
        reply(Reply::error(not_found(cmd)));
    } catch (const std::exception& e) {
        reply(Reply::error(e.what()));
    } catch (...) {
        reply(Reply::error("unknown error while handling " + cmd));
    }
}

std::string Bridge::init_scripts() const {
    std::string all;
    for (const auto& s : services_) {
        auto script = s->init_script();
        if (!script.empty()) {
            // Each non-empty script runs in its own function, so its declarations stay out of the
            // other services' scripts.
            all += "(function () {\n";
            all += script;
            all += "\n})();\n";
        }
    }
    return all;
}

std::optional<Reply> greet_invoke_handler(const Request& req) {
    if (req.cmd != "greet") return std::nullopt;
    const auto it = req.args.find("name");
    if (it == req.args.end() || !it->is_string()) {
        return Reply::error(
            "invalid args `name` for command `greet`: command greet missing required key name");
    }
    return Reply::value("Hello, " + it->get<std::string>() + "! You've been greeted from the native host!");
}

}  // namespace ov
