/*
 * Tests the automation build's dialog services through a Bridge made with the automation
 * capability. Answers queued with plugin:e2e|dialog are taken in order by open, confirm and save
 * before the `real` dialogs are asked, and a scripted pick makes the file readable by
 * plugin:fs|read_file. Refused answer lists queue nothing, and message boxes bypass the queue. The
 * request log reads back in order, and the e2e commands are allowed only by the automation
 * capability, for "main" with a true flag.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "service_fixture.hpp"
#include "shell/automation/automation_service.hpp"

namespace {

using ov::Json;
using ovtest::call_on;
using ovtest::request;

// The test build's services: the dialogs behind a script, with `real` standing
// in for the desktop's dialogs.
class ScriptedDialogs : public ::testing::Test {
protected:
    // Each test gets its own directories under a temporary root; only data and temp are created on
    // disk.
    ScriptedDialogs() {
        dirs.app_data = (root.path() / "data").string();
        dirs.app_config = (root.path() / "config").string();
        dirs.temp = (root.path() / "tmp").string();
        dirs.web_data = dirs.app_data + "/webview";
        ovtest::fs::create_directories(dirs.app_data);
        ovtest::fs::create_directories(dirs.temp);
        ov::ServiceRegistry registry;
        ov::shell::register_automation_services(registry, ov::ServiceDeps{dirs, real, nullptr});
        bridge = std::make_unique<ov::Bridge>(
            std::make_shared<const ov::Capability>(ov::shell::automation_capability()), registry.order(),
            ov::greet_invoke_handler);
    }

    ov::Reply call(std::string cmd, Json args = Json::object()) {
        return call_on(*bridge, request(std::move(cmd), std::move(args))).reply;
    }
    // Queues the given answers; the first test expects the reply's json to be 4 after queuing four
    // items.
    ov::Reply answer(Json answers) { return call("plugin:e2e|dialog", {{"answers", std::move(answers)}}); }
    ov::Reply open() { return call("plugin:dialog|open", {{"options", Json::object()}}); }
    ov::Reply confirm() { return call("plugin:dialog|confirm", {{"message", "Sure?"}}); }

    std::string outside(const std::string& name) const { return (root.path() / name).string(); }

    ovtest::TempRoot root;
    ov::Dirs dirs;
    std::shared_ptr<ovtest::ScriptedDialogs> real = std::make_shared<ovtest::ScriptedDialogs>();
    std::unique_ptr<ov::Bridge> bridge;
};

TEST_F(ScriptedDialogs, QueuedAnswersComeFirstInOrderThenTheRealDialogsShow) {
    // One answer per following call: a path for open, null for a cancelled open, true for confirm
    // and a path for save.
    const auto queued = answer(Json::array({outside("a.ombrelvistan"), nullptr, true, outside("b.pdf")}));
    ASSERT_TRUE(queued.ok()) << queued.message();
    EXPECT_EQ(queued.json(), 4);

    EXPECT_EQ(open().json(), outside("a.ombrelvistan"));
    EXPECT_TRUE(open().json().is_null());
    EXPECT_EQ(confirm().json(), true);
    EXPECT_EQ(call("plugin:dialog|save", {{"options", Json::object()}}).json(), outside("b.pdf"));
    EXPECT_TRUE(real->opened.empty());
    EXPECT_TRUE(real->saved.empty());
    EXPECT_TRUE(real->confirmed.empty());

    // With the queue now used up, the next open and confirm take these answers from the real
    // dialogs, and each records one call.
    real->paths.push_back(outside("picked by hand"));
    real->confirms.push_back(true);
    EXPECT_EQ(open().json(), outside("picked by hand"));
    EXPECT_EQ(confirm().json(), true);
    EXPECT_EQ(real->opened.size(), 1u);
    EXPECT_EQ(real->confirmed.size(), 1u);
}

TEST_F(ScriptedDialogs, AScriptedPickOpensTheFileToTheFileCommands) {
    std::ofstream(outside("deck.ombrelvistan")) << "PK";
    // The file lies outside the app's directories, so it cannot be read before a dialog picks it.
    EXPECT_FALSE(call("plugin:fs|read_file", {{"path", outside("deck.ombrelvistan")}}).ok());
    ASSERT_TRUE(answer(Json::array({outside("deck.ombrelvistan")})).ok());
    ASSERT_TRUE(open().ok());
    const auto read = call("plugin:fs|read_file", {{"path", outside("deck.ombrelvistan")}});
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read.data(), (ov::Bytes{'P', 'K'}));
}

TEST_F(ScriptedDialogs, AnAnswerOfTheWrongKindCancelsInsteadOfShowingTheRealDialog) {
    // false for open and a path for confirm are the wrong kinds, so each call cancels and the real
    // dialogs stay unasked.
    ASSERT_TRUE(answer(Json::array({false, outside("x")})).ok());
    EXPECT_TRUE(open().json().is_null());
    EXPECT_EQ(confirm().json(), false);
    EXPECT_TRUE(real->opened.empty());
    EXPECT_TRUE(real->confirmed.empty());
}

TEST_F(ScriptedDialogs, MessageBoxesAreNeverScripted) {
    // The queued true survives the message box and is taken by the following confirm.
    ASSERT_TRUE(answer(Json::array({true})).ok());
    EXPECT_TRUE(call("plugin:dialog|message", {{"message", "Saved"}}).ok());
    ASSERT_EQ(real->messages.size(), 1u);
    EXPECT_EQ(real->messages[0].message, "Saved");
    EXPECT_EQ(confirm().json(), true);
}

struct BadAnswers {
    const char* name;
    Json args;
    std::string error;
};

class RefusedAnswers : public ScriptedDialogs, public ::testing::WithParamInterface<BadAnswers> {};

TEST_P(RefusedAnswers, QueueNothing) {
    const auto r = call("plugin:e2e|dialog", GetParam().args);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message(), GetParam().error);
    // Gives the real open dialog an empty answer; the open reaching it shows the queue was left
    // empty.
    real->paths.push_back(std::nullopt);
    EXPECT_TRUE(open().ok());
    EXPECT_EQ(real->opened.size(), 1u) << "a refused list must not leave part of itself queued";
}

INSTANTIATE_TEST_SUITE_P(
    ScriptedDialogs, RefusedAnswers,
    ::testing::Values(BadAnswers{"NoList", Json::object(), "e2e|dialog needs a list `answers`"},
                      BadAnswers{
                          "NotAList", {{"answers", "/tmp/a"}}, "e2e|dialog: the answers must be a list"},
                      BadAnswers{"ANumber",
                                 {{"answers", Json::array({"/tmp/a", 3})}},
                                 "e2e|dialog: a scripted answer is a path, null or a boolean, not 3"},
                      BadAnswers{"ARelativePath",
                                 {{"answers", Json::array({"/tmp/a", "deck.ombrelvistan"})}},
                                 "e2e|dialog: a scripted path must be absolute: deck.ombrelvistan"}),
    ovtest::by_name);

TEST_F(ScriptedDialogs, TheRequestLogReadsBackInTheOrderTheViewAsked) {
    // Indexes from the log's earlier size, so entries already there do not matter.
    const auto before = call("plugin:e2e|requests").json().size();
    ov::shell::request_log().add("ombrelvistan://localhost/index.html");
    ov::shell::request_log().add("https://fonts.example/css");
    const auto log = call("plugin:e2e|requests");
    ASSERT_TRUE(log.ok()) << log.message();
    ASSERT_EQ(log.json().size(), before + 2);
    EXPECT_EQ(log.json()[before], "ombrelvistan://localhost/index.html");
    EXPECT_EQ(log.json()[before + 1], "https://fonts.example/css");
}

TEST(AutomationCapability, OnlyTheTestBuildMayScriptDialogsOrReadRequests) {
    const auto automated = ov::shell::automation_capability();
    for (const char* cmd : {"plugin:e2e|dialog", "plugin:e2e|requests"}) {
        EXPECT_FALSE(ov::standard_capability().allows(cmd, "main", true)) << cmd;
        EXPECT_TRUE(automated.allows(cmd, "main", true)) << cmd;
        EXPECT_FALSE(automated.allows(cmd, "main", false)) << cmd;
        EXPECT_FALSE(automated.allows(cmd, "other", true)) << cmd;
    }
    // Every standard command stays allowed under the automation capability.
    for (const auto& cmd : ov::standard_capability().commands())
        EXPECT_TRUE(automated.allows(cmd, "main", true)) << cmd;
}

}  // namespace
