/*
 * The fixture builds the services as the application registers them and puts them behind one
 * Bridge. TempRoot owns the directory. ServiceFixture lays out the app data, config and temp
 * folders in it and hands ScriptedDialogs and RecordingLauncher to the services in place of the
 * desktop. call sends a command through call_on, which blocks until the reply arrives or ten
 * seconds pass. EXPECT_REFUSED and EXPECT_OK then check a reply's outcome and text.
 */
#pragma once
// A real Bridge with the real services over real folders in a throw-away
// directory; only the desktop (dialog answers, link launching) is scripted.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/capability.hpp"
#include "case_names.hpp"
#include "config.hpp"
#include "services/desktop.hpp"
#include "services/registration.hpp"

namespace ovtest {

namespace fs = std::filesystem;

// A directory removed again when the test ends.
class TempRoot {
public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "ov-host-XXXXXX").string();
        // mkdtemp fills in the six X's in place, hence the mutable string. The result is made
        // canonical so that paths built from it match paths resolved through links even when the
        // temp directory itself lies behind one.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(pattern);
    }
    ~TempRoot() {
        // Errors are dropped, so the destructor never throws.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Answers dialogs from a queue and records what was asked.
class ScriptedDialogs final : public ov::DialogProvider {
public:
    // Each open or save takes the next answer from the front of paths; an empty queue answers with
    // no path, as a cancelled dialog does.
    std::deque<std::optional<std::string>> paths;  // open and save answers
    std::deque<bool> confirms;
    std::vector<ov::OpenDialogOptions> opened;
    std::vector<ov::SaveDialogOptions> saved;
    std::vector<ov::MessageOptions> confirmed;
    std::vector<ov::MessageOptions> messages;

    // The answer is given at once, on the calling thread, before open returns.
    void open(const ov::OpenDialogOptions& o, std::function<void(std::optional<std::string>)> done) override {
        opened.push_back(o);
        done(next_path());
    }
    void save(const ov::SaveDialogOptions& o, std::function<void(std::optional<std::string>)> done) override {
        saved.push_back(o);
        done(next_path());
    }
    void confirm(const ov::MessageOptions& o, std::function<void(bool)> done) override {
        confirmed.push_back(o);
        bool answer = false;
        if (!confirms.empty()) {
            answer = confirms.front();
            confirms.pop_front();
        }
        done(answer);
    }
    void message(const ov::MessageOptions& o, std::function<void()> done) override {
        messages.push_back(o);
        done();
    }

private:
    std::optional<std::string> next_path() {
        if (paths.empty()) return std::nullopt;
        auto p = paths.front();
        paths.pop_front();
        return p;
    }
};

class RecordingLauncher final : public ov::UriLauncher {
public:
    std::vector<std::string> launched;
    std::optional<std::string> failure;  // what the desktop answers
    // The same failure value is returned for every launch, so one field scripts them all.
    std::optional<std::string> launch(const std::string& uri) override {
        launched.push_back(uri);
        return failure;
    }
};

struct Answer {
    ov::Reply reply;
    std::thread::id thread;
};

// Sends one command and waits for its reply.
inline Answer call_on(const ov::Bridge& bridge, ov::Request req) {
    // The promise is shared with the callback, so a reply that comes after the wait has given up
    // still fills a live promise. The replying thread is kept so tests can check where replies are
    // delivered.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    bridge.dispatch(std::move(req), [promise](ov::Reply r) {
        promise->set_value(Answer{std::move(r), std::this_thread::get_id()});
    });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "no reply within 10 s";
        // After ten seconds the test is marked failed and an error reply with no thread id is
        // returned, so the caller goes on instead of hanging.
        return Answer{ov::Reply::error("<no reply>"), {}};
    }
    return future.get();
}

inline ov::Request request(std::string cmd, ov::Json args = ov::Json::object()) {
    ov::Request r;
    r.cmd = std::move(cmd);
    r.args = std::move(args);
    return r;
}

// The services as the application registers them, over folders in `root`.
class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() {
        dirs.app_data = (root.path() / "data" / "com.ombrelvistan.app").string();
        dirs.app_config = (root.path() / "config" / "com.ombrelvistan.app").string();
        dirs.temp = (root.path() / "tmp").string();
        dirs.web_data = dirs.app_data + "/webview";
        fs::create_directories(dirs.app_data);
        fs::create_directories(dirs.temp);
        fs::create_directories(root.path() / "outside");
        start_services();
    }

    // The services over `dirs` as they stand now, in place of any started before.
    void start_services() {
        // The old bridge is released first, so its services go before new ones are registered over
        // the same folders.
        bridge.reset();
        ov::ServiceRegistry registry;
        ov::ServiceDeps deps;
        deps.dirs = dirs;
        deps.dialogs = dialogs;
        deps.launcher = launcher;
        ov::register_services(registry, deps);
        bridge =
            std::make_unique<ov::Bridge>(std::make_shared<const ov::Capability>(ov::standard_capability()),
                                         registry.order(), ov::greet_invoke_handler);
    }

    ov::Reply call(ov::Request req) { return call_on(*bridge, std::move(req)).reply; }
    ov::Reply call(std::string cmd, ov::Json args = ov::Json::object()) {
        return call(request(std::move(cmd), std::move(args)));
    }

    std::string app(const std::string& rest) const { return dirs.app_data + "/" + rest; }
    std::string outside(const std::string& rest) const { return (root.path() / "outside" / rest).string(); }

    TempRoot root;
    ov::Dirs dirs;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::unique_ptr<ov::Bridge> bridge;
};

// Expects a failure with exactly this text.
#define EXPECT_REFUSED(reply, text)                \
    do {                                           \
        const ov::Reply& r_ = (reply);             \
        EXPECT_FALSE(r_.ok()) << r_.json().dump(); \
        EXPECT_EQ(r_.message(), (text));           \
    } while (0)

// Binds the reply once to a reference, so the expression is evaluated a single time, and prints
// the error text on failure.
#define EXPECT_OK(reply)                      \
    do {                                      \
        const ov::Reply& r_ = (reply);        \
        EXPECT_TRUE(r_.ok()) << r_.message(); \
    } while (0)

}  // namespace ovtest
