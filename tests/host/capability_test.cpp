/*
 * Checks the standard capability and the bridge that enforces it. Parameterised tests confirm that
 * each page command is allowed only for the "main" window of a local document, and that near-miss
 * names are refused. The Dispatch tests then drive whole requests through ServiceFixture's call
 * and compare the refusal text that comes back. An ungranted name is reported as "not allowed"
 * even when nothing would handle it, while a granted name without a handler is "not found". A
 * service that throws or never answers shows that dispatch still yields exactly one reply.
 */
#include "bridge/capability.hpp"

#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace {

// The commands the standard capability grants. The same table feeds both the grant test and the
// foreign-document test, so a command added here is checked both ways.
const char* const kPageCommands[] = {
    // SQL
    "plugin:sql|load",
    "plugin:sql|execute",
    "plugin:sql|execute_bytes",
    "plugin:sql|select",
    "plugin:sql|select_bytes",
    "plugin:sql|read_file",
    "plugin:sql|close",
    // file
    "plugin:fs|exists",
    "plugin:fs|mkdir",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|write_file",
    "plugin:fs|rename",
    "plugin:fs|remove",
    // path
    "plugin:path|resolve_directory",
    "plugin:path|join",
    "plugin:path|basename",
    // dialog
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:dialog|confirm",
    "plugin:dialog|message",
    // opener
    "plugin:shell|open",
};

class PageCommand : public ::testing::TestWithParam<const char*> {};

TEST_P(PageCommand, IsGrantedToTheMainWindowOfTheLocalPageOnly) {
    const auto c = ov::standard_capability();
    // The third argument says whether the request comes from the local page; a grant needs both
    // that and the window named "main".
    EXPECT_TRUE(c.allows(GetParam(), "main", true));
    EXPECT_FALSE(c.allows(GetParam(), "main", false));
    EXPECT_FALSE(c.allows(GetParam(), "other", true));
}

INSTANTIATE_TEST_SUITE_P(All, PageCommand, ::testing::ValuesIn(kPageCommands), ovtest::by_text);

class UngrantedCommand : public ::testing::TestWithParam<const char*> {};

TEST_P(UngrantedCommand, IsRefused) {
    EXPECT_FALSE(ov::standard_capability().allows(GetParam(), "main", true));
}

// Matching is exact: a missing letter, a trailing space, a bare plugin prefix and a name without
// "plugin:" are all refused. by_text turns the trailing-space case into "plugin_fs_exists_", which
// keeps its test name distinct.
INSTANTIATE_TEST_SUITE_P(All, UngrantedCommand,
                         ::testing::Values("plugin:window|close", "plugin:window|set_title",
                                           "plugin:window|internal_toggle_maximize", "plugin:fs|exist",
                                           "plugin:fs|exists ", "plugin:shell|execute", "plugin:fs",
                                           "plugin:", "fs|exists"),
                         ovtest::by_text);

class Dispatch : public ovtest::ServiceFixture {};

