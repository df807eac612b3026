/*
 * Gives the test build's "e2e" service its two commands and its start-up script, and sets it among
 * the application's services. The constructor fills a command table whose handlers read the shared
 * request log or push answers into the scripted dialog provider. register_automation_services
 * wraps the real dialogs in that provider before any other service is made, so every service and
 * the e2e service share one queue. automation_capability extends the standard capability with the
 * two e2e commands.
 */
#include "shell/automation/automation_service.hpp"

#include "bridge/capability.hpp"
#include "services/registration.hpp"

namespace ov::shell {

namespace {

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
  // The engine's notice that a resize observer's callback changed sizes again
  // within the frame is no failure of the page: the observers hear of it in
  // the next frame, as the standard lets them.
  const resizeNotice = /^ResizeObserver loop (completed with undelivered notifications|limit exceeded)/;
  window.addEventListener("error", (event) => {
    if (!event.error && resizeNotice.test(String(event.message))) return;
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

// The script returns at once when `window.__ovPageErrors` already exists, so a second run in the
// same window adds no second set of listeners.
std::string AutomationService::init_script() const {
    return kErrorRecorder;
}

AutomationService::AutomationService(std::shared_ptr<ScriptedDialogProvider> dialogs,
                                     const RequestLog& requests)
    : dialogs_(std::move(dialogs)), requests_(requests) {
    // The handlers capture `this`, so the table is only usable while this service lives.
    commands_ = {
        {"requests", [this](const Request&,
                            const Respond& respond) { respond(Reply::value(Json(requests_.entries()))); }},
        {"dialog",
         [this](const Request& req, const Respond& respond) {
             // Without `answers` the reply is an error and nothing is queued.
             const auto it = req.args.find("answers");
             if (it == req.args.end()) {
                 respond(Reply::error("e2e|dialog needs a list `answers`"));
                 return;
             }
             // push checks every answer before queueing any, so `["/a", 3]` queues nothing, not
             // even "/a".
             if (auto problem = dialogs_->push(*it)) {
                 respond(Reply::error("e2e|dialog: " + *problem));
                 return;
             }
             // The count includes answers left from earlier calls: two calls of one answer each,
             // with no dialog between, reply 1, then 2.
             respond(Reply::value(dialogs_->pending()));
         }},
    };
}

// The scripted provider must replace `deps.dialogs` before register_services runs, or the services
// made there would keep the real dialogs and never see a queued answer.
void register_automation_services(ServiceRegistry& registry, ServiceDeps deps) {
    auto scripted = std::make_shared<ScriptedDialogProvider>(std::move(deps.dialogs));
    deps.dialogs = scripted;
    register_services(registry, deps);
    registry.add(std::make_shared<AutomationService>(scripted));
}

// Starts from the standard capability, so the test build keeps every grant the application has.
Capability automation_capability() {
    Capability c = standard_capability();
    c.grant("plugin:e2e|dialog", Grant{{"main"}, true});
    c.grant("plugin:e2e|requests", Grant{{"main"}, true});
    return c;
}

}  // namespace ov::shell
