// The system refusing threads: the host's services start threads of their
// own at start-up, and a refusal must end the program like every other
// start-up failure (code 101 and a line on standard error), never abort it.
// The refusal is real: a process limit of the user the child runs as, one
// of its own when the tests run as root (root is never limited).

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "services/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;

struct Limited {
    int status = 0;
    std::string err;
};

// The user a limited child becomes: itself, or for root a user id nothing
// else on the machine runs as (the limit counts every thread of the user).
struct Identity {
    uid_t uid;
    gid_t gid;
};

Identity child_identity() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    const auto own = static_cast<uid_t>(3'900'000 + ::getpid() % 100'000);
    return {own, own};
}

// Threads of `uid` now running on the machine.
long tasks_of(uid_t uid) {
    long count = 0;
    for (const auto& proc : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
        const std::string name = proc.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st {};
        if (::stat(proc.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
        std::error_code ec;
        for (auto it = fs::directory_iterator(proc.path() / "task", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec))
            ++count;
    }
    return count;
}

// Runs `body` in a child process that is `who` and may start `extra` threads
// beyond those its user runs now, itself included.
// `body` ends the child; its standard error is collected.
Limited run_limited(const Identity& who, long extra, const std::function<void()>& body) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        if (::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0) ::_exit(90);
        }
        const auto limit = static_cast<rlim_t>(tasks_of(who.uid) + extra);
        const rlimit lim{limit, limit};
        if (::setrlimit(RLIMIT_NPROC, &lim) != 0) ::_exit(91);
        body();
        ::_exit(92);
    }
    ::close(pipe_fds[1]);
    Limited out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.err.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    ::waitpid(pid, &out.status, 0);
    return out;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

TEST(ThreadsRefused, TheProgramEndsWith101AndALineOnStandardErrorWhereverItIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the count of a user's threads is only steady for a user of its own";
    const Identity who = child_identity();
    // A home the child's user may write to, so only the threads fail.
    char home_template[] = "/tmp/ov-nproc-XXXXXX";
    ASSERT_NE(::mkdtemp(home_template), nullptr);
    const std::string home = home_template;
    ASSERT_EQ(::chown(home.c_str(), who.uid, who.gid), 0);
    // No display: a program that gets past its threads stops at the window, with 101 too.
    std::vector<std::string> env_text = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                         "XDG_CONFIG_HOME=" + home + "/config", "TMPDIR=" + home,
                                         "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    // A copy the child's user can reach: the build folder may lie below one
    // only its owner may enter (a clone in a private temporary folder).
    std::string binary = home + "/ombrelvistan";
    fs::copy_file(OV_APP_BINARY, binary);
    fs::permissions(binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    char* argv[] = {binary.data(), nullptr};

    // The web engine's library starts a thread of its own before the program
    // runs (and ends the process when it cannot), so the first thread is
    // always left to it; every later one refused is the program's to answer.
    bool services_refused = false;
    for (long threads = 1; threads <= 12; ++threads) {
        const Limited run = run_limited(who, threads, [&] { ::execve(argv[0], argv, env.data()); });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 101)
            << "with " << threads << " thread(s) allowed: " << describe(run.status) << "; standard error:\n"
            << run.err;
        EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
        if (run.err.find("unable to start the native services") != std::string::npos) services_refused = true;
    }
    fs::remove_all(home);
    EXPECT_TRUE(services_refused) << "no limit refused the services' threads";
}

TEST(ThreadsRefused, APoolRefusedHalfWayJoinsWhatItStartedAndThrows) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the count of a user's threads is only steady for a user of its own";
    // Room for two of the four workers.
    const Limited run = run_limited(child_identity(), 2, [] {
        try {
            const ov::WorkerPool pool(4);
        } catch (const std::system_error&) {
            ::_exit(0);
        }
        ::_exit(3);
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << describe(run.status) << "\n"
                                                                       << run.err;
}

}  // namespace
