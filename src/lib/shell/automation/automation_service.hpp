#pragma once
// Test builds only: the service a WebDriver test talks to. No GTK here, so it
// is tested without a display.

#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "config.hpp"
#include "services/registration.hpp"
#include "services/scripted_dialogs.hpp"
#include "shell/automation/request_log.hpp"

namespace ov::shell {

// The service "e2e": `dialog` {answers: [...]} queues answers and replies with
// how many are waiting; `requests` replies with the addresses the web view has
// asked for so far, oldest first. Its start-up script keeps every uncaught
// error and unhandled rejection of the page, from its first script on, in
// `window.__ovPageErrors`, so a test can fail on any of them.
class AutomationService final : public Service {
public:
    explicit AutomationService(std::shared_ptr<ScriptedDialogProvider> dialogs,
                               const RequestLog& requests = request_log());

    std::string_view name() const override { return "e2e"; }
    std::string init_script() const override;
    const Commands& commands() const override { return commands_; }

private:
    std::shared_ptr<ScriptedDialogProvider> dialogs_;
    const RequestLog& requests_;
    Commands commands_;
};

// The application's services with `deps.dialogs` behind a script, then the
// automation service that fills it.
void register_automation_services(ServiceRegistry& registry, ServiceDeps deps);

// The application's capability with the automation commands added; only the
// test build's context carries it.
Capability automation_capability();

}  // namespace ov::shell
