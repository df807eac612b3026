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

// The path service first, as the shell's own, then the plugins: file, dialog,
// SQL, opener. Their order is the order their start-up scripts run in the page
// (the dialogs' replaces alert and confirm, the opener's routes links to the
// desktop). One file scope serves the file and dialog services, so a path
// picked in a dialog becomes one the file commands may touch. A missing dialog
// provider or launcher makes those commands fail cleanly.
void register_services(ServiceRegistry& registry, const ServiceDeps& deps);

}  // namespace ov
