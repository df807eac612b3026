#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <fstream>
#include <iterator>

#include "service_fixture.hpp"

namespace {

namespace fs = ovtest::fs;
using ov::Json;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spill(const std::string& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class FsCommands : public ovtest::ServiceFixture {
protected:
    ov::Request write_request(const std::string& path, ov::Bytes body) {
        auto req = ovtest::request("plugin:fs|write_file");
        req.body = std::move(body);
        req.headers["path"] = encode(path);
        req.headers["options"] = "{}";
        return req;
    }

    // As the page's encodeURIComponent would send it.
    static std::string encode(const std::string& s) {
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
    const std::string p = app("user-projects/Mein Spiel ü/deck.db");
    fs::create_directories(fs::path(p).parent_path());
    const ov::Bytes bytes{0, 1, 2, 255, 254, '\n', 0};
    EXPECT_OK(call(write_request(p, bytes)));
    const auto r = call("plugin:fs|read_file", {{"path", p}});
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_TRUE(r.is_bytes());
    EXPECT_EQ(r.data(), bytes);
}

TEST_F(FsCommands, WriteReplacesTheWholeFile) {
    const std::string p = app("settings.json");
    spill(p, "a much longer earlier content");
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
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto r = call(write_request(p, ov::Bytes(std::size_t{64} * 1024, 7)));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().starts_with("failed to write bytes to file at path: " + p + " with error: "))
        << r.message();
    EXPECT_EQ(slurp(p), "the earlier archive");
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(p).parent_path()), fs::directory_iterator{}), 1);
    // A successful replacement keeps the file's permissions.
    EXPECT_OK(call(write_request(p, {'o', 'k'})));
    EXPECT_EQ(slurp(p), "ok");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FsCommands, WriteTakesAJsonListOfBytesToo) {
    const std::string p = app("list.bin");
    auto req = ovtest::request("plugin:fs|write_file", Json::array({104, 105, 0, 255}));
    req.headers["path"] = encode(p);
    EXPECT_OK(call(req));
    EXPECT_EQ(slurp(p), std::string("hi\0\xff", 4));
}

TEST_F(FsCommands, WriteIgnoresOptionsThatDoNotParse) {
    auto req = write_request(app("o.txt"), {'o', 'k'});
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
    EXPECT_OK(piece({'a', 'b'}, R"({"append":true})"));
    EXPECT_OK(piece({'c'}, R"({"append":true})"));
    EXPECT_EQ(slurp(p), "abc");
    EXPECT_OK(piece({'d'}, R"({"append":"yes"})"));
    EXPECT_EQ(slurp(p), "d");
    EXPECT_OK(piece({'e'}, R"({"append":false})"));
    EXPECT_EQ(slurp(p), "e");
    EXPECT_OK(piece({'x'}, R"({"append":true})"));
    EXPECT_EQ(slurp(p), "ex");
    auto out = write_request(outside("w"), {1});
    out.headers["options"] = R"({"append":true})";
    EXPECT_REFUSED(call(out), "forbidden path: " + outside("w"));
    EXPECT_FALSE(fs::exists(outside("w")));
}

TEST_F(FsCommands, RenameMovesFilesAndFoldersWithinTheScope) {
    fs::create_directories(app("staging/abc"));
    spill(app("staging/abc/deck.db"), "db");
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
    const auto r = call("plugin:fs|rename", {{"oldPath", app("staging/x")}, {"newPath", app("other")}});
    EXPECT_TRUE(r.message().starts_with("failed to rename old path: " + app("staging/x") +
                                        " to new path: " + app("other") + " with error: "))
        << r.message();
    EXPECT_EQ(slurp(app("other/keep")), "keep");
}

TEST_F(FsCommands, RenameJudgesBothEnds) {
    spill(app("inside"), "inside");
    spill(outside("secret"), "secret");
    fs::create_directory_symlink(root.path() / "outside", app("linked"));
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", app("inside")}, {"newPath", outside("moved")}}),
                   "forbidden path: " + outside("moved"));
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", app("inside")}, {"newPath", app("linked/moved")}}),
                   "forbidden path: " + app("linked/moved"));
    EXPECT_REFUSED(call("plugin:fs|rename", {{"oldPath", outside("secret")}, {"newPath", app("taken")}}),
                   "forbidden path: " + outside("secret"));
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
    auto no_body = ovtest::request("plugin:fs|write_file", {{"path", app("x")}});
    no_body.headers["path"] = encode(app("x"));
    EXPECT_REFUSED(call(no_body), "unexpected invoke body");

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
    broken.headers["path"] = encode(app("")) + "%FF%FE";
    EXPECT_REFUSED(call(broken), "path is not a valid UTF-8");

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
    EXPECT_TRUE(fs::exists(app("folder/inner")));
}

