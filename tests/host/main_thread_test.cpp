#include "shell/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/capability.hpp"

namespace {

// Workers answer while the loop turns as fast as it can, so there are many
// moments between two turns in which the default context is free to take.
// Work handed over in such a moment must still wait for the loop's thread:
// replies touch WebKit and JavaScriptCore, which only that thread may use.
TEST(MainThread, WorkFromWorkersRunsOnlyOnTheLoopsThread) {
    const auto loop_thread = std::this_thread::get_id();
    constexpr int kWorkers = 4;
    constexpr int kEach = 50'000;
    std::atomic<int> elsewhere{0};
    std::atomic<int> ran{0};
    for (int round = 0; round < 4; ++round) {
        ran = 0;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&] {
                for (int i = 0; i < kEach; ++i) {
                    ov::shell::on_main_thread([&] {
                        if (std::this_thread::get_id() != loop_thread) ++elsewhere;
                        ++ran;
                    });
                }
            });
        }
        while (ran < kWorkers * kEach) g_main_context_iteration(nullptr, FALSE);
        for (auto& w : workers) w.join();
    }
    EXPECT_EQ(elsewhere, 0);
}

TEST(MainThread, TheLoopsOwnWorkRunsAtOnce) {
    // Inside a turn of the loop, as a signal handler is.
    bool ran = false;
    GSource* source = g_idle_source_new();
    auto body = [](gpointer data) -> gboolean {
        bool& flag = *static_cast<bool*>(data);
        ov::shell::on_main_thread([&flag] { flag = true; });
        EXPECT_TRUE(flag);
        return G_SOURCE_REMOVE;
    };
    g_source_set_callback(source, body, &ran, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    while (!ran) g_main_context_iteration(nullptr, TRUE);
}

// A service whose one command lets go of its answer on a thread of its own without answering.
class Forgetful final : public ov::Service {
public:
    Forgetful() {
        commands_ = {
            {"read_file", [](const ov::Request&, ov::Respond respond) {
                 std::thread([r = std::move(respond)]() mutable { auto gone = std::move(r); }).join();
             }}};
    }
    std::string_view name() const override { return "fs"; }
    const ov::Commands& commands() const override { return commands_; }

private:
    ov::Commands commands_;
};

TEST(MainThread, ARespondDroppedUnansweredStillDeliversOnTheLoopsThread) {
    const auto loop_thread = std::this_thread::get_id();
    auto capability = std::make_shared<ov::Capability>();
    capability->grant("plugin:fs|read_file", ov::Grant{{"main"}, true});
    const ov::Bridge bridge(capability, {std::make_shared<Forgetful>()}, nullptr);
    std::atomic<bool> delivered{false};
    std::thread::id where;
    std::string error;
    ov::Request req;
    req.cmd = "plugin:fs|read_file";
    bridge.dispatch(std::move(req), ov::shell::respond_on_main([&](const ov::Reply& reply) {
                        where = std::this_thread::get_id();
                        error = reply.ok() ? "" : reply.message();
                        delivered = true;
                    }));
    while (!delivered) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(where, loop_thread);
    EXPECT_EQ(error, "Command plugin:fs|read_file ended without an answer");
}

}  // namespace
