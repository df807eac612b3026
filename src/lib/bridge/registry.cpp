/*
 * Stores services by name, replacing any same-named entry, and runs the shutdown hooks in the
 * order they were added.
 */
#include "bridge/registry.hpp"

namespace ov {

void ServiceRegistry::add(std::shared_ptr<Service> service) {
    // Re-adding a name moves it to the end: adding a, b, then a again leaves b, a.
    std::erase_if(services_, [&](const auto& s) { return s->name() == service->name(); });
    services_.push_back(std::move(service));
}

std::vector<std::string> ServiceRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(services_.size());
    for (const auto& s : services_) out.emplace_back(s->name());
    return out;
}

void ServiceRegistry::shut_down() const {
    for (const auto& hook : shutdown_hooks_) hook();
}

}  // namespace ov
