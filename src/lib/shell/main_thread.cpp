#include "shell/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace ov::shell {

// Not g_main_context_invoke: called from a worker, it runs the work right
// there whenever that worker manages to acquire the default context, which it
// can between two turns of the main loop. Replies then reached WebKit and
// JavaScriptCore from a file or SQL worker, and the process crashed inside
// JavaScriptCore. Only the loop's owner runs the work at once; every other
// thread queues it on the default context.
void on_main_thread(std::function<void()> work) {
    GMainContext* context = g_main_context_default();
    if (g_main_context_is_owner(context)) {
        work();
        return;
    }
    auto* boxed = new std::function<void()>(std::move(work));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
}

Respond respond_on_main(std::function<void(Reply)> deliver) {
    // Moved into the work, so what `deliver` holds (the engine's objects) is let go on the main
    // thread, after it ran; the bridge calls this once.
    return [deliver = std::move(deliver)](Reply reply) mutable {
        on_main_thread([deliver = std::move(deliver), reply = std::move(reply)]() mutable {
            deliver(std::move(reply));
        });
    };
}

}  // namespace ov::shell
