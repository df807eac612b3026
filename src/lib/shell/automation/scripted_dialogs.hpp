#pragma once
// Test builds only: dialogs a WebDriver test answers ahead of time. The test
// queues answers with the command `plugin:e2e|dialog`; each open, save or
// confirm dialog takes the next one, and with none queued the real dialog is
// shown, so a test can still drive the desktop's own chooser. Message boxes are
// never scripted. No GTK here: the queue is tested without a display.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "bridge/capability.hpp"
#include "services/desktop.hpp"
#include "services/registration.hpp"
#include "shell/automation/request_log.hpp"
#include "startup.hpp"

namespace ov::shell {

class ScriptedDialogProvider final : public DialogProvider {
public:
    explicit ScriptedDialogProvider(std::shared_ptr<DialogProvider> real) : real_(std::move(real)) {}

    // Appends `answers` (each an absolute path, null for cancelling, or a
    // boolean for a confirmation). Returns the problem, queueing nothing, when
    // one of them is none of these.
    std::optional<std::string> push(const Json& answers);
    std::size_t pending() const;

    void open(const OpenDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void save(const SaveDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void confirm(const MessageOptions& options, std::function<void(bool)> done) override;
    void message(const MessageOptions& options, std::function<void()> done) override;

private:
    std::optional<Json> next();
    // A queued answer for a file dialog, or nothing when the real one must show.
    std::optional<std::optional<std::string>> next_path(std::string_view dialog);

    std::shared_ptr<DialogProvider> real_;
    mutable std::mutex mutex_;
    std::deque<Json> answers_;
};

// The service "e2e": `dialog` {answers: [...]} queues answers and replies with
// how many are waiting; `requests` replies with the addresses the web view has
// asked for so far, oldest first. Its start-up script keeps every uncaught
// error and unhandled rejection of the page, from its first script on, in
// `window.__ovPageErrors`, so a test can fail on any of them.
class AutomationService final : public Service {
public:
    explicit AutomationService(std::shared_ptr<ScriptedDialogProvider> dialogs,
                               const RequestLog& requests = request_log())
        : dialogs_(std::move(dialogs)), requests_(requests) {}

    std::string_view name() const override { return "e2e"; }
    std::string init_script() const override;
    void handle(std::string_view command, Request req, Respond respond) override;

private:
    std::shared_ptr<ScriptedDialogProvider> dialogs_;
    const RequestLog& requests_;
};

// The application's services with `deps.dialogs` behind a script, then the
// automation service that fills it.
void register_automation_services(ShellBuilder& builder, ServiceDeps deps);

// The application's capability with the automation commands added; only the
// test build's context carries it.
Capability automation_capability();

}  // namespace ov::shell
