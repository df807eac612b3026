// The list of temporary files of writes outside the data folder: a process
// that ends before its write is done (here a child that ends with _exit, as
// a killed one would, without unwinding) leaves them to the next start,
// which removes exactly those and nothing else.

#include "services/temp_register.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "service_fixture.hpp"
#include "services/file_io.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void spill(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct Folders {
    ovtest::TempRoot root;
    fs::path data = root.path() / "data";
    fs::path lists = data / "unfinished-writes";
    fs::path user = root.path() / "Documents";
    Folders() {
        fs::create_directories(data);
        fs::create_directories(user);
    }
    std::shared_ptr<ov::TempRegister> reg() const {
        return std::make_shared<ov::TempRegister>(lists.string(), data.string());
    }
};

// Runs `body` in a child process that then ends without unwinding, as a
// killed process does; answers the temporary files it made.
std::vector<std::string> in_killed_process(const std::function<std::vector<std::string>()>& body) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        for (const auto& path : body()) out += path + "\n";
        (void)::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> paths;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        paths.push_back(text.substr(at, end - at));
    return paths;
}

// A temporary file beside `target`, listed, left as a killed write leaves it.
std::vector<std::string> left_temps(const Folders& f, const std::vector<fs::path>& targets) {
    return in_killed_process([&] {
        auto reg = f.reg();
        std::vector<std::string> made;
        for (const auto& target : targets) {
            // Never freed: the process dies with it open.
            auto* tmp = new ov::TempFile(ov::temp_beside(target.string(), reg));
            (void)::write(tmp->fd.get(), "half", 4);
            made.push_back(tmp->path);
        }
        return made;
    });
}

TEST(TempRegister, ANextStartRemovesTheTemporaryFilesOfAKilledWrite) {
    Folders f;
    const auto temps = left_temps(f, {f.user / "Deck.ombrelvistan", f.user / "cards.zip"});
    ASSERT_EQ(temps.size(), 2u);
    for (const auto& t : temps) ASSERT_TRUE(fs::exists(t)) << t;
    spill(f.user / "notes.txt", "mine");

    EXPECT_EQ(f.reg()->sweep(), 2u);
    EXPECT_EQ(names_in(f.user), std::vector<std::string>{"notes.txt"});
    // The dead list went with them.
    EXPECT_EQ(names_in(f.lists), std::vector<std::string>{});
}

TEST(TempRegister, AFinishedWriteLeavesNothingListed) {
    Folders f;
    {
        auto reg = f.reg();
        auto tmp = ov::temp_beside((f.user / "Deck.ombrelvistan").string(), reg);
        ASSERT_GE(tmp.fd.get(), 0);
        ASSERT_EQ(names_in(f.lists).size(), 1u);
        ASSERT_EQ(::rename(tmp.path.c_str(), (f.user / "Deck.ombrelvistan").c_str()), 0);
    }
    EXPECT_EQ(names_in(f.lists), std::vector<std::string>{});
    EXPECT_EQ(names_in(f.user), std::vector<std::string>{"Deck.ombrelvistan"});
}

TEST(TempRegister, WritesInsideTheDataFolderAreNotListed) {
    Folders f;
    auto reg = f.reg();
    fs::create_directories(f.data / "user-projects" / "Deck");
    const auto tmp = ov::temp_beside((f.data / "user-projects" / "Deck" / "Deck.db").string(), reg);
    ASSERT_GE(tmp.fd.get(), 0);
    EXPECT_FALSE(fs::exists(f.lists));
}

TEST(TempRegister, TheListOfARunningProcessIsLeftAlone) {
    Folders f;
    auto running = f.reg();
    auto tmp = ov::temp_beside((f.user / "Deck.ombrelvistan").string(), running);
    ASSERT_GE(tmp.fd.get(), 0);
    EXPECT_EQ(f.reg()->sweep(), 0u);
    EXPECT_TRUE(fs::exists(tmp.path));
    EXPECT_EQ(names_in(f.lists).size(), 1u);
}

