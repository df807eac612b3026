#pragma once
// Which services the host offers, in the order start-up registers them.

#include <memory>

#include "bridge/registry.hpp"
#include "config.hpp"
#include "services/desktop.hpp"

namespace ov {

struct ServiceDeps {
    Dirs dirs;
    std::shared_ptr<DialogProvider> dialogs = nullptr;  // GTK in the application, scripted in tests
    std::shared_ptr<UriLauncher> launcher = nullptr;
};

// The shell's own path service, then steps 2 to 6 of start-up: dialog, file,
// dialog again, SQL, opener. The second dialog registration replaces the
// first, so the effective order of the services is file, dialog, SQL, opener.
// A missing dialog provider or launcher makes those commands fail cleanly.
void register_services(ServiceRegistry& registry, const ServiceDeps& deps);

}  // namespace ov
