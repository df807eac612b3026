#pragma once

#include <gtk/gtk.h>

#include "startup.hpp"

namespace ov::shell {

// Main thread only. Opens the window, serves the page and runs the loop until
// the window closes (returns 0). Throws when the window or web view can't be made.
int run_application(ShellBuilder&& builder, AppContext&& context);

// Whether the machine has a GPU the web view can reach: a DRM render node.
bool has_gpu();

// Main thread only. The application's window while it is open, else null.
GtkWindow* main_window();

}  // namespace ov::shell
