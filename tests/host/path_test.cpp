/*
 * Checks the two path helpers directly with named tables of cases, and then the path service's
 * commands through the fixture's real bridge. The tables need no disk at all. The command tests
 * compare refusal texts word for word, so any change to how arguments are decoded or reported
 * shows up here.
 */
#include "services/path.hpp"

#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace {

// A name that becomes the test's name, the segments in order, and the exact text join_paths must
// give for them.
struct JoinCase {
    const char* name;
    std::vector<std::string> segments;
    const char* joined;
};

class Join : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Join, JoinsAndNormalisesWithoutTheDisk) {
    EXPECT_EQ(ov::join_paths(GetParam().segments), GetParam().joined);
}

// The cases pin these rules. There is one separator between segments. Dots are resolved by text:
// "/a", "./b", "../c" gives "/a/c". A later absolute segment is appended rather than restarting
// the path. Empty segments are skipped. ".." stops at the root but climbs freely in a relative
// path. A segment ending in a backslash counts as already separated. No segments at all give the
// empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Join,
    ::testing::Values(JoinCase{"AppDataAndProjects",
                               {"/home/u/.local/share/com.ombrelvistan.app", "user-projects"},
                               "/home/u/.local/share/com.ombrelvistan.app/user-projects"},
                      JoinCase{"OneSeparatorOnly", {"/a/", "b"}, "/a/b"},
                      JoinCase{"ManySegments", {"/a", "b", "c.db"}, "/a/b/c.db"},
                      JoinCase{"DotsResolved", {"/a", "./b", "../c"}, "/a/c"},
                      JoinCase{"DotDotInsideASegment", {"/a/b/../c", "d"}, "/a/c/d"},
                      JoinCase{"LaterAbsoluteSegmentIsAppended", {"/a", "/b"}, "/a/b"},
                      JoinCase{"NoTrailingSeparator", {"/a", "b/"}, "/a/b"},
                      JoinCase{"EmptySegment", {"/a", "", "b"}, "/a/b"},
                      JoinCase{"DotDotStopsAtTheRoot", {"/a", "..", "..", "b"}, "/b"},
                      JoinCase{"JustTheRoot", {"/"}, "/"},
                      JoinCase{"RelativeMayClimb", {"a", "..", "..", "b"}, "../b"},
                      JoinCase{"BackslashEndingCountsAsSeparator", {"/a\\", "b"}, "/a\\b"},
                      JoinCase{"Nothing", {}, ""}),
    ovtest::by_name);

// An absent base means basename_of must answer with nothing rather than an empty name.
struct BasenameCase {
    const char* name;
    const char* path;
    std::optional<std::string> ext;
    std::optional<std::string> base;
};

class Basename : public ::testing::TestWithParam<BasenameCase> {};

TEST_P(Basename, TakesTheLastSegmentLessTheEnding) {
    const auto& c = GetParam();
    EXPECT_EQ(ov::basename_of(c.path, c.ext ? std::optional<std::string_view>(*c.ext) : std::nullopt),
              c.base);
}

// The ending is cut once, and only when the name ends with exactly it: "deck.db.db" keeps one
// ".db" and "deck.dbx" keeps all. A trailing separator or "." is passed over to the folder's name.
// The root, the empty path and a path ending in ".." have no basename.
INSTANTIATE_TEST_SUITE_P(
    Cases, Basename,
    ::testing::Values(BasenameCase{"ExtensionRemoved", "/p/deck.db", ".db", "deck"},
                      BasenameCase{"RemovedOnlyOnce", "/p/deck.db.db", ".db", "deck.db"},
                      BasenameCase{"OnlyAsAnEnding", "/p/my.db.backup", ".db", "my.db.backup"},
                      BasenameCase{"LongerEndingKept", "/p/deck.dbx", ".db", "deck.dbx"},
                      BasenameCase{"NoExtensionGiven", "/p/deck.db", std::nullopt, "deck.db"},
                      BasenameCase{"TrailingSeparator", "/p/folder/", std::nullopt, "folder"},
                      BasenameCase{"TrailingDot", "/p/a/.", std::nullopt, "a"},
                      BasenameCase{"PlainName", "deck.zip", ".zip", "deck"},
                      BasenameCase{"Root", "/", std::nullopt, std::nullopt},
                      BasenameCase{"Empty", "", std::nullopt, std::nullopt},
                      BasenameCase{"EndsInDotDot", "/a/..", std::nullopt, std::nullopt}),
    ovtest::by_name);

class PathCommands : public ovtest::ServiceFixture {};

TEST_F(PathCommands, ResolvesTheAppDataDirectoryWithoutCreatingIt) {
    ovtest::fs::remove_all(dirs.app_data);
    // The directory is chosen by number, and the test expects 14 to answer with the fixture's app
    // data folder. That folder was removed first and must still not exist afterwards.
    const auto r = call("plugin:path|resolve_directory", {{"directory", 14}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.json(), dirs.app_data);
    EXPECT_TRUE(r.json().get<std::string>().ends_with("/com.ombrelvistan.app"));
    EXPECT_FALSE(ovtest::fs::exists(dirs.app_data));
}

TEST_F(PathCommands, OtherDirectoriesAreNotOffered) {
    // Any other number is refused in words, the same number sent as a string is refused by type,
    // and a call with no arguments fails.
    EXPECT_REFUSED(call("plugin:path|resolve_directory", {{"directory", 3}}), "unknown base directory: 3");
    EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", "14"}}).ok());
    EXPECT_FALSE(call("plugin:path|resolve_directory").ok());
}

TEST_F(PathCommands, JoinAndBasename) {
    EXPECT_EQ(call("plugin:path|join", {{"paths", {dirs.app_data, "user-projects"}}}).json(),
              dirs.app_data + "/user-projects");
    // A null extension behaves as no extension, and a path with no basename becomes a refusal
    // rather than an empty answer.
    EXPECT_EQ(call("plugin:path|basename", {{"path", "/p/deck.db"}, {"ext", ".db"}}).json(), "deck");
    EXPECT_EQ(call("plugin:path|basename", {{"path", "/p/deck.db"}, {"ext", nullptr}}).json(), "deck.db");
    EXPECT_REFUSED(call("plugin:path|basename", {{"path", "/"}}), "path does not have a basename");
}

TEST_F(PathCommands, ArgumentErrors) {
    // Refusals name the argument and the command and then the reason, whether a list item has the
    // wrong type or the key is missing.
    EXPECT_REFUSED(call("plugin:path|join", {{"paths", {"/a", 3}}}),
                   "invalid args `paths` for command `join`: invalid type: number, expected a string");
    EXPECT_REFUSED(call("plugin:path|join"),
                   "invalid args `paths` for command `join`: command join missing required key paths");
    EXPECT_REFUSED(call("plugin:path|basename", {{"ext", ".db"}}),
                   "invalid args `path` for command `basename`: command basename missing required key path");
}

}  // namespace
