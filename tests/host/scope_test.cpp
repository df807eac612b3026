/*
 * Checks FileScope, which decides the file paths the services may touch, against a real tree of
 * folders, files and symbolic links built afresh for each test under a temporary root. ScopeTree
 * lays out the tree and fills a Dirs with its data and temp folders. ScopeVerdict runs a named
 * table of paths through a scope and compares only whether admit answered. The plain tests then
 * check the resolved path that admit returns, data folders that are linked or not yet made, picked
 * files and folders, and picks made while other threads judge.
 */
#include "services/scope.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "service_fixture.hpp"

namespace {

using ov::LastLink;
using ovtest::fs::create_directories;
using ovtest::fs::create_directory_symlink;
using ovtest::fs::create_symlink;

void touch(const ovtest::fs::path& p) {
    std::ofstream(p) << "x";
}

// root/data/com.ombrelvistan.app is $APPDATA and root/tmp is $TEMP.
class ScopeTree : public ::testing::Test {
protected:
    // The tree holds a sibling whose name begins with the data folder's name, so a prefix test on
    // the text alone cannot tell them apart. It also holds absolute links leading out to
    // root/outside, a link to a file that does not exist, and a relative link, in-dir, that stays
    // inside by pointing at sub. The temp folder has a child and a grandchild, which its rules
    // treat differently.
    ScopeTree() {
        const auto& r = root.path();
        dirs.app_data = (r / "data/com.ombrelvistan.app").string();
        dirs.temp = (r / "tmp").string();
        create_directories(r / "data/com.ombrelvistan.app/sub/deep");
        touch(r / "data/com.ombrelvistan.app/sub/deep/file");
        create_directories(r / "data/com.ombrelvistan.app-evil");
        touch(r / "data/com.ombrelvistan.app-evil/x");
        create_directories(r / "tmp/nested");
        touch(r / "tmp/child");
        touch(r / "tmp/nested/grandchild");
        create_directories(r / "outside");
        touch(r / "outside/secret");
        create_directory_symlink(r / "outside", r / "data/com.ombrelvistan.app/out-dir");
        create_symlink(r / "outside/secret", r / "data/com.ombrelvistan.app/out-file");
        create_symlink(r / "outside/not-yet", r / "data/com.ombrelvistan.app/dangling");
        create_directory_symlink("sub", r / "data/com.ombrelvistan.app/in-dir");
        create_directory_symlink(r / "outside", r / "tmp/out-dir");
    }

    // "{root}" in `pattern` stands for the temporary root.
    std::string path(std::string pattern) const {
        // Only the first "{root}" is replaced; patterns without one, such as "/etc/passwd" or the
        // empty path, pass through unchanged.
        const std::string key = "{root}";
        if (const auto at = pattern.find(key); at != std::string::npos)
            pattern.replace(at, key.size(), root.path());
        return pattern;
    }

