/*
 * Tests `start_up` through `StartupSeams`, whose replaceable functions build the context, spawn
 * the start-up thread, register services and run the app. `working_seams` gives a run where every
 * seam succeeds and counts how often the app ran. Each failure case breaks one seam and expects
 * exit code 101 and an explaining line on standard error that ends with a newline.
 */
#include "startup.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "case_names.hpp"
#include "services/registration.hpp"

namespace {

using ov::AppContext;
using ov::ShellBuilder;
using ov::StartupSeams;

// Every seam here succeeds, and `run_app` increments `*ran` so a test can check the app ran
// exactly once; `ran` must outlive the seams because the lambda keeps only the pointer.
StartupSeams working_seams(int* ran) {
    StartupSeams s;
    s.build_context = [] { return AppContext{}; };
    s.run_app = [ran](ShellBuilder&&, AppContext&&) {
        ++*ran;
        return 0;
    };
    s.register_services = [](ShellBuilder& b) {
        ov::register_services(b.services, ov::ServiceDeps{ov::user_dirs()});
    };
    return s;
}

TEST(StartUp, RegistersFileDialogSqlOpenerInThatOrder) {
    ShellBuilder b;
    ov::register_services(b.services, ov::ServiceDeps{ov::user_dirs()});
    EXPECT_EQ(b.services.names(), (std::vector<std::string>{"path", "fs", "dialog", "sql", "shell"}));
}

TEST(StartUp, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
    int ran = 0;
    auto s = working_seams(&ran);
    std::size_t seen_stack = 0;
    auto real = ov::posix_thread_spawner();
    // Wraps the real POSIX spawner so the stack size asked for is recorded while the context is
    // still built on a real thread and the app still runs.
    s.spawn = [&](std::size_t stack, std::function<void()> body) {
        seen_stack = stack;
        return real(stack, std::move(body));
    };
    EXPECT_EQ(ov::start_up(s), 0);
    // 8u * 1024 * 1024 = 8388608 bytes, the 8 MiB named in the thread-refusal message below.
    EXPECT_EQ(seen_stack, 8u * 1024 * 1024);
    EXPECT_EQ(ran, 1);
}

struct FailureCase {
    const char* name;
    std::function<void(StartupSeams&)> break_it;
    const char* stderr_line;
};

class StartUpFailure : public ::testing::TestWithParam<FailureCase> {};

// `working_seams` is set up first and then one seam is overwritten, so every other step of
// start-up stays real; standard error is captured only around `start_up`.
TEST_P(StartUpFailure, EndsWith101AndSaysWhy) {
    int ran = 0;
    auto s = working_seams(&ran);
    GetParam().break_it(s);
    ::testing::internal::CaptureStderr();
    const int code = ov::start_up(s);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 101);
    // A substring search, so text before or after the expected line does not fail the case.
    EXPECT_NE(err.find(GetParam().stderr_line), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    ::testing::Values(
        FailureCase{"ThreadRefused",
                    [](StartupSeams& s) {
                        // The spawner reports refusal by returning error text; start-up is
                        // expected to print that text after "unable to create thread with 8MiB
                        // stack: ".
                        s.spawn = [](std::size_t, const std::function<void()>&) {
                            return std::optional<std::string>(
                                "Resource temporarily unavailable (os error 11)");
                        };
                        // `ADD_FAILURE` proves `start_up` stops before running the app once the
                        // thread is refused.
                        s.run_app = [](ShellBuilder&&, AppContext&&) -> int {
                            ADD_FAILURE();
                            return 0;
                        };
                    },
                    "unable to create thread with 8MiB stack: Resource temporarily unavailable"},
        FailureCase{"ContextFails",
                    [](StartupSeams& s) {
                        // The expected line ends in "\n", so the exception's own text must not
                        // appear between the message and the newline.
                        s.build_context = []() -> AppContext {
                            throw std::runtime_error("bad label pattern");
                        };
                        s.run_app = [](ShellBuilder&&, AppContext&&) -> int {
                            ADD_FAILURE();
                            return 0;
                        };
                    },
                    "the generated application context panicked during its creation\n"},
        FailureCase{"AppFails",
                    [](StartupSeams& s) {
                        // Here the context builds; the thrown `what()` text is expected after
                        // "error while running ombrelvistan application: ".
                        s.run_app = [](ShellBuilder&&, AppContext&&) -> int {
                            throw std::runtime_error("failed to create the web view");
                        };
                    },
                    "error while running ombrelvistan application: failed to create the web view"}),
    ovtest::by_name);

}  // namespace
