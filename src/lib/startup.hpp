#pragma once
// Process start-up without the desktop: registering the services, the context
// thread and the exit codes. The shell plugs in the part that opens the window.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "config.hpp"

namespace ov {

inline constexpr int kExitStartupFailure = 101;
inline constexpr std::size_t kContextStackSize = std::size_t{8} * 1024 * 1024;

struct ShellBuilder {
    ServiceRegistry services;
    InvokeHandler invoke;  // the shell's default dispatcher until run() replaces it
};

// Runs `body` on a new thread with the given stack size and waits for it.
// Returns the operating system's error text when the thread cannot be made.
using ThreadSpawner =
    std::function<std::optional<std::string>(std::size_t stack_size, std::function<void()> body)>;
ThreadSpawner posix_thread_spawner();

// Builds the application from the builder and the context and runs its event
// loop; returns the exit code when the loop ends, throws when building fails.
using AppRunner = std::function<int(ShellBuilder&&, AppContext&&)>;

struct StartupSeams {
    std::function<AppContext()> build_context = build_app_context;
    ThreadSpawner spawn = posix_thread_spawner();
    AppRunner run_app;
    // Fills the builder's registry with the services the page may call.
    std::function<void(ShellBuilder&)> register_services;
};

// Registers the services and the host's own commands, builds the context on a
// thread of its own (the generated context needs a deep stack) and runs the
// application with both. Returns the process exit code: the application's, or
// kExitStartupFailure when the thread, the context or the window cannot be
// made, with the reason on standard error.
int start_up(const StartupSeams& seams);

}  // namespace ov
