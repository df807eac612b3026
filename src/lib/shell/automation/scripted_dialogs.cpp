/*
 * Queues a test's answers for open, save and confirm dialogs and hands them out oldest first,
 * falling back to the wrapped real provider when the queue is empty. push checks a whole list
 * before appending any of it, and next takes one answer under the mutex. next_path and confirm
 * turn an answer that doesn't fit the dialog into a cancel, noted on standard error. The file also
 * holds the e2e service's start-up error recorder, its command dispatch and the registration that
 * puts the scripted provider ahead of the real one.
 */
#include "shell/automation/scripted_dialogs.hpp"

#include <iostream>

namespace ov::shell {

namespace {

// Null and booleans always pass; a string passes only when it starts with '/': "/tmp/a.pdf"
// passes, "a.pdf" is refused, and numbers, lists and objects are refused with their JSON.
std::optional<std::string> answer_problem(const Json& answer) {
    if (answer.is_null() || answer.is_boolean()) return std::nullopt;
    if (!answer.is_string()) return "a scripted answer is a path, null or a boolean, not " + answer.dump();
    // A chooser never answers with a relative path; the file commands would
    // resolve one against whatever folder the process runs in.
    if (!answer.get<std::string>().starts_with('/'))
        return "a scripted path must be absolute: " + answer.get<std::string>();
    return std::nullopt;
}

// Runs before the page's own scripts. Each entry: {kind, message, stack}.
constexpr const char* kErrorRecorder = R"js(
  if (window.__ovPageErrors) return;
  const seen = [];
  Object.defineProperty(window, "__ovPageErrors", { value: seen, enumerable: false });
  const text = (value) => {
    try {
      if (value instanceof Error) return String(value.message);
      return typeof value === "string" ? value : JSON.stringify(value) ?? String(value);
    } catch {
      return String(value);
    }
  };
  window.addEventListener("error", (event) => {
    seen.push({
      kind: "error",
      message: text(event.error ?? event.message),
      stack: (event.error && event.error.stack) || `${event.filename}:${event.lineno}:${event.colno}`,
    });
  });
  // What the page writes to its console as an error, for a test to show when it fails.
  const logged = [];
  Object.defineProperty(window, "__ovConsoleErrors", { value: logged, enumerable: false });
  const original = console.error.bind(console);
  console.error = (...parts) => {
    logged.push(parts.map((part) => (part instanceof Error ? `${part.name}: ${part.message}` : text(part))).join(" "));
    original(...parts);
  };
  window.addEventListener("unhandledrejection", (event) => {
    seen.push({ kind: "unhandledrejection", message: text(event.reason), stack: (event.reason && event.reason.stack) || "" });
  });
)js";

}  // namespace

std::string AutomationService::init_script() const {
    return kErrorRecorder;
}

// The check runs before the lock, as it reads only the argument; an empty list passes and queues
// nothing.
std::optional<std::string> ScriptedDialogProvider::push(const Json& answers) {
    if (!answers.is_array()) return "the answers must be a list";
    for (const auto& a : answers) {
        if (auto problem = answer_problem(a)) return problem;
    }
    std::lock_guard lock(mutex_);
    for (const auto& a : answers) answers_.push_back(a);
    return std::nullopt;
}

std::size_t ScriptedDialogProvider::pending() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::optional<Json> ScriptedDialogProvider::next() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    Json a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

// Three outcomes: the outer optional is empty when nothing is queued (show the real dialog); it
// holds a path for a string; it holds an empty inner optional, a cancel, for null or a boolean.
std::optional<std::optional<std::string>> ScriptedDialogProvider::next_path(std::string_view dialog) {
    auto answer = next();
    if (!answer) return std::nullopt;
    // Any string goes through unchecked here, since push admitted only absolute paths.
    if (answer->is_string()) return std::optional<std::string>(answer->get<std::string>());
    // The script and the page disagree about which dialog comes next; cancel
    // rather than hang on a real dialog nobody is there to answer.
    if (answer->is_boolean())
        std::cerr << "scripted answer " << answer->dump() << " does not fit a " << dialog
                  << " dialog: cancelled\n";
    // Null is a cancel the test asked for, so only a boolean is reported.
    return std::optional<std::string>();
}

void ScriptedDialogProvider::open(const OpenDialogOptions& options,
                                  std::function<void(std::optional<std::string>)> done) {
    // A queued answer, even a cancel, ends the call; the real dialog shows only when nothing is
    // queued, and with no real provider the result is a cancel.
    if (auto answer = next_path("open")) return done(std::move(*answer));
    if (real_) return real_->open(options, std::move(done));
    done(std::nullopt);
}

void ScriptedDialogProvider::save(const SaveDialogOptions& options,
                                  std::function<void(std::optional<std::string>)> done) {
    if (auto answer = next_path("save")) return done(std::move(*answer));
    if (real_) return real_->save(options, std::move(done));
    done(std::nullopt);
}

void ScriptedDialogProvider::confirm(const MessageOptions& options, std::function<void(bool)> done) {
    if (auto answer = next()) {
        if (answer->is_string())
            std::cerr << "scripted answer " << answer->dump()
                      << " does not fit a confirm dialog: cancelled\n";
        // Only `true` confirms: `[null]` or a path both give false, the path also noted on
        // standard error.
        return done(answer->is_boolean() && answer->get<bool>());
    }
    if (real_) return real_->confirm(options, std::move(done));
    done(false);
}

// Message boxes never take a queued answer, so messages between scripted dialogs don't shift the
// queue; with no real provider and no callback nothing happens.
void ScriptedDialogProvider::message(const MessageOptions& options, std::function<void()> done) {
    if (real_) return real_->message(options, std::move(done));
    if (done) done();
}

void AutomationService::handle(std::string_view command, Request req, Respond respond) {
    if (command == "requests") return respond(Reply::value(Json(requests_.entries())));
    // Any other command name replies not found with the full `req.cmd`.
    if (command != "dialog") return respond(Reply::error(not_found(req.cmd)));
    const auto it = req.args.find("answers");
    if (it == req.args.end()) return respond(Reply::error("e2e|dialog needs a list `answers`"));
    if (auto problem = dialogs_->push(*it)) return respond(Reply::error("e2e|dialog: " + *problem));
    respond(Reply::value(dialogs_->pending()));
}

// The real dialogs are moved into the scripted provider first, so the services register_services
// makes and the e2e service share that one queue.
void register_automation_services(ShellBuilder& builder, ServiceDeps deps) {
    auto scripted = std::make_shared<ScriptedDialogProvider>(std::move(deps.dialogs));
    deps.dialogs = scripted;
    register_services(builder, deps);
    builder.services.add(std::make_shared<AutomationService>(scripted));
}

// The standard grants stay and the two e2e commands are added.
Capability automation_capability() {
    Capability c = Capability::standard();
    c.grant("plugin:e2e|dialog", Grant{{"main"}, true});
    c.grant("plugin:e2e|requests", Grant{{"main"}, true});
    return c;
}

}  // namespace ov::shell
