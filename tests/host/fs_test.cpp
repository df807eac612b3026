/*
 * Tests the fs commands through ServiceFixture's bridge, checking the replies and then the disk
 * itself. Whole-file writes arrive as a body with a percent-encoded path header and replace the
 * target only when complete. Reading is covered by ranged reads, stat versions and descriptors
 * opened for the page. Rename is tested within one file system and, where a second one can be
 * mounted or found, across two. Part writes follow open_write, then write_part, or part_file plus
 * wrote_part, then commit_write or abort_write; scope, argument and OS failures each have their
 * own message format.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>

#include "service_fixture.hpp"
#include "services/part_writes.hpp"

namespace {

namespace fs = ovtest::fs;
using ov::Json;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the text as bytes, truncating anything already there.
void spill(const std::string& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class FsCommands : public ovtest::ServiceFixture {
protected:
    // Builds a write the way the page sends one: raw bytes as the body, the path percent-encoded
    // in a header, and "{}" as options.
    ov::Request write_request(const std::string& path, ov::Bytes body) {
        auto req = ovtest::request("plugin:fs|write_file");
        req.body = std::move(body);
        req.headers["path"] = encode(path);
        req.headers["options"] = "{}";
        return req;
    }

    // As the page's encodeURIComponent would send it.
    static std::string encode(const std::string& s) {
        // Letters, digits and -_.!~*'() pass through unchanged. Every other byte becomes '%' plus
        // two uppercase hex digits, high nibble first: a space (0x20) becomes "%20" and '/' (0x2F)
        // "%2F". Non-ASCII characters are encoded byte by byte from their UTF-8 form.
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : s) {
            if (std::isalnum(c) ||
                std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }
};

TEST_F(FsCommands, WritesAndReadsRawBytes) {
    // The space and the non-ASCII letter exercise the header's decoding.
    const std::string p = app("user-projects/Mein Spiel ü/deck.db");
    fs::create_directories(fs::path(p).parent_path());
    // Zero, 255 and newline bytes check that nothing is treated as text.
    const ov::Bytes bytes{0, 1, 2, 255, 254, '\n', 0};
    EXPECT_OK(call(write_request(p, bytes)));
    const auto r = call("plugin:fs|read_file", {{"path", p}});
    ASSERT_TRUE(r.ok()) << r.message();
    // read_file answers with raw bytes, not JSON.
    ASSERT_TRUE(r.is_bytes());
    EXPECT_EQ(r.data(), bytes);
}

TEST_F(FsCommands, WriteReplacesTheWholeFile) {
    const std::string p = app("settings.json");
    spill(p, "a much longer earlier content");
    // A shorter write leaves no tail of the earlier, longer content, and an empty body empties the
    // file.
    EXPECT_OK(call(write_request(p, {'n', 'e', 'w'})));
    EXPECT_EQ(slurp(p), "new");
    EXPECT_OK(call(write_request(p, {})));
    EXPECT_EQ(slurp(p), "");
}

// A write that fails part-way (here: past the file-size limit, as a full disk
// would) must leave the earlier file whole and no temporary file behind.
TEST_F(FsCommands, AFailedWriteKeepsTheEarlierFile) {
    const std::string p = app("archive.ombrelvistan");
    spill(p, "the earlier archive");
    // Permissions are set to 0640 so a later step can check that replacement keeps them.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the write simply fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes, well below the 64 KiB write that follows.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto r = call(write_request(p, ov::Bytes(std::size_t{64} * 1024, 7)));
    // The limit is restored right after the call, so no later step runs under it.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().starts_with("failed to write bytes to file at path: " + p + " with error: "))
        << r.message();
    EXPECT_EQ(slurp(p), "the earlier archive");
    // The folder holds one entry, the target, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(p).parent_path()), fs::directory_iterator{}), 1);
    // A successful replacement keeps the file's permissions.
    EXPECT_OK(call(write_request(p, {'o', 'k'})));
    EXPECT_EQ(slurp(p), "ok");
    // Masking with perms::all drops bits outside the permission set before comparing.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FsCommands, WriteTakesAJsonListOfBytesToo) {
    const std::string p = app("list.bin");
    // The list [104, 105, 0, 255] must land as exactly those four bytes: "hi", a NUL and 0xFF.
    auto req = ovtest::request("plugin:fs|write_file", Json::array({104, 105, 0, 255}));
    req.headers["path"] = encode(p);
    EXPECT_OK(call(req));
    EXPECT_EQ(slurp(p), std::string("hi\0\xff", 4));
}

TEST_F(FsCommands, WriteIgnoresOptionsThatDoNotParse) {
    auto req = write_request(app("o.txt"), {'o', 'k'});
    // Unparseable options and missing options both behave as empty options.
    req.headers["options"] = "{not json";
    EXPECT_OK(call(req));
    req = write_request(app("p.txt"), {'o', 'k'});
    req.headers.erase("options");
    EXPECT_OK(call(req));
    EXPECT_EQ(slurp(app("p.txt")), "ok");
}

// Appending builds a file piece by piece in place; anything but `true` replaces it whole as before.
TEST_F(FsCommands, WriteAppendsWhenAsked) {
    const std::string p = app("staged.db-wal");
    auto piece = [&](ov::Bytes body, const char* options) {
        auto req = write_request(p, std::move(body));
        req.headers["options"] = options;
        return call(req);
    };
    // "ab" then "c" appended give "abc". "yes" is not true, so "d" replaces everything, and false
    // replaces again with "e". Appending "x" then gives "ex".
    EXPECT_OK(piece({'a', 'b'}, R"({"append":true})"));
    EXPECT_OK(piece({'c'}, R"({"append":true})"));
    EXPECT_EQ(slurp(p), "abc");
    EXPECT_OK(piece({'d'}, R"({"append":"yes"})"));
    EXPECT_EQ(slurp(p), "d");
    EXPECT_OK(piece({'e'}, R"({"append":false})"));
    EXPECT_EQ(slurp(p), "e");
    EXPECT_OK(piece({'x'}, R"({"append":true})"));
    EXPECT_EQ(slurp(p), "ex");
    // Appending is bound by the same scope as replacing: the outside target is refused and never
    // created.
    auto out = write_request(outside("w"), {1});
    out.headers["options"] = R"({"append":true})";
    EXPECT_REFUSED(call(out), "forbidden path: " + outside("w"));
    EXPECT_FALSE(fs::exists(outside("w")));
}

TEST_F(FsCommands, RenameMovesFilesAndFoldersWithinTheScope) {
    fs::create_directories(app("staging/abc"));
    spill(app("staging/abc/deck.db"), "db");
    // A whole folder moves, and its old path is gone.
    EXPECT_OK(call("plugin:fs|rename", {{"oldPath", app("staging/abc")}, {"newPath", app("deck")}}));
    EXPECT_EQ(slurp(app("deck/deck.db")), "db");
    EXPECT_FALSE(fs::exists(app("staging/abc")));
    // A file replaces one of the same name, as a write would.
    spill(app("deck/new.db"), "newer");
    EXPECT_OK(call("plugin:fs|rename", {{"oldPath", app("deck/new.db")}, {"newPath", app("deck/deck.db")}}));
    EXPECT_EQ(slurp(app("deck/deck.db")), "newer");
    // A folder that holds anything is never replaced.
    fs::create_directories(app("other"));
    spill(app("other/keep"), "keep");
    fs::create_directories(app("staging/x"));
    // The target folder holds "keep", so the rename fails with the operation and both paths named,
    // and "keep" survives.
    const auto r = call("plugin:fs|rename", {{"oldPath", app("staging/x")}, {"newPath", app("other")}});
    EXPECT_TRUE(r.message().starts_with("failed to rename old path: " + app("staging/x") +
                                        " to new path: " + app("other") + " with error: "))
        << r.message();
    EXPECT_EQ(slurp(app("other/keep")), "keep");
}

// A folder the scope admits on a file system apart from the data folder's: a file system mounted
// inside the data folder where this may mount one, else the temporary folder moved to /dev/shm when
// that is one apart (the scope admits the temporary folder's direct children).
class AcrossFileSystems : public FsCommands {
protected:
    void SetUp() override {
        // First choice: a tmpfs mounted inside the data folder, which needs the right to mount.
        const fs::path mount_point = app("elsewhere");
        fs::create_directories(mount_point);
        // "size=16m" caps the tmpfs; the largest file used below is 3 MiB.
        if (::mount("ov-host-test", mount_point.c_str(), "tmpfs", 0, "size=16m") == 0) {
            mounted_ = mount_point;
            elsewhere_ = mount_point;
            return;
        }
        // mkdtemp replaces the six X's in place, so the string itself serves as its buffer.
        std::string shm = "/dev/shm/ov-host-XXXXXX";
        // Used only when /dev/shm is on another device than the data folder. dirs.temp is pointed
        // at it and the services restarted, so the scope admits its direct children.
        if (device(dirs.app_data) != device("/dev/shm") && ::mkdtemp(shm.data())) {
            shm_ = shm;
            elsewhere_ = shm;
            dirs.temp = shm;
            start_services();
            return;
        }
        GTEST_SKIP() << "no second file system: mounting one needs root, and /dev/shm is not apart from "
                     << dirs.app_data;
    }
    // The bridge is dropped first so the services let go of the file system before it is detached.
    // MNT_DETACH detaches the mount at once even if it is still busy.
    void TearDown() override {
        bridge.reset();
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing during teardown.
        if (!shm_.empty()) fs::remove_all(shm_, ec);
    }

    static dev_t device(const fs::path& path) {
        struct stat st {};
        // A failed stat gives device 0.
        return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
    }
    std::string there(const std::string& name) const { return (elsewhere_ / name).string(); }
    // Names in a folder left by a move: its temporary files and folders.
    static std::vector<std::string> leftovers(const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Any name containing ".ov-" counts as a temporary left behind by a move.
            if (name.find(".ov-") != std::string::npos) found.push_back(name);
        }
        return found;
    }

    fs::path elsewhere_;
    std::string mounted_;
    std::string shm_;
};

TEST_F(AcrossFileSystems, RenameMovesFilesAndFoldersAsWithinOne) {
    // Guards the premise that the two folders really lie on different devices.
    ASSERT_NE(device(elsewhere_), device(dirs.app_data));
    const auto rename = [&](const std::string& from, const std::string& to) {
        return call("plugin:fs|rename", {{"oldPath", from}, {"newPath", to}});
    };
    // An import's unpacked folder, with a folder and a link inside, into the projects folder.
    fs::create_directories(app("staging/abc/images"));
    spill(app("staging/abc/deck.db"), "db");
    // 3 << 20 gives 3 MiB of 'p'.
    spill(app("staging/abc/images/art.png"), std::string(3 << 20, 'p'));
    fs::permissions(app("staging/abc/deck.db"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("images/art.png", app("staging/abc/art"));
    EXPECT_OK(rename(app("staging/abc"), there("deck")));
    EXPECT_EQ(slurp(there("deck/deck.db")), "db");
    EXPECT_EQ(slurp(there("deck/images/art.png")), std::string(3 << 20, 'p'));
    // Across devices the folder is copied, so the permissions and the relative link target must
    // carry over, and the source must go.
    EXPECT_EQ(fs::status(there("deck/deck.db")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::read_symlink(there("deck/art")), "images/art.png");
    EXPECT_FALSE(fs::exists(app("staging/abc")));

    // A file the other way, replacing one of the same name.
    spill(there("new.db"), "newer");
    spill(app("deck.db"), "older");
    EXPECT_OK(rename(there("new.db"), app("deck.db")));
    EXPECT_EQ(slurp(app("deck.db")), "newer");
    EXPECT_FALSE(fs::exists(there("new.db")));

    // A folder that holds anything is not replaced, and the copy made for it goes again.
    fs::create_directories(app("other"));
    spill(app("other/keep"), "keep");
    fs::create_directories(there("x"));
    spill(there("x/f"), "f");
    const auto r = rename(there("x"), app("other"));
    // The message reports the OS's text and number for a non-empty folder. The source and its file
    // stay, and no partial copy remains on either side.
    EXPECT_EQ(r.message(), "failed to rename old path: " + there("x") + " to new path: " + app("other") +
                               " with error: Directory not empty (os error 39)");
    EXPECT_EQ(slurp(app("other/keep")), "keep");
    EXPECT_EQ(slurp(there("x/f")), "f");
    EXPECT_EQ(leftovers(dirs.app_data), std::vector<std::string>{});
    EXPECT_EQ(leftovers(elsewhere_), std::vector<std::string>{});
}

TEST_F(FsCommands, RenameJudgesBothEnds) {
    spill(app("inside"), "inside");
    spill(outside("secret"), "secret");
    // app("linked") points at the outside folder, so any path through it leads out of the scope.
    fs::create_directory_symlink(root.path() / "outside", app("linked"));
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", app("inside")}, {"newPath", outside("moved")}}),
                   "forbidden path: " + outside("moved"));
    // A destination through the link is refused even though its text starts inside the data
    // folder.
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", app("inside")}, {"newPath", app("linked/moved")}}),
                   "forbidden path: " + app("linked/moved"));
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", outside("secret")}, {"newPath", app("taken")}}),
                   "forbidden path: " + outside("secret"));
    // A missing newPath is an argument error, raised before any file is touched.
    EXPECT_REFUSED(
        call("plugin:fs|rename", {{"oldPath", app("inside")}}),
        "invalid args `newPath` for command `rename`: command rename missing required key newPath");
    EXPECT_EQ(slurp(app("inside")), "inside");
    EXPECT_EQ(slurp(outside("secret")), "secret");
    EXPECT_FALSE(fs::exists(app("taken")));
    EXPECT_FALSE(fs::exists(outside("moved")));
    // A link is moved as the link, not as what it points at.
    EXPECT_OK(call("plugin:fs|rename", {{"oldPath", app("linked")}, {"newPath", app("relinked")}}));
    EXPECT_TRUE(fs::is_symlink(app("relinked")));
    EXPECT_EQ(slurp(outside("secret")), "secret");
}

TEST_F(FsCommands, WriteRequestErrors) {
    // A JSON body in place of raw bytes is refused even with the path header set.
    auto no_body = ovtest::request("plugin:fs|write_file", {{"path", app("x")}});
    no_body.headers["path"] = encode(app("x"));
    EXPECT_REFUSED(call(no_body), "unexpected invoke body");

    // 256 is outside a byte's range, so the whole list is refused.
    auto bad_list = ovtest::request("plugin:fs|write_file", Json::array({1, 256}));
    bad_list.headers["path"] = encode(app("x"));
    EXPECT_REFUSED(call(bad_list), "unexpected invoke body");

    auto texts = ovtest::request("plugin:fs|write_file", Json::array({"a"}));
    texts.headers["path"] = encode(app("x"));
    EXPECT_REFUSED(call(texts), "unexpected invoke body");

    auto no_path = write_request(app("x"), {1});
    no_path.headers.erase("path");
    EXPECT_REFUSED(call(no_path), "missing file path");

    auto broken = write_request(app("x"), {1});
    // The header decodes to bytes that do not form UTF-8.
    broken.headers["path"] = encode(app("")) + "%FF%FE";
    EXPECT_REFUSED(call(broken), "path is not a valid UTF-8");

    // None of the refused writes created the file.
    EXPECT_FALSE(fs::exists(app("x")));
}

TEST_F(FsCommands, FileSystemFailuresNameTheOperationAndPath) {
    spill(app("plain"), "x");
    fs::create_directories(app("folder/inner"));
    struct Case {
        const char* cmd;
        Json args;
        std::string text;
    };
    // Each message names the operation and path, then the OS's text and error number. remove of a
    // missing path fails at its metadata step. mkdir fails on an existing folder, and on a/b when
    // recursive is false. remove without recursive refuses a folder with contents.
    const Case cases[] = {
        {"read_file",
         {{"path", app("missing")}},
         "failed to open file at path: " + app("missing") +
             " with error: No such file or directory (os error 2)"},
        {"read_file",
         {{"path", app("folder")}},
         "failed to open file at path: " + app("folder") + " with error: Is a directory (os error 21)"},
        {"read_dir",
         {{"path", app("missing")}},
         "failed to read directory at path: " + app("missing") +
             " with error: No such file or directory (os error 2)"},
        {"read_dir",
         {{"path", app("plain")}},
         "failed to read directory at path: " + app("plain") + " with error: Not a directory (os error 20)"},
        {"mkdir",
         {{"path", app("folder")}},
         "failed to create directory at path: " + app("folder") + " with error: File exists (os error 17)"},
        {"mkdir",
         {{"path", app("a/b")}, {"options", {{"recursive", false}}}},
         "failed to create directory at path: " + app("a/b") +
             " with error: No such file or directory (os error 2)"},
        {"mkdir",
         {{"path", app("plain/sub")}, {"options", {{"recursive", true}}}},
         "failed to create directory at path: " + app("plain/sub") +
             " with error: Not a directory (os error 20)"},
        {"remove",
         {{"path", app("missing")}},
         "failed to get metadata of path: " + app("missing") +
             " with error: No such file or directory (os error 2)"},
        {"remove",
         {{"path", app("folder")}},
         "failed to remove path: " + app("folder") + " with error: Directory not empty (os error 39)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
        EXPECT_REFUSED(call(std::string("plugin:fs|") + c.cmd, c.args), c.text);
    }
    // The non-recursive remove left the folder and its contents in place.
    EXPECT_TRUE(fs::exists(app("folder/inner")));
}

TEST_F(FsCommands, WriteFailuresOpeningAndWriting) {
    // A write does not create missing parent folders.
    EXPECT_REFUSED(call(write_request(app("no/such/dir/f"), {1})),
                   "failed to open file at path: " + app("no/such/dir/f") +
                       " with error: No such file or directory (os error 2)");
    // The device that is always full, allowed the way a save dialog allows a path.
    dialogs->paths.push_back("/dev/full");
    ASSERT_EQ(call("plugin:dialog|save").json(), "/dev/full");
    EXPECT_REFUSED(
        call(write_request("/dev/full", {1, 2, 3})),
        "failed to write bytes to file at path: /dev/full with error: No space left on device (os error 28)");
}

TEST_F(FsCommands, MkdirRecursiveAndExists) {
    const Json recursive = {{"recursive", true}};
    EXPECT_EQ(call("plugin:fs|exists", {{"path", app("user-projects")}}).json(), false);
    EXPECT_OK(call("plugin:fs|mkdir", {{"path", app("user-projects/a/b")}, {"options", recursive}}));
    // A second recursive mkdir of the same path also succeeds.
    EXPECT_OK(call("plugin:fs|mkdir", {{"path", app("user-projects/a/b")}, {"options", recursive}}));
    EXPECT_TRUE(fs::is_directory(app("user-projects/a/b")));
    EXPECT_EQ(call("plugin:fs|exists", {{"path", app("user-projects/a")}}).json(), true);
    // A missing direct child of the temporary folder is in scope and simply answers false.
    EXPECT_EQ(call("plugin:fs|exists", {{"path", dirs.temp + "/nothing"}}).json(), false);
}

TEST_F(FsCommands, MkdirOfAppDataWhenItIsMissing) {
    // Removes the data folder and its parent, so the recursive mkdir must create the whole chain.
    fs::remove_all(fs::path(dirs.app_data).parent_path());
    EXPECT_OK(call("plugin:fs|mkdir", {{"path", app("user-projects")}, {"options", {{"recursive", true}}}}));
    EXPECT_TRUE(fs::is_directory(app("user-projects")));
}

TEST_F(FsCommands, ReadDirListsOneLevelWithFlags) {
    // "deeper" must not appear, because read_dir lists one level only.
    fs::create_directories(app("p/folder/deeper"));
    spill(app("p/file.db"), "x");
    // The link's target is a regular file, yet its entry reports only isSymlink, so entries are
    // not followed.
    fs::create_symlink(app("p/file.db"), app("p/link"));
    const auto r = call("plugin:fs|read_dir", {{"path", app("p")}});
    ASSERT_TRUE(r.ok()) << r.message();
    std::map<std::string, Json> by_name;
    for (const auto& e : r.json()) by_name[e["name"].get<std::string>()] = e;
    ASSERT_EQ(by_name.size(), 3u) << r.json().dump();
    EXPECT_EQ(by_name["folder"].dump(),
              R"({"name":"folder","isDirectory":true,"isFile":false,"isSymlink":false})");
    EXPECT_EQ(by_name["file.db"].dump(),
              R"({"name":"file.db","isDirectory":false,"isFile":true,"isSymlink":false})");
    EXPECT_EQ(by_name["link"].dump(),
              R"({"name":"link","isDirectory":false,"isFile":false,"isSymlink":true})");
}

TEST_F(FsCommands, ReadDirOfANameThatIsNotUtf8) {
    // 0xFF never occurs in UTF-8, so this name cannot be decoded as is.
    spill(app(std::string("bad\xff")), "x");
    const auto r = call("plugin:fs|read_dir", {{"path", dirs.app_data}});
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r.json().size(), 1u);
    // The bad byte comes back as U+FFFD, encoded EF BF BD, so the reply can be dumped as JSON.
    EXPECT_EQ(r.json()[0]["name"], "bad\xEF\xBF\xBD");
    EXPECT_NO_THROW((void)r.json().dump());
}

TEST_F(FsCommands, RemoveFilesFoldersAndLinks) {
    fs::create_directories(app("proj/images"));
    spill(app("proj/images/a.png"), "x");
    spill(app("single"), "x");
    spill(outside("kept"), "precious");
    // One link to an outside file, and one inside proj to the whole outside folder.
    fs::create_symlink(outside("kept"), app("link-out"));
    fs::create_directory_symlink(root.path() / "outside", app("proj/dir-out"));

    EXPECT_OK(call("plugin:fs|remove", {{"path", app("single")}}));
    EXPECT_FALSE(fs::exists(app("single")));
    // Removing a link removes the link only.
    EXPECT_OK(call("plugin:fs|remove", {{"path", app("link-out")}}));
    EXPECT_FALSE(fs::is_symlink(app("link-out")));
    // The recursive removal takes proj along with its folder link, but what the link points at is
    // kept.
    EXPECT_OK(call("plugin:fs|remove", {{"path", app("proj")}, {"options", {{"recursive", true}}}}));
    EXPECT_FALSE(fs::exists(app("proj")));
    EXPECT_EQ(slurp(outside("kept")), "precious");
}

TEST_F(FsCommands, OutsideTheScopeNothingIsTouched) {
    spill(outside("secret"), "secret");
    fs::create_directory_symlink(root.path() / "outside", app("linked"));
    fs::create_directories(dirs.temp + "/nested");
    struct Case {
        std::string cmd;
        std::string path;
    };
    // Paths directly outside, through the linked folder, climbing with "..", and one level below a
    // direct child of the temporary folder.
    const Case cases[] = {
        {"exists", outside("secret")},
        {"exists", app("linked/secret")},
        {"read_file", outside("secret")},
        {"read_file", app("../com.ombrelvistan.app-evil/x")},
        {"read_dir", outside("")},
        {"read_dir", app("linked")},
        {"mkdir", outside("made")},
        {"mkdir", app("linked/made")},
        {"mkdir", dirs.temp + "/nested/made"},
        {"remove", outside("secret")},
        {"remove", app("linked/secret")},
    };
    for (const auto& c : cases) {
        // Every case passes recursive true, so a recursive mkdir or remove is refused just as a
        // plain one is.
        EXPECT_REFUSED(call("plugin:fs|" + c.cmd, {{"path", c.path}, {"options", {{"recursive", true}}}}),
                       "forbidden path: " + c.path);
    }
    EXPECT_REFUSED(call(write_request(app("linked/new.db"), {1})), "forbidden path: " + app("linked/new.db"));
    EXPECT_REFUSED(call(write_request(outside("secret"), {1})), "forbidden path: " + outside("secret"));
    EXPECT_EQ(slurp(outside("secret")), "secret");
    EXPECT_FALSE(fs::exists(outside("made")));
    EXPECT_FALSE(fs::exists(outside("new.db")));
    EXPECT_FALSE(fs::exists(dirs.temp + "/nested/made"));
}

TEST_F(FsCommands, TempChildrenOnly) {
    // A direct child of the temporary folder may be written, and the folder itself listed, but
    // nothing deeper.
    EXPECT_OK(call(write_request(dirs.temp + "/export.zip", {1})));
    EXPECT_OK(call("plugin:fs|read_dir", {{"path", dirs.temp}}));
    fs::create_directories(dirs.temp + "/sub");
    EXPECT_REFUSED(call(write_request(dirs.temp + "/sub/f", {1})), "forbidden path: " + dirs.temp + "/sub/f");
}

TEST_F(FsCommands, ArgumentErrors) {
    // Argument errors name the argument and the command, then the reason.
    EXPECT_REFUSED(call("plugin:fs|exists"),
                   "invalid args `path` for command `exists`: command exists missing required key path");
    EXPECT_REFUSED(call("plugin:fs|read_file", {{"path", 7}}),
                   "invalid args `path` for command `read_file`: invalid type: number, expected a string");
    // recursive must be a boolean; a string refuses the whole command.
    EXPECT_FALSE(call("plugin:fs|mkdir", {{"path", app("m")}, {"options", {{"recursive", "yes"}}}}).ok());
    EXPECT_FALSE(fs::exists(app("m")));
}

TEST_F(FsCommands, RepliesFromAWorkerNotTheDispatchingThread) {
    // call_on reports the thread that delivered the reply.
    const auto answer =
        ovtest::call_on(*bridge, ovtest::request("plugin:fs|exists", {{"path", dirs.app_data}}));
    EXPECT_TRUE(answer.reply.ok());
    EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST_F(FsCommands, ManyCommandsAtOnce) {
    std::vector<std::future<ov::Reply>> replies;
    for (int i = 0; i < 50; ++i) {
        // The callback has to be copyable, so it holds a shared promise; each reply fulfils its
        // own future.
        auto promise = std::make_shared<std::promise<ov::Reply>>();
        replies.push_back(promise->get_future());
        // All 50 writes are dispatched before any reply is awaited; file i holds the single byte
        // i.
        bridge->dispatch(write_request(app("f" + std::to_string(i)), {static_cast<std::uint8_t>(i)}),
                         [promise](ov::Reply r) { promise->set_value(std::move(r)); });
    }
    for (auto& f : replies) EXPECT_TRUE(f.get().ok());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(slurp(app("f" + std::to_string(i))), std::string(1, static_cast<char>(i)));
}

// Ranges read only what they ask for; a range past the end reads nothing.
TEST_F(FsCommands, ReadsARangeAndTellsTheSizeAndVersion) {
    const std::string p = app("range.bin");
    spill(p, "0123456789");
    // The lambda also checks for success, so a failed range read is reported rather than compared
    // as empty.
    const auto range = [&](ov::Json options) {
        const auto r = call("plugin:fs|read_file", {{"path", p}, {"options", std::move(options)}});
        EXPECT_TRUE(r.ok()) << r.message();
        return std::string(r.data().begin(), r.data().end());
    };
    // On "0123456789": offset 2 with length 3 gives "234", and offset 8 with length 5 is clipped
    // to "89". Offset 20 gives nothing, offset 7 without a length reads to the end, and length 0
    // reads nothing.
    EXPECT_EQ(range({{"offset", 2}, {"length", 3}}), "234");
    EXPECT_EQ(range({{"offset", 8}, {"length", 5}}), "89");
    EXPECT_EQ(range({{"offset", 20}, {"length", 5}}), "");
    EXPECT_EQ(range({{"offset", 7}}), "789");
    EXPECT_EQ(range({{"length", 0}}), "");
    // A negative offset and a fractional length are refused.
    EXPECT_FALSE(call("plugin:fs|read_file", {{"path", p}, {"options", {{"offset", -1}}}}).ok());
    EXPECT_FALSE(call("plugin:fs|read_file", {{"path", p}, {"options", {{"length", 1.5}}}}).ok());
    const auto before = call("plugin:fs|stat", {{"path", p}});
    ASSERT_TRUE(before.ok()) << before.message();
    EXPECT_EQ(before.json()["size"], 10);
    // Two stats of the unchanged file agree in every field.
    EXPECT_EQ(call("plugin:fs|stat", {{"path", p}}).json(), before.json());
    // Replaced by a file of the same size: another version.
    spill(p + ".new", "9876543210");
    fs::rename(p + ".new", p);
    const auto after = call("plugin:fs|stat", {{"path", p}});
    EXPECT_EQ(after.json()["size"], 10);
    EXPECT_NE(after.json()["version"], before.json()["version"]);
    // stat of a folder fails.
    EXPECT_FALSE(call("plugin:fs|stat", {{"path", dirs.app_data}}).ok());
    EXPECT_REFUSED(call("plugin:fs|stat", {{"path", outside("x")}}), "forbidden path: " + outside("x"));
}

std::string read_descriptor(int fd) {
    // Reads up to 64 bytes from offset 0 with pread, which leaves the descriptor's position alone;
    // an error or an empty file gives "".
    std::string out(64, '\0');
    const ssize_t n = ::pread(fd, out.data(), out.size(), 0);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

TEST_F(FsCommands, OpensAFileForThePageToReadItself) {
    const std::string p = app("opened.bin");
    spill(p, "the bytes");
    int fd = -1;
    {
        // optional lets the reply be destroyed partway through the scope.
        std::optional<ov::Reply> r = call("plugin:fs|open_read", {{"path", p}});
        ASSERT_TRUE(r->ok()) << r->message();
        // open_read answers with the same JSON as stat, alongside the descriptor.
        EXPECT_EQ(r->json(), call("plugin:fs|stat", {{"path", p}}).json());
        fd = r->descriptor();
        ASSERT_GE(fd, 0);
        // Replaced meanwhile: the open file is still the one that was read.
        spill(p + ".new", "other");
        fs::rename(p + ".new", p);
        // A copy of the reply keeps the file open after the first one goes.
        const ov::Reply copy = *r;
        r.reset();
        // The descriptor still reads the content that was opened, not the file that replaced it.
        EXPECT_EQ(read_descriptor(copy.descriptor()), "the bytes");
        // The descriptor is marked close-on-exec.
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    // The last reply holding it closed it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    // A plain read_file reply carries no descriptor.
    EXPECT_EQ(call("plugin:fs|read_file", {{"path", p}}).descriptor(), -1);
    EXPECT_REFUSED(call("plugin:fs|open_read", {{"path", dirs.app_data}}),
                   "failed to open file at path: " + dirs.app_data + " with error: not a regular file");
    EXPECT_FALSE(call("plugin:fs|open_read", {{"path", app("missing.bin")}}).ok());
    EXPECT_REFUSED(call("plugin:fs|open_read", {{"path", outside("x")}}), "forbidden path: " + outside("x"));
}

// Writes in parts: parts land at their offsets in any order, and only the
// commit puts the whole file under its name.
class PartWriteCommands : public FsCommands {
public:
    // Returns the write's id, or "" when opening failed.
    std::string open(const std::string& path, std::uint64_t size) {
        const auto r = call("plugin:fs|open_write", {{"path", path}, {"size", size}});
        EXPECT_TRUE(r.ok()) << r.message();
        return r.ok() ? r.json().get<std::string>() : "";
    }
    // The body carries the bytes; id and offset travel as headers.
    ov::Reply part(const std::string& id, std::uint64_t offset, const std::string& text) {
        auto req = ovtest::request("plugin:fs|write_part");
        req.body = ov::Bytes(text.begin(), text.end());
        req.headers["id"] = id;
        req.headers["offset"] = std::to_string(offset);
        return call(std::move(req));
    }
    // A part the page writes into the write's own file, then tells the host of.
    ov::Reply part_through_file(const std::string& id, std::uint64_t offset, const std::string& text) {
        // part_file hands out a descriptor to the write's own file.
        auto file = call("plugin:fs|part_file", {{"id", id}});
        if (!file.ok()) return file;
        if (::pwrite(file.descriptor(), text.data(), text.size(), static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(text.size())) {
            ADD_FAILURE() << "pwrite failed";
        }
        return told(id, offset, text.size());
    }
    ov::Reply told(const std::string& id, std::uint64_t offset, std::uint64_t length) {
        // wrote_part tells the host which range the page wrote by itself.
        return call("plugin:fs|wrote_part", {{"id", id}, {"offset", offset}, {"length", length}});
    }
    ov::Reply commit(const std::string& id) { return call("plugin:fs|commit_write", {{"id", id}}); }
    ov::Reply abort(const std::string& id) { return call("plugin:fs|abort_write", {{"id", id}}); }
    // What the folder holds: the target's content, or "-" without it, and no temporary file.
    std::string folder_holds(const std::string& path) {
        // Anything in the folder besides the target fails the test.
        for (const auto& item : fs::directory_iterator(fs::path(path).parent_path())) {
            if (item.path() != fs::path(path)) ADD_FAILURE() << "left behind: " << item.path();
        }
        return fs::exists(path) ? slurp(path) : "-";
    }
};

TEST_F(PartWriteCommands, PartsInAnyOrderReplaceTheFileOnCommit) {
    const std::string p = app("out/archive.ombrelvistan");
    fs::create_directories(fs::path(p).parent_path());
    spill(p, "the earlier archive");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    // Size 10: parts go to 6..9 and 0..2, then an empty part at 3, then 3..5. The target changes
    // only at commit.
    const auto id = open(p, 10);
    EXPECT_OK(part(id, 6, "ghij"));
    EXPECT_OK(part(id, 0, "abc"));
    // An empty part at 3 covers nothing, so "def" at 3 does not overlap it.
    EXPECT_OK(part(id, 3, ""));
    EXPECT_OK(part(id, 3, "def"));
    EXPECT_EQ(slurp(p), "the earlier archive");
    EXPECT_OK(commit(id));
    EXPECT_EQ(folder_holds(p), "abcdefghij");
    // The commit keeps the earlier file's permissions.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A commit ends the write.
    EXPECT_FALSE(part(id, 0, "x").ok());
    EXPECT_FALSE(commit(id).ok());
    // Parts written by the page into the write's file count once it says where they lie.
    const auto through = open(p, 10);
    // Bytes 4..9 go through the file, 0..2 through a part, and 3 through the file last.
    EXPECT_OK(part_through_file(through, 4, "efghij"));
    EXPECT_OK(part(through, 0, "abc"));
    // In between, an unrelated 1-byte write committed with nothing written is refused, and the
    // open write is unaffected.
    EXPECT_REFUSED(commit(open(app("out/other"), 1)),
                   "failed to write bytes to file at path: " + app("out/other") +
                       " with error: only 0 of its 1 bytes were written");
    EXPECT_OK(part_through_file(through, 3, "d"));
    // Written past the end and never told of: not part of the file.
    const auto file = call("plugin:fs|part_file", {{"id", through}});
    // Three bytes at offset 10, past the size and never reported.
    ASSERT_EQ(::pwrite(file.descriptor(), "klm", 3, 10), 3);
    EXPECT_OK(commit(through));
    // The committed file holds just its 10 bytes.
    EXPECT_EQ(folder_holds(p), "abcdefghij");
    EXPECT_FALSE(call("plugin:fs|part_file", {{"id", through}}).ok());
    // An empty file needs no part.
    EXPECT_OK(commit(open(app("out/empty"), 0)));
    EXPECT_EQ(slurp(app("out/empty")), "");
}

struct Misstep {
    const char* name;
    // Performs the misstep on the open write and returns its reply.
    std::function<ov::Reply(PartWriteCommands&, const std::string& id)> step;
    const char* error;  // how the refusal ends
};

class PartWriteRefusals : public PartWriteCommands, public ::testing::WithParamInterface<Misstep> {};

// Every misstep ends the write: the earlier file stays whole, the temporary
// file goes, and nothing more reaches the write.
TEST_P(PartWriteRefusals, EndTheWriteAndLeaveTheEarlierFile) {
    const std::string p = app("out/deck.ombrelvistan");
    fs::create_directories(fs::path(p).parent_path());
    spill(p, "earlier");
    // Size 8 with bytes 2..5 written, leaving ranges to overlap and gaps around them.
    const auto id = open(p, 8);
    ASSERT_TRUE(part(id, 2, "2345").ok());
    const auto r = GetParam().step(*this, id);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().ends_with(GetParam().error)) << r.message();
    EXPECT_EQ(folder_holds(p), "earlier");
    // After the misstep even a valid part at 0..1 is refused, because the write is gone.
    EXPECT_FALSE(part(id, 0, "01").ok());
    EXPECT_FALSE(commit(id).ok());
    EXPECT_EQ(folder_holds(p), "earlier");
}

// Against bytes 2..5 of 8: "012" at 0 covers 2, "56" at 5 covers 5, and "3" at 3 lies inside.
// "678" at 6 ends at 9, past 8, and the huge offset is far past. Reporting 5..6 overlaps, a commit
// finds 4 of 8 bytes, and after abort the id is unknown.
INSTANTIATE_TEST_SUITE_P(
    Missteps, PartWriteRefusals,
    ::testing::Values(
        Misstep{"OverlapBefore",
                [](PartWriteCommands& t, const std::string& id) { return t.part(id, 0, "012"); },
                "covers bytes already written"},
        Misstep{"OverlapAfter",
                [](PartWriteCommands& t, const std::string& id) { return t.part(id, 5, "56"); },
                "covers bytes already written"},
        Misstep{"Inside", [](PartWriteCommands& t, const std::string& id) { return t.part(id, 3, "3"); },
                "covers bytes already written"},
        Misstep{"PastTheEnd",
                [](PartWriteCommands& t, const std::string& id) { return t.part(id, 6, "678"); },
                "lies past the file's 8 bytes"},
        Misstep{"FarPastTheEnd",
                [](PartWriteCommands& t, const std::string& id) { return t.part(id, 9007199254740991, "x"); },
                "lies past the file's 8 bytes"},
        Misstep{"ToldOverlap", [](PartWriteCommands& t, const std::string& id) { return t.told(id, 5, 2); },
                "covers bytes already written"},
        Misstep{"ToldPastTheEnd",
                [](PartWriteCommands& t, const std::string& id) { return t.part_through_file(id, 6, "678"); },
                "lies past the file's 8 bytes"},
        Misstep{"CommitWithBytesMissing",
                [](PartWriteCommands& t, const std::string& id) { return t.commit(id); },
                "only 4 of its 8 bytes were written"},
        Misstep{"Aborted",
                [](PartWriteCommands& t, const std::string& id) {
                    EXPECT_OK(t.abort(id));
                    return t.part(id, 0, "01");
                },
                "was never opened)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartWriteCommands, RefusesPartsWithoutAnOpenWriteAndForeignDocuments) {
    // An id that was never opened.
    EXPECT_FALSE(part("w-never-opened", 0, "x").ok());
    auto no_offset = ovtest::request("plugin:fs|write_part");
    no_offset.body = ov::Bytes{1};
    no_offset.headers["id"] = open(app("n.bin"), 1);
    // A missing offset and a negative one get the same refusal.
    EXPECT_REFUSED(call(no_offset), "a file part needs the id of its write and its offset");
    no_offset.headers["offset"] = "-1";
    EXPECT_REFUSED(call(no_offset), "a file part needs the id of its write and its offset");
    EXPECT_REFUSED(call("plugin:fs|open_write", {{"path", app("s.bin")}, {"size", -4}}),
                   "invalid args `size` for command `open_write`: invalid value for size, expected a whole "
                   "number of bytes");
    EXPECT_REFUSED(call("plugin:fs|open_write", {{"path", outside("w")}, {"size", 1}}),
                   "forbidden path: " + outside("w"));
    // A folder cannot be the target of a write.
    EXPECT_FALSE(call("plugin:fs|open_write", {{"path", dirs.app_data}, {"size", 1}}).ok());

    // Another document may neither open a write nor add to one the page opened.
    const auto id = open(app("page.bin"), 2);
    // Opening and committing from another document both fail.
    for (auto req : {ovtest::request("plugin:fs|open_write", {{"path", app("theirs.bin")}, {"size", 1}}),
                     ovtest::request("plugin:fs|commit_write", {{"id", id}})}) {
        req.local_origin = false;
        EXPECT_FALSE(call(std::move(req)).ok());
    }
    auto foreign = ovtest::request("plugin:fs|write_part");
    foreign.body = ov::Bytes{'x', 'y'};
    foreign.headers = {{"id", id}, {"offset", "0"}};
    foreign.local_origin = false;
    EXPECT_FALSE(call(std::move(foreign)).ok());
    EXPECT_FALSE(fs::exists(app("theirs.bin")));
    // The page's own write is untouched by the foreign attempts.
    EXPECT_OK(part(id, 0, "ok"));
    EXPECT_OK(commit(id));
    EXPECT_EQ(slurp(app("page.bin")), "ok");
}

// A page that goes away mid-write, or opens write after write without ending
// them, leaves no temporary files.
TEST_F(PartWriteCommands, AbandonedWritesLeaveNothing) {
    fs::create_directories(app("many"));
    std::vector<std::string> ids;
    // Opens one more write than kMostOpen, each with two of its four bytes written.
    for (std::size_t i = 0; i <= ov::PartWrites::kMostOpen; ++i) {
        ids.push_back(open(app("many/f" + std::to_string(i)), 4));
        ASSERT_TRUE(part(ids.back(), 0, "ab").ok());
    }
    // The least recently used went to make room.
    EXPECT_FALSE(part(ids.front(), 2, "cd").ok());
    EXPECT_OK(part(ids.back(), 2, "cd"));
    EXPECT_OK(commit(ids.back()));
    const auto count = [&] {
        return std::distance(fs::directory_iterator(app("many")), fs::directory_iterator{});
    };
    // kMostOpen + 1 temporaries, minus the evicted one, with the committed one turned into its
    // target, leave kMostOpen entries.
    EXPECT_EQ(count(), static_cast<long>(ov::PartWrites::kMostOpen));
    bridge.reset();
    // Dropping the bridge removes the remaining temporaries, leaving only the committed file.
    EXPECT_EQ(count(), 1);
}

// Parts of one write arrive at once from several workers.
TEST_F(PartWriteCommands, ManyPartsAtOnce) {
    const std::string p = app("parallel.bin");
    // 64 parts of 4096 bytes make 262,144 in all; part i is filled with byte i.
    constexpr std::size_t kParts = 64, kPart = 4096;
    const auto id = open(p, kParts * kPart);
    std::vector<std::future<ov::Reply>> replies;
    for (std::size_t i = 0; i < kParts; ++i) {
        auto req = ovtest::request("plugin:fs|write_part");
        req.body = ov::Bytes(kPart, static_cast<std::uint8_t>(i));
        req.headers = {{"id", id}, {"offset", std::to_string(i * kPart)}};
        auto promise = std::make_shared<std::promise<ov::Reply>>();
        replies.push_back(promise->get_future());
        bridge->dispatch(std::move(req), [promise](ov::Reply r) { promise->set_value(std::move(r)); });
    }
    for (auto& f : replies) EXPECT_OK(f.get());
    EXPECT_OK(commit(id));
    const auto written = slurp(p);
    ASSERT_EQ(written.size(), kParts * kPart);
    // The first byte of each part shows that it landed at its own offset.
    for (std::size_t i = 0; i < kParts; ++i) EXPECT_EQ(static_cast<std::uint8_t>(written[i * kPart]), i);
}

}  // namespace
