/*
 * Runs start-up in a fixed order. First the services are registered and the greet handler is set.
 * Then the context is built on a spawned thread that the caller waits for. Only when both succeed
 * is the app runner given the builder and the context. Each failure writes a reason to standard
 * error and returns kExitStartupFailure.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <iostream>

namespace ov {

namespace {

// The argument points at the spawner's own `body` parameter, which stays valid only because the
// spawner joins before returning.
void* trampoline(void* arg) {
    auto* body = static_cast<std::function<void()>*>(arg);
    (*body)();
    return nullptr;
}

}  // namespace

ThreadSpawner posix_thread_spawner() {
    return [](std::size_t stack_size, std::function<void()> body) -> std::optional<std::string> {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        int rc = pthread_attr_setstacksize(&attr, stack_size);
        pthread_t th{};
        if (rc == 0) rc = pthread_create(&th, &attr, trampoline, &body);
        pthread_attr_destroy(&attr);
        if (rc != 0) return std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")";
        pthread_setname_np(th, "build-app-ctx");
        // Joining keeps `body` alive for the whole run and makes the context visible to the caller
        // afterwards.
        pthread_join(th, nullptr);
        return std::nullopt;
    };
}

int start_up(const StartupSeams& seams) {
    ShellBuilder builder;
    // A service starts threads of its own; the system may refuse them.
    try {
        if (seams.register_services) seams.register_services(builder);
    } catch (const std::exception& e) {
        std::cerr << "fatal: unable to start the native services: " << e.what() << "\n";
        return kExitStartupFailure;
    } catch (...) {
        std::cerr << "fatal: unable to start the native services\n";
        return kExitStartupFailure;
    }
    builder.invoke = greet_invoke_handler;

    std::optional<AppContext> context;
    std::string context_failure;
    bool context_failed = false;
    // The body captures locals by reference, which relies on the spawner waiting for it.
    // Exceptions are caught inside so none leaves the thread.
    auto failure = seams.spawn(kContextStackSize, [&] {
        try {
            context = seams.build_context();
        } catch (const std::exception& e) {
            context_failed = true;
            context_failure = e.what();
        } catch (...) {
            context_failed = true;
            context_failure = "unknown error";
        }
    });
    if (failure) {
        std::cerr << "fatal: unable to create thread with 8MiB stack: " << *failure << "\n";
        return kExitStartupFailure;
    }
    // An empty context without an exception also fails; context_failure is then empty.
    if (context_failed || !context) {
        std::cerr << "thread 'build-app-ctx' failed: " << context_failure << "\n";
        std::cerr << "the generated application context panicked during its creation\n";
        return kExitStartupFailure;
    }
    try {
        return seams.run_app(std::move(builder), std::move(*context));
    } catch (const std::exception& e) {
        std::cerr << "fatal: error while running " << kProductName << " application: " << e.what() << "\n";
        return kExitStartupFailure;
    }
}

}  // namespace ov
