#pragma once
// Which services the host offers, in the order start-up registers them.

#include <memory>

#include "config.hpp"
#include "services/desktop.hpp"
#include "startup.hpp"

namespace ov {

struct ServiceDeps {
    Dirs dirs;
    std::shared_ptr<DialogProvider> dialogs;  // GTK in the application, scripted in tests
    std::shared_ptr<UriLauncher> launcher;
};

// Steps 2 to 6 of start-up: dialog, file, dialog again, SQL, opener. The
// second dialog registration replaces the first, so the effective order is
// file, dialog, SQL, opener.
void register_services(ShellBuilder& builder, const ServiceDeps& deps);

}  // namespace ov
