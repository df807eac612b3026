#include "shell/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <memory>

namespace ov::shell {

void on_main_thread(std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

class Once {
public:
    Once(std::string cmd, std::function<void(Reply)> deliver)
        : cmd_(std::move(cmd)), deliver_(std::move(deliver)) {}
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;
    ~Once() {
        if (!used_.exchange(true)) post(Reply::error("Command " + cmd_ + " ended without an answer"));
    }
    void operator()(Reply reply) {
        if (!used_.exchange(true)) post(std::move(reply));
    }

private:
    void post(Reply reply) {
        on_main_thread([deliver = std::move(deliver_), reply = std::move(reply)]() mutable {
            deliver(std::move(reply));
        });
    }
    std::string cmd_;
    std::function<void(Reply)> deliver_;
    std::atomic<bool> used_{false};
};

}  // namespace

Respond respond_on_main(std::string cmd, std::function<void(Reply)> deliver) {
    auto once = std::make_shared<Once>(std::move(cmd), std::move(deliver));
    return [once](Reply reply) { (*once)(std::move(reply)); };
}

}  // namespace ov::shell
