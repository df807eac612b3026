#pragma once
// The services a bridge is built from, and what each needs done before the
// process ends.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.hpp"

namespace ov {

// Services in initialisation order. Registering a name again drops the earlier
// entry and appends the new one.
class ServiceRegistry {
public:
    void add(std::shared_ptr<Service> service);
    const std::vector<std::shared_ptr<Service>>& order() const { return services_; }
    std::vector<std::string> names() const;

    // Run once the window has closed, in the order added, on the main thread.
    void on_shutdown(std::function<void()> hook) { shutdown_hooks_.push_back(std::move(hook)); }
    void shut_down() const;

private:
    std::vector<std::shared_ptr<Service>> services_;
    std::vector<std::function<void()>> shutdown_hooks_;
};

}  // namespace ov