// What becomes of a listed file before the next start; whether that start removes it.
struct Change {
    const char* name;
    std::function<void(const fs::path& temp, const Folders&)> change;
    bool removed;
};

class ListedFile : public ::testing::TestWithParam<Change> {};

TEST_P(ListedFile, IsRemovedOnlyWhileItIsWhatWasListed) {
    Folders f;
    const auto temps = left_temps(f, {f.user / "Deck.ombrelvistan"});
    ASSERT_EQ(temps.size(), 1u);
    const fs::path temp = temps[0];
    GetParam().change(temp, f);
    const auto before = names_in(f.user);

    f.reg()->sweep();
    auto after = names_in(f.user);
    if (GetParam().removed) {
        auto expected = before;
        std::erase(expected, temp.filename().string());
        EXPECT_EQ(after, expected);
    } else {
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(names_in(f.lists), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListedFile,
    ::testing::Values(
        Change{"Untouched", [](const fs::path&, const Folders&) {}, true},
        // Made while the listed one still exists, so it is surely another inode.
        Change{"ReplacedByAnotherFileOfItsName",
               [](const fs::path& temp, const Folders& f) {
                   spill(f.user / "other", "someone else's");
                   fs::rename(f.user / "other", temp);
               },
               false},
        Change{"ReplacedByALink",
               [](const fs::path& temp, const Folders& f) {
                   spill(f.user / "precious", "keep");
                   fs::remove(temp);
                   fs::create_symlink(f.user / "precious", temp);
               },
               false},
        Change{"RenamedOverItsTargetByHand",
               [](const fs::path& temp, const Folders& f) { fs::rename(temp, f.user / "Deck.ombrelvistan"); },
               false},
        Change{"GoneAlready", [](const fs::path& temp, const Folders&) { fs::remove(temp); }, false}),
    ovtest::by_name);

// Lists written by something else name files that are not our temporary
// files, or say nothing usable: none of those files is touched.
TEST(TempRegister, ListedNamesThatAreNotTemporaryFilesAreKept) {
    Folders f;
    const fs::path mine = f.user / "Deck.ombrelvistan";
    const fs::path lookalike = f.user / ".Deck.ombrelvistan.ov-abc";  // too short a tail
    const fs::path relative = ".x.ov-ABCDEF";
    spill(mine, "mine");
    spill(lookalike, "mine too");
    struct stat st {};
    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
    struct stat st2 {};
    ASSERT_EQ(::stat(lookalike.c_str(), &st2), 0);
    fs::create_directories(f.lists);
    auto line = [](const std::string& path, const struct stat& s) {
        return R"({"add":")" + path + R"(","dev":)" + std::to_string(s.st_dev) + R"(,"ino":)" +
               std::to_string(s.st_ino) + "}\n";
    };
    spill(f.lists / "writes-forged.list", line(mine.string(), st) + line(lookalike.string(), st2) +
                                              line(relative.string(), st) + "not json\n" + R"({"add":")" +
                                              mine.string() + R"("})" + "\n");
    EXPECT_EQ(f.reg()->sweep(), 0u);
    EXPECT_EQ(names_in(f.user), (std::vector<std::string>{".Deck.ombrelvistan.ov-abc", "Deck.ombrelvistan"}));
}

TEST(TempRegister, TemporaryNamesAreThoseTheFileServiceGives) {
    EXPECT_TRUE(ov::is_temp_name(".Deck.ombrelvistan.ov-a1B2c3"));
    EXPECT_TRUE(ov::is_temp_name(".x.ov-ZZZZZZ"));
    for (const char* name : {"Deck.ombrelvistan", ".ov-a1B2c3", "..ov-a1B2c3", ".x.ov-a1B2c", ".x.ov-a1B2c3d",
                             ".x.ov-a1B2c!", "x.ov-a1B2c3", ".x.ovXa1B2c3"})
        EXPECT_FALSE(ov::is_temp_name(name)) << name;
}

}  // namespace