TEST_F(Dispatch, RefusesWhatTheCapabilityDoesNotGrant) {
    EXPECT_REFUSED(call("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
    // A name that no service has is still stopped by the ACL first, so the message says "not
    // allowed" rather than "not found".
    EXPECT_REFUSED(call("plugin:nothing|here"), "Command plugin:nothing|here not allowed by ACL");
}

TEST_F(Dispatch, RefusesEveryCommandFromAForeignDocument) {
    for (const char* cmd : kPageCommands) {
        auto req = ovtest::request(cmd, {{"path", app("x")}});
        // Clearing local_origin marks the request as coming from a document other than the local
        // page; every granted command must then be refused.
        req.local_origin = false;
        EXPECT_REFUSED(call(req), "Command " + std::string(cmd) + " not allowed by ACL");
    }
    // Plain names such as greet are refused to foreign documents too, not only plugin commands.
    auto greet = ovtest::request("greet", {{"name", "Ada"}});
    greet.local_origin = false;
    EXPECT_REFUSED(call(greet), "Command greet not allowed by ACL");
}

TEST_F(Dispatch, ForeignDocumentsTouchNothing) {
    auto req = ovtest::request("plugin:fs|mkdir", {{"path", app("made")}});
    req.local_origin = false;
    EXPECT_FALSE(call(req).ok());
    EXPECT_FALSE(ovtest::fs::exists(app("made")));
}

TEST_F(Dispatch, RefusesOtherWindows) {
    auto req = ovtest::request("plugin:path|join", {{"paths", {"/a", "b"}}});
    // The command is granted, but only to "main", so the same request from any other window is
    // refused.
    req.window = "popup";
    EXPECT_REFUSED(call(req), "Command plugin:path|join not allowed by ACL");
}

TEST_F(Dispatch, NamesWhatNothingHandles) {
    // Plain names from the main window of the local page pass the ACL, so an unhandled name is
    // answered "not found". "Greet" failing while greet answers shows that lookup is
    // case-sensitive.
    EXPECT_REFUSED(call("greeting"), "Command greeting not found");
    EXPECT_REFUSED(call("Greet", {{"name", "x"}}), "Command Greet not found");
}

TEST_F(Dispatch, AGrantedCommandNoServiceKnows) {
    auto capability = ov::standard_capability();
    // Unknown commands of known services, plus one command of a service that does not exist at
    // all.
    for (const char* cmd : {"plugin:fs|chmod", "plugin:path|dirname", "plugin:dialog|ask",
                            "plugin:shell|kill", "plugin:ghost|walk"}) {
        // Granting only lets a command through the ACL; it gives the command no handler.
        capability.grant(cmd, ov::Grant{{"main"}, true});
    }
    // The bridge is built by hand with the fixture's dirs, because the fixture's own bridge lacks
    // these extra grants.
    ov::ServiceRegistry registry;
    ov::ServiceDeps deps;
    deps.dirs = dirs;
    ov::register_services(registry, deps);
    const ov::Bridge b(std::make_shared<const ov::Capability>(capability), registry.order(), {});
    for (const char* cmd : {"plugin:fs|chmod", "plugin:path|dirname", "plugin:dialog|ask",
                            "plugin:shell|kill", "plugin:ghost|walk"}) {
        EXPECT_REFUSED(ovtest::call_on(b, ovtest::request(cmd)).reply,
                       "Command " + std::string(cmd) + " not found");
    }
}

// A service whose commands throw, before or after they have answered, or let go of their answer.
class Throwing final : public ov::Service {
public:
    // This name becomes the middle of each address, as in "plugin:odd|before".
    std::string_view name() const override { return "odd"; }
    const ov::Commands& commands() const override { return commands_; }

private:
    // "after" answers first and then throws; "forgets" returns without ever calling respond.
    ov::Commands commands_{
        {"before",
         [](const ov::Request&, const ov::Respond&) { throw std::runtime_error("the disk caught fire"); }},
        {"plain", [](const ov::Request&, const ov::Respond&) { throw 42; }},
        {"after",
         [](const ov::Request&, const ov::Respond& respond) {
             respond(ov::Reply::value("answered"));
             throw std::runtime_error("the disk caught fire");
         }},
        {"forgets", [](const ov::Request&, const ov::Respond&) {}},
    };
};

struct ThrowCase {
    std::string name;
    std::string cmd;
    bool ok;
    std::string text;  // the error, or the value answered
};

class ThrowingCommand : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(ThrowingCommand, IsAnsweredOnceWithWhatItThrew) {
    auto capability = ov::standard_capability();
    // Only the one command under test is granted on top of the standard capability.
    capability.grant(GetParam().cmd, ov::Grant{{"main"}, true});
    const ov::Bridge bridge(std::make_shared<const ov::Capability>(capability),
                            {std::make_shared<Throwing>()}, {});
    // Every reply the callback receives lands here, so a second answer, or none at all, shows in
    // the count.
    std::vector<ov::Reply> replies;
    // Whatever the handler throws must be caught inside dispatch and not reach the caller. The
    // size check right after dispatch relies on these commands being answered before dispatch
    // returns.
    EXPECT_NO_THROW(bridge.dispatch(ovtest::request(GetParam().cmd),
                                    [&replies](ov::Reply r) { replies.push_back(std::move(r)); }));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].ok(), GetParam().ok);
    // A success is compared by its value and a failure by its message, both against the same text
    // field.
    EXPECT_EQ(replies[0].ok() ? replies[0].json().get<std::string>() : replies[0].message(), GetParam().text);
}

// An exception's what() becomes the error, and a thrown int gets a generic message naming the
// command. An answer sent before a throw stands, and a handler that never answers gets one from
// the bridge.
INSTANTIATE_TEST_SUITE_P(Cases, ThrowingCommand,
                         ::testing::Values(ThrowCase{"BeforeAnswering", "plugin:odd|before", false,
                                                     "the disk caught fire"},
                                           ThrowCase{"SomethingNotAnException", "plugin:odd|plain", false,
                                                     "unknown error while handling plugin:odd|plain"},
                                           ThrowCase{"AfterAnswering", "plugin:odd|after", true, "answered"},
                                           ThrowCase{"WithoutAnswering", "plugin:odd|forgets", false,
                                                     "Command plugin:odd|forgets ended without an answer"}),
                         ovtest::by_name);

TEST_F(Dispatch, Greets) {
    const auto r = call("greet", {{"name", "Ada"}});
    ASSERT_TRUE(r.ok()) << r.message();
    // Text after "Hello, Ada! " is not pinned by the test, so only the start is checked.
    EXPECT_TRUE(r.json().get<std::string>().starts_with("Hello, Ada! "));
}

}  // namespace
