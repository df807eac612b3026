#pragma once
// Moving work onto the GTK main thread from wherever a reply was produced.

#include <functional>

#include "bridge/bridge.hpp"

namespace ov::shell {

// Runs `work` on the main loop's thread: at once when called there, otherwise
// on the loop's next turn. Safe from any thread.
void on_main_thread(std::function<void()> work);

// A Respond for the bridge that hands its reply to `deliver` on the main
// thread. The bridge answers each command once, an unanswered one too.
Respond respond_on_main(std::function<void(Reply)> deliver);

}  // namespace ov::shell
