#pragma once
// The opener service ("shell"): hands web, mail and telephone links to the
// desktop's default handler; its start-up script routes the page's
// target="_blank" links there instead of navigating the web view.

#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "services/desktop.hpp"

namespace ov {

// What an address must look like before anything is started.
inline constexpr std::string_view kOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

class OpenerService final : public Service {
public:
    explicit OpenerService(std::shared_ptr<UriLauncher> launcher);

    std::string_view name() const override { return "shell"; }
    std::string init_script() const override;
    const Commands& commands() const override { return commands_; }

private:
    std::shared_ptr<UriLauncher> launcher_;
    Commands commands_;
};

void register_opener_service(ServiceRegistry& registry, std::shared_ptr<UriLauncher> launcher);

// True when `address` may be handed to the desktop.
bool may_open(const std::string& address);

}  // namespace ov