    ovtest::TempRoot root;
    ov::Dirs dirs;
};

// last says whether a final symbolic link is followed to its target or judged as the link itself;
// most rows follow.
struct Verdict {
    const char* name;
    const char* path;
    bool allowed;
    LastLink last = LastLink::follow;
};

class ScopeVerdict : public ScopeTree, public ::testing::WithParamInterface<Verdict> {
protected:
    void expect_verdict(const ov::FileScope& scope) const {
        const auto p = path(GetParam().path);
        // Only whether a path came back is compared, not which one; the failure message shows the
        // expanded path that was judged.
        EXPECT_EQ(scope.admit(p, GetParam().last).has_value(), GetParam().allowed) << p;
    }
};

TEST_P(ScopeVerdict, JudgesWhereThePathReallyLeads) {
    expect_verdict(ov::FileScope(dirs));
}

constexpr const char* kApp = "{root}/data/com.ombrelvistan.app";

// The full scope admits the data folder itself and anything below it, existing or new. A ".." is
// resolved after the links before it: out-dir/../outside/secret goes through out-dir to
// root/outside, up to root, then to outside/secret, and is refused. With keep, a link leading out
// is admitted as itself, but the folders above it are still resolved, so out-dir/secret stays
// refused. The temp folder admits itself and its direct children only: no grandchild, and no child
// that is a link leading out.
INSTANTIATE_TEST_SUITE_P(
    Paths, ScopeVerdict,
    ::testing::Values(
        Verdict{"AppDataItself", "{root}/data/com.ombrelvistan.app", true},
        Verdict{"AppDataWithTrailingSlash", "{root}/data/com.ombrelvistan.app/", true},
        Verdict{"NewFileInAppData", "{root}/data/com.ombrelvistan.app/new.db", true},
        Verdict{"DeepExistingFile", "{root}/data/com.ombrelvistan.app/sub/deep/file", true},
        Verdict{"DeepNewFolders", "{root}/data/com.ombrelvistan.app/a/b/c/new", true},
        Verdict{"LeadingDotName", "{root}/data/com.ombrelvistan.app/.hidden", true},
        Verdict{"DotDotStayingInside", "{root}/data/com.ombrelvistan.app/sub/../sub/deep/file", true},
        Verdict{"DotDotToTheParent", "{root}/data/com.ombrelvistan.app/..", false},
        Verdict{"DotDotOut", "{root}/data/com.ombrelvistan.app/sub/../../../outside/secret", false},
        Verdict{"DotDotIntoLookAlike", "{root}/data/com.ombrelvistan.app/../com.ombrelvistan.app-evil/x",
                false},
        Verdict{"LookAlikeSibling", "{root}/data/com.ombrelvistan.app-evil/x", false},
        Verdict{"LookAlikeSiblingItself", "{root}/data/com.ombrelvistan.app-evil", false},
        Verdict{"ParentOfAppData", "{root}/data", false},
        Verdict{"SymlinkedFolderOut", "{root}/data/com.ombrelvistan.app/out-dir/secret", false},
        Verdict{"NewNameUnderLinkedFolder", "{root}/data/com.ombrelvistan.app/out-dir/new.db", false},
        Verdict{"SymlinkedFileOut", "{root}/data/com.ombrelvistan.app/out-file", false},
        Verdict{"DanglingLinkOut", "{root}/data/com.ombrelvistan.app/dangling", false},
        Verdict{"DotDotAfterLinkIsPhysical", "{root}/data/com.ombrelvistan.app/out-dir/../outside/secret",
                false},
        Verdict{"LinkInsideAppData", "{root}/data/com.ombrelvistan.app/in-dir/deep/file", true},
        Verdict{"LinkOutRemovedAsItself", "{root}/data/com.ombrelvistan.app/out-file", true, LastLink::keep},
        Verdict{"LinkedFolderRemovedAsItself", "{root}/data/com.ombrelvistan.app/out-dir", true,
                LastLink::keep},
        Verdict{"KeptLinkStillJudgesItsFolder", "{root}/data/com.ombrelvistan.app/out-dir/secret", false,
                LastLink::keep},
        Verdict{"TempItself", "{root}/tmp", true}, Verdict{"TempChild", "{root}/tmp/child", true},
        Verdict{"TempNewChild", "{root}/tmp/new.zip", true},
        Verdict{"TempChildFolder", "{root}/tmp/nested", true},
        Verdict{"TempGrandchild", "{root}/tmp/nested/grandchild", false},
        Verdict{"TempNewGrandchild", "{root}/tmp/nested/new", false},
        Verdict{"TempChildLinkedOut", "{root}/tmp/out-dir", false},
        Verdict{"TempThroughLinkOut", "{root}/tmp/out-dir/secret", false},
        Verdict{"Outside", "{root}/outside/secret", false}, Verdict{"Root", "/", false},
        Verdict{"Etc", "/etc/passwd", false}, Verdict{"Relative", "data/com.ombrelvistan.app/x", false},
        Verdict{"Empty", "", false}),
    ovtest::by_name);

class DatabaseScopeVerdict : public ScopeVerdict {};

// Where the SQL service opens and reads databases: below the data folder only.
TEST_P(DatabaseScopeVerdict, AdmitsOnlyWhatLiesBelowTheDataFolder) {
    // inside admits only what lies strictly below the folder. The folder itself, with or without
    // its trailing slash, is refused, and so is the temp folder.
    expect_verdict(ov::FileScope::inside(dirs.app_data));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DatabaseScopeVerdict,
    ::testing::Values(
        Verdict{"AppDataItself", "{root}/data/com.ombrelvistan.app", false},
        Verdict{"AppDataWithTrailingSlash", "{root}/data/com.ombrelvistan.app/", false},
        Verdict{"NewFileInAppData", "{root}/data/com.ombrelvistan.app/new.db", true},
        Verdict{"DeepNewFolders", "{root}/data/com.ombrelvistan.app/a/b/c/new.db", true},
        Verdict{"DotDotStayingInside", "{root}/data/com.ombrelvistan.app/sub/../sub/deep/file", true},
        Verdict{"DotDotOut", "{root}/data/com.ombrelvistan.app/sub/../../../outside/secret", false},
        Verdict{"LookAlikeSibling", "{root}/data/com.ombrelvistan.app-evil/x", false},
        Verdict{"SymlinkedFolderOut", "{root}/data/com.ombrelvistan.app/out-dir/new.db", false},
        Verdict{"SymlinkedFileOut", "{root}/data/com.ombrelvistan.app/out-file", false},
        Verdict{"DanglingLinkOut", "{root}/data/com.ombrelvistan.app/dangling", false},
        Verdict{"LinkInsideAppData", "{root}/data/com.ombrelvistan.app/in-dir/deep/file", true},
        Verdict{"TempChild", "{root}/tmp/child", false},
        Verdict{"Relative", "data/com.ombrelvistan.app/x", false}),
    ovtest::by_name);

TEST_F(ScopeTree, AdmitsTheResolvedPath) {
    const ov::FileScope scope(dirs);
    // admit answers with the path as resolved, with links and dots gone:
    // in-dir/./deep/../deep/file comes back as sub/deep/file. With keep, the final link comes back
    // unresolved.
    EXPECT_EQ(scope.admit(path(kApp) + "/in-dir/./deep/../deep/file"), path(kApp) + "/sub/deep/file");
    EXPECT_EQ(scope.admit(path(kApp) + "/in-dir", LastLink::keep), path(kApp) + "/in-dir");
}

TEST_F(ScopeTree, ANulByteIsRefused) {
    const ov::FileScope scope(dirs);
    // Judged by the part after the NUL, opened by the part before it.
    const std::string sneaky = std::string("/etc/passwd") + '\0' + "/../.." + path(kApp) + "/x";
    EXPECT_FALSE(scope.admit(sneaky));
}

TEST_F(ScopeTree, AppDataReachedThroughALinkedParent) {
    // The data folder is named here through a linked parent. Both spellings of a path under it are
    // admitted, and the look-alike sibling is still refused when reached through the link.
    create_directory_symlink(root.path() / "data", root.path() / "data-link");
    dirs.app_data = path("{root}/data-link/com.ombrelvistan.app");
    const ov::FileScope scope(dirs);
    EXPECT_TRUE(scope.admit(path("{root}/data-link/com.ombrelvistan.app/new.db")));
    EXPECT_TRUE(scope.admit(path("{root}/data/com.ombrelvistan.app/new.db")));
    EXPECT_FALSE(scope.admit(path("{root}/data-link/com.ombrelvistan.app-evil/x")));
}

TEST_F(ScopeTree, AppDataThatDoesNotExistYet) {
    // The data folder does not exist yet. It and paths below it are still admitted, but another
    // folder under the same parent is not.
    dirs.app_data = path("{root}/fresh/com.ombrelvistan.app");
    const ov::FileScope scope(dirs);
    EXPECT_TRUE(scope.admit(path("{root}/fresh/com.ombrelvistan.app")));
    EXPECT_TRUE(scope.admit(path("{root}/fresh/com.ombrelvistan.app/user-projects/a.db")));
    EXPECT_FALSE(scope.admit(path("{root}/fresh/other")));
}

TEST_F(ScopeTree, APickedFileIsAllowedButNotItsSibling) {
    // A pick admits exactly that one file however it is spelled, and nothing beside it, below it
    // or above it.
    touch(root.path() / "outside/sibling");
    ov::FileScope scope(dirs);
    const auto picked = path("{root}/outside/secret");
    EXPECT_FALSE(scope.admit(picked));
    scope.allow_picked(picked);
    EXPECT_TRUE(scope.admit(picked));
    EXPECT_TRUE(scope.admit(path("{root}/outside/../outside/secret")));
    EXPECT_FALSE(scope.admit(path("{root}/outside/sibling")));
    EXPECT_FALSE(scope.admit(path("{root}/outside/secret/below")));
    EXPECT_FALSE(scope.admit(path("{root}/outside")));
}

TEST_F(ScopeTree, APickedSaveTargetThatDoesNotExistYet) {
    ov::FileScope scope(dirs);
    scope.allow_picked(path("{root}/outside/deck.pdf"));
    EXPECT_TRUE(scope.admit(path("{root}/outside/deck.pdf")));
    // A picked save target may not exist yet. A name that extends it by a suffix is a different
    // file and stays refused.
    EXPECT_FALSE(scope.admit(path("{root}/outside/deck.pdf.tmp")));
}

TEST_F(ScopeTree, APickedLinkIsAllowedBothThroughAndAsItself) {
    create_symlink(root.path() / "outside/secret", root.path() / "outside/alias");
    ov::FileScope scope(dirs);
    scope.allow_picked(path("{root}/outside/alias"));
    EXPECT_TRUE(scope.admit(path("{root}/outside/alias")));
    EXPECT_TRUE(scope.admit(path("{root}/outside/alias"), LastLink::keep));
}

TEST_F(ScopeTree, APickedFolderBringsItsContents) {
    ov::FileScope scope(dirs);
    // With the second argument true the folder's contents are admitted, new paths too, but not a
    // sibling whose name merely begins with the folder's name.
    scope.allow_picked(path("{root}/outside"), true);
    EXPECT_TRUE(scope.admit(path("{root}/outside/secret")));
    EXPECT_TRUE(scope.admit(path("{root}/outside/new/deeper")));
    EXPECT_FALSE(scope.admit(path("{root}/outside-x")));
}

TEST_F(ScopeTree, PickingWhileOtherThreadsJudge) {
    // Four threads each pick two hundred paths while judging another path, so picking and judging
    // run at once on one scope. The picked paths are never created. The last pick of the last
    // thread must be admitted once all threads have joined.
    ov::FileScope scope(dirs);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                scope.allow_picked(path("{root}/outside/p" + std::to_string(t) + "-" + std::to_string(i)));
                EXPECT_TRUE(scope.admit(path(kApp) + "/x"));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(scope.admit(path("{root}/outside/p3-199")));
}

}  // namespace
