#pragma once

namespace ov {

// The whole host: registers the services, builds the context on its own
// thread, opens the window and runs the loop. Ends the process; never returns.
[[noreturn]] void run();

}  // namespace ov