TEST_F(FsCommands, WriteFailuresOpeningAndWriting) {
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
    EXPECT_OK(call("plugin:fs|mkdir", {{"path", app("user-projects/a/b")}, {"options", recursive}}));
    EXPECT_TRUE(fs::is_directory(app("user-projects/a/b")));
    EXPECT_EQ(call("plugin:fs|exists", {{"path", app("user-projects/a")}}).json(), true);
    EXPECT_EQ(call("plugin:fs|exists", {{"path", dirs.temp + "/nothing"}}).json(), false);
}

TEST_F(FsCommands, MkdirOfAppDataWhenItIsMissing) {
    fs::remove_all(fs::path(dirs.app_data).parent_path());
    EXPECT_OK(call("plugin:fs|mkdir", {{"path", app("user-projects")}, {"options", {{"recursive", true}}}}));
    EXPECT_TRUE(fs::is_directory(app("user-projects")));
}

TEST_F(FsCommands, ReadDirListsOneLevelWithFlags) {
    fs::create_directories(app("p/folder/deeper"));
    spill(app("p/file.db"), "x");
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
    spill(app(std::string("bad\xff")), "x");
    const auto r = call("plugin:fs|read_dir", {{"path", dirs.app_data}});
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r.json().size(), 1u);
    EXPECT_EQ(r.json()[0]["name"], "bad\xEF\xBF\xBD");
    EXPECT_NO_THROW((void)r.json().dump());
}

TEST_F(FsCommands, RemoveFilesFoldersAndLinks) {
    fs::create_directories(app("proj/images"));
    spill(app("proj/images/a.png"), "x");
    spill(app("single"), "x");
    spill(outside("kept"), "precious");
    fs::create_symlink(outside("kept"), app("link-out"));
    fs::create_directory_symlink(root.path() / "outside", app("proj/dir-out"));

    EXPECT_OK(call("plugin:fs|remove", {{"path", app("single")}}));
    EXPECT_FALSE(fs::exists(app("single")));
    EXPECT_OK(call("plugin:fs|remove", {{"path", app("link-out")}}));
    EXPECT_FALSE(fs::is_symlink(app("link-out")));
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
    EXPECT_OK(call(write_request(dirs.temp + "/export.zip", {1})));
    EXPECT_OK(call("plugin:fs|read_dir", {{"path", dirs.temp}}));
    fs::create_directories(dirs.temp + "/sub");
    EXPECT_REFUSED(call(write_request(dirs.temp + "/sub/f", {1})), "forbidden path: " + dirs.temp + "/sub/f");
}

TEST_F(FsCommands, ArgumentErrors) {
    EXPECT_REFUSED(call("plugin:fs|exists"),
                   "invalid args `path` for command `exists`: command exists missing required key path");
    EXPECT_REFUSED(call("plugin:fs|read_file", {{"path", 7}}),
                   "invalid args `path` for command `read_file`: invalid type: number, expected a string");
    EXPECT_FALSE(call("plugin:fs|mkdir", {{"path", app("m")}, {"options", {{"recursive", "yes"}}}}).ok());
    EXPECT_FALSE(fs::exists(app("m")));
}

TEST_F(FsCommands, RepliesFromAWorkerNotTheDispatchingThread) {
    const auto answer =
        ovtest::call_on(*bridge, ovtest::request("plugin:fs|exists", {{"path", dirs.app_data}}));
    EXPECT_TRUE(answer.reply.ok());
    EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST_F(FsCommands, ManyCommandsAtOnce) {
    std::vector<std::future<ov::Reply>> replies;
    for (int i = 0; i < 50; ++i) {
        auto promise = std::make_shared<std::promise<ov::Reply>>();
        replies.push_back(promise->get_future());
        bridge->dispatch(write_request(app("f" + std::to_string(i)), {static_cast<std::uint8_t>(i)}),
                         [promise](ov::Reply r) { promise->set_value(std::move(r)); });
    }
    for (auto& f : replies) EXPECT_TRUE(f.get().ok());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(slurp(app("f" + std::to_string(i))), std::string(1, static_cast<char>(i)));
}

}  // namespace
