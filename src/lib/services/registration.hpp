#pragma once
// Which services the host offers, in the order start-up registers them.

#include "config.hpp"
#include "startup.hpp"

namespace ov {

struct ServiceDeps {
    Dirs dirs;
};

// Steps 2 to 6 of start-up: dialog, file, dialog again, SQL, opener. The
// second dialog registration replaces the first, so the effective order is
// file, dialog, SQL, opener.
void register_services(ShellBuilder& builder, const ServiceDeps& deps);

}  // namespace ov
