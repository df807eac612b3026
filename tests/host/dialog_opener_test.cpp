/*
 * Tests the dialog and opener commands against the fixture's dialogs and launcher, which hold
 * queued answers and record each call. Each test queues answers, issues commands through call,
 * then checks both the reply and what was recorded. A file picked in an open or save dialog
 * becomes reachable to the fs commands while its neighbours stay forbidden. Arguments are checked
 * before any dialog is shown, and shell opening starts only addresses that match a fixed pattern
 * and carry no control or direction-formatting characters. Free-standing tests cover adding a
 * filter's extension to a save name and services built without any desktop.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "service_fixture.hpp"
#include "services/dialog.hpp"
#include "services/opener.hpp"

namespace {

namespace fs = ovtest::fs;
using ov::Json;

class DialogCommands : public ovtest::ServiceFixture {};

TEST_F(DialogCommands, APickedFileMayBeReadButNotItsNeighbour) {
    // Both files exist, so the neighbour's later refusal comes from the scope, not from a missing
    // file.
    std::ofstream(outside("deck.zip")) << "zip";
    std::ofstream(outside("neighbour.zip")) << "zip";
    // Queued answers in paths are taken one per open or save dialog, in order.
    dialogs->paths.push_back(outside("deck.zip"));
    // Before any dialog, the existing file outside the data folder is forbidden.
    EXPECT_REFUSED(call("plugin:fs|read_file", {{"path", outside("deck.zip")}}),
                   "forbidden path: " + outside("deck.zip"));

    // The page's filter array must arrive as FileFilter values with the name and extension list
    // intact.
    const Json filters = Json::array({{{"name", "Project"}, {"extensions", {"zip"}}}});
    const auto r = call("plugin:dialog|open",
                        {{"options", {{"filters", filters}, {"multiple", false}, {"directory", false}}}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.json(), outside("deck.zip"));
    ASSERT_EQ(dialogs->opened.size(), 1u);
    ASSERT_EQ(dialogs->opened[0].filters.size(), 1u);
    EXPECT_EQ(dialogs->opened[0].filters[0].name, "Project");
    EXPECT_EQ(dialogs->opened[0].filters[0].extensions, std::vector<std::string>{"zip"});

    // The picked file is now readable, but only that file: its neighbour in the same folder stays
    // forbidden.
    const auto read = call("plugin:fs|read_file", {{"path", outside("deck.zip")}});
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read.data(), (ov::Bytes{'z', 'i', 'p'}));
    EXPECT_REFUSED(call("plugin:fs|read_file", {{"path", outside("neighbour.zip")}}),
                   "forbidden path: " + outside("neighbour.zip"));
}

TEST_F(DialogCommands, ASaveTargetMayBeWritten) {
    dialogs->paths.push_back(outside("cards.pdf"));
    const auto r = call("plugin:dialog|save",
                        {{"options",
                          {{"defaultPath", "cards.pdf"},
                           {"filters", Json::array({{{"name", "PDF"}, {"extensions", {"pdf"}}}})}}}});
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.json(), outside("cards.pdf"));
    ASSERT_EQ(dialogs->saved.size(), 1u);
    EXPECT_EQ(dialogs->saved[0].default_path, "cards.pdf");

    // posted builds a write whose bytes travel as the body and whose target travels in the path
    // header.
    auto write = ovtest::posted("plugin:fs|write_file");
    write.body = ov::Bytes{'%', 'P'};
    write.headers["path"] = outside("cards.pdf");
    // The save dialog's answer admits the path for writing, so the write succeeds and creates the
    // file.
    EXPECT_OK(call(write));
    EXPECT_TRUE(fs::exists(outside("cards.pdf")));
}

TEST_F(DialogCommands, CancellingAnswersNull) {
    // One cancelled answer for each of the two dialogs below; a cancelled dialog replies null, not
    // an error.
    dialogs->paths.push_back(std::nullopt);
    dialogs->paths.push_back(std::nullopt);
    EXPECT_EQ(call("plugin:dialog|open", {{"options", Json::object()}}).json(), nullptr);
    // save with no options at all still opens a dialog.
    EXPECT_EQ(call("plugin:dialog|save").json(), nullptr);
}

TEST_F(DialogCommands, Confirm) {
    // Confirms are answered in order: true for the first call, false for the second.
    dialogs->confirms = {true, false};
    EXPECT_EQ(
        call("plugin:dialog|confirm", {{"message", "Delete it?"}, {"title", "Sure?"}, {"kind", "warning"}})
            .json(),
        true);
    EXPECT_EQ(call("plugin:dialog|confirm", {{"message", "Again?"}}).json(), false);
    ASSERT_EQ(dialogs->confirmed.size(), 2u);
    EXPECT_EQ(dialogs->confirmed[0].message, "Delete it?");
    EXPECT_EQ(dialogs->confirmed[0].title, "Sure?");
    EXPECT_EQ(dialogs->confirmed[0].kind, ov::MessageKind::warning);
    // No okLabel was sent, so the recorded request carries none.
    EXPECT_FALSE(dialogs->confirmed[0].ok_label);
    // kind was left out of the second call, so it defaults to info.
    EXPECT_EQ(dialogs->confirmed[1].kind, ov::MessageKind::info);
}

TEST_F(DialogCommands, MessageDefaultsToTheProductNameAndInfo) {
    EXPECT_OK(call("plugin:dialog|message", {{"message", "Name taken"}}));
    EXPECT_OK(call("plugin:dialog|message", {{"message", "Bad"}, {"title", "T"}, {"kind", "error"}}));
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].message, "Name taken");
    // An omitted title falls back to the fixed product name, and an omitted kind to info.
    EXPECT_EQ(dialogs->messages[0].title, "ombrelvistan");
    EXPECT_EQ(dialogs->messages[0].kind, ov::MessageKind::info);
    EXPECT_EQ(dialogs->messages[1].title, "T");
    EXPECT_EQ(dialogs->messages[1].kind, ov::MessageKind::error);
}

TEST_F(DialogCommands, ArgumentErrorsShowNoDialog) {
    // Each call here fails on its arguments: a missing message, an unknown kind, filters given as
    // a string, and options given as a number. The empty records below show that none of them
    // showed a dialog.
    EXPECT_REFUSED(
        call("plugin:dialog|message"),
        "invalid args `message` for command `message`: command message missing required key message");
    EXPECT_FALSE(call("plugin:dialog|confirm", {{"message", "m"}, {"kind", "shout"}}).ok());
    EXPECT_FALSE(call("plugin:dialog|open", {{"options", {{"filters", "zip"}}}}).ok());
    EXPECT_FALSE(call("plugin:dialog|save", {{"options", 3}}).ok());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(dialogs->confirmed.empty());
    EXPECT_TRUE(dialogs->opened.empty());
    EXPECT_TRUE(dialogs->saved.empty());
}

TEST(DialogWithoutDesktop, FailsCleanly) {
    // The deps carry only dirs, with no dialogs or launcher, so these commands must answer with an
    // error reply.
    ovtest::TempRoot root;
    ov::Dirs dirs{(root.path() / "d").string(), (root.path() / "c").string(), root.path().string(), ""};
    ov::ServiceRegistry registry;
    ov::ServiceDeps deps;
    deps.dirs = dirs;
    ov::register_services(registry, deps);
    const ov::Bridge b(std::make_shared<const ov::Capability>(ov::standard_capability()), registry.order(),
                       {});
    EXPECT_FALSE(ovtest::call_on(b, ovtest::request("plugin:dialog|open")).reply.ok());
    EXPECT_FALSE(ovtest::call_on(b, ovtest::request("plugin:dialog|message", {{"message", "m"}})).reply.ok());
    EXPECT_FALSE(ovtest::call_on(b, ovtest::request("plugin:shell|open", {{"path", "https://example.org"}}))
                     .reply.ok());
}

struct ExtensionCase {
    const char* name;
    const char* typed;
    std::vector<std::string> extensions;
    const char* saved;
};

class FilterExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FilterExtension, IsAddedOnlyWhenTheNameHasNone) {
    // The filter's name plays no part; only its extension list decides the outcome.
    const ov::FileFilter filter{"Filter", GetParam().extensions};
    EXPECT_EQ(ov::append_filter_extension(GetParam().typed, filter), GetParam().saved);
}

// "/home/u/cards" gets the first extension, ".pdf". The dot in "u.v" belongs to a folder, so
// "cards" still has none. ".cards" counts as having no extension and becomes ".cards.zip". A
// trailing dot is not doubled. An empty list or "*" leaves the name as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterExtension,
    ::testing::Values(ExtensionCase{"Added", "/home/u/cards", {"pdf", "PDF"}, "/home/u/cards.pdf"},
                      ExtensionCase{"OwnExtensionKept", "/home/u/cards.zip", {"pdf"}, "/home/u/cards.zip"},
                      ExtensionCase{"SameExtensionKept", "/home/u/cards.pdf", {"pdf"}, "/home/u/cards.pdf"},
                      ExtensionCase{"DotInFolderOnly", "/home/u.v/cards", {"pdf"}, "/home/u.v/cards.pdf"},
                      ExtensionCase{
                          "HiddenNameHasNoExtension", "/home/u/.cards", {"zip"}, "/home/u/.cards.zip"},
                      ExtensionCase{"TrailingDot", "/home/u/cards.", {"zip"}, "/home/u/cards.zip"},
                      ExtensionCase{"NoExtensions", "/home/u/cards", {}, "/home/u/cards"},
                      ExtensionCase{"Wildcard", "/home/u/cards", {"*"}, "/home/u/cards"}),
    ovtest::by_name);

class OpenerCommands : public ovtest::ServiceFixture {};

struct Address {
    const char* name;
    const char* address;
    bool opened;
};

// Joins the opener fixture with a parameter, so each address runs against a fresh launcher.
class OpenerAddress : public OpenerCommands, public ::testing::WithParamInterface<Address> {};

TEST_P(OpenerAddress, OnlyWebMailAndTelephoneLinksAreStarted) {
    // Only started addresses reach launcher->launched, and a refusal must quote the pattern that
    // addresses are held to.
    const auto r = call("plugin:shell|open", {{"path", GetParam().address}});
    EXPECT_EQ(r.ok(), GetParam().opened) << r.message();
    if (GetParam().opened) {
        EXPECT_EQ(launcher->launched, std::vector<std::string>{GetParam().address});
    } else {
        EXPECT_TRUE(launcher->launched.empty());
        EXPECT_NE(r.message().find(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"), std::string::npos)
            << r.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenerAddress,
    ::testing::Values(
        Address{"Https", "https://example.org/help", true}, Address{"Http", "http://example.org", true},
        Address{"Mail", "mailto:someone@example.org", true}, Address{"Telephone", "tel:+4912345", false},
        Address{"TelephoneDigits", "tel:4912345", true}, Address{"FilePath", "/usr/bin/xterm", false},
        Address{"FileUrl", "file:///etc/passwd", false}, Address{"OtherScheme", "ftp://example.org/x", false},
        Address{"NoHostWord", "https://-x", false}, Address{"TooShort", "https://a", false},
        Address{"UpperCaseScheme", "HTTPS://example.org", false},
        Address{"LeadingSpace", " https://example.org", false},
        Address{"LineBreak", "https://example.org\n--option", false}, Address{"Empty", "", false},
        Address{"Delete", "https://example.org/\x7f", false},
        Address{"NextLine", "https://example.org/\u0085--option", false},
        Address{"ControlSequenceIntroducer", "https://example.org/\u009b31m", false},
        Address{"FirstC1", "https://example.org/\u0080", false},
        Address{"LastC1", "https://example.org/\u009f", false},
        Address{"LineSeparator", "https://example.org/\u2028x", false},
        Address{"ParagraphSeparator", "https://example.org/\u2029x", false},
        Address{"LeftToRightEmbedding", "https://example.org/\u202ax", false},
        Address{"RightToLeftEmbedding", "https://example.org/\u202bx", false},
        Address{"PopDirectionalFormatting", "https://example.org/\u202cx", false},
        Address{"LeftToRightOverride", "https://example.org/\u202dx", false},
        Address{"RightToLeftOverride", "https://evil.example/\u202egro.elpmaxe", false},
        Address{"LeftToRightIsolate", "https://example.org/\u2066x", false},
        Address{"RightToLeftIsolate", "https://example.org/\u2067x", false},
        Address{"FirstStrongIsolate", "https://example.org/\u2068x", false},
        Address{"PopDirectionalIsolate", "https://example.org/\u2069x", false},
        // Neighbours of the refused ranges, and text in other scripts, pass.
        Address{"NoBreakSpace", "https://example.org/a\u00a0b", true},
        Address{"RangeNeighbours", "https://example.org/\u2027\u202f\u2065\u206a", true},
        Address{"OtherScripts", "https://example.org/\u00e9t\u00e9/\u65e5\u672c/\U0001f0a1", true}),
    ovtest::by_name);

TEST_F(OpenerCommands, AVeryLongAddress) {
    // 1 << 20 gives 1,048,576 letters: length alone does not refuse a matching address, and an
    // equally long "file:" address is still refused.
    const std::string address = "https://example.org/?q=" + std::string(1 << 20, 'a');
    EXPECT_OK(call("plugin:shell|open", {{"path", address}}));
    EXPECT_FALSE(call("plugin:shell|open", {{"path", "file:" + std::string(1 << 20, '/')}}).ok());
    // Only the long https address was started.
    EXPECT_EQ(launcher->launched.size(), 1u);
}

TEST_F(OpenerCommands, TheDesktopsFailureReachesThePage) {
    // The launcher's own error text is passed back as the reply's message.
    launcher->failure = "no handler for this address";
    EXPECT_REFUSED(call("plugin:shell|open", {{"path", "https://example.org"}}),
                   "no handler for this address");
}

TEST_F(OpenerCommands, AnAddressIsRequired) {
    // A missing path and a number in place of a string both fail, and nothing is started.
    EXPECT_FALSE(call("plugin:shell|open").ok());
    EXPECT_FALSE(call("plugin:shell|open", {{"path", 1}}).ok());
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(OpenerCommands, StartUpScriptsRunOnceEachInRegistryOrder) {
    // init_scripts joins the services' start-up scripts. The one assigning ".alert =" must come
    // before the one that mentions "plugin:shell|open".
    const auto scripts = bridge->init_scripts();
    const auto alert = scripts.find(".alert =");
    const auto click = scripts.find("plugin:shell|open");
    ASSERT_NE(alert, std::string::npos);
    ASSERT_NE(click, std::string::npos);
    EXPECT_LT(alert, click);
    // Searching again from just past the first match finds nothing, so that script is present only
    // once.
    EXPECT_EQ(scripts.find(".alert =", alert + 1), std::string::npos);
}

}  // namespace
