#pragma once
// Moving work onto the GTK main thread from wherever a reply was produced.

#include <functional>
#include <string>

#include "bridge/bridge.hpp"

namespace ov::shell {

// Runs `work` on the main loop's thread: at once when called there, otherwise
// on the loop's next turn. Safe from any thread.
void on_main_thread(std::function<void()> work);

// A Respond for the bridge that hands its reply to `deliver` on the main
// thread, exactly once. When every copy is dropped unanswered, `deliver` still
// runs (with an error naming `cmd`), so the page's promise always settles and
// whatever `deliver` holds is released.
Respond respond_on_main(std::string cmd, std::function<void(Reply)> deliver);

}  // namespace ov::shell
