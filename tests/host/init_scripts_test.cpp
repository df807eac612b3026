/*
 * Checks that the bridge's start-up scripts, run in jsdom by a Node checker script, send alerts,
 * confirms and some link clicks over the bridge. run_in_page writes the scripts into the fixture's
 * root directory, runs the checker on that file, and parses the checker's standard output as JSON
 * for the test to compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "service_fixture.hpp"

namespace {

using ov::Json;

// Runs the start-up scripts in a real DOM (jsdom under Node) and returns what
// they sent over the bridge.
class StartUpScripts : public ovtest::ServiceFixture {
protected:
    std::optional<Json> run_in_page() {
        const auto here = ovtest::fs::path(__FILE__).parent_path();
        const auto checker = here / "init_scripts_check.mjs";
        // With no node or no jsdom module, this returns nullopt so the test skips rather than
        // fails.
        if (std::system("node --version >/dev/null 2>&1") != 0 ||
            !ovtest::fs::exists(here / "../../ui/node_modules/jsdom")) {
            return std::nullopt;
        }
        const auto script = root.path() / "scripts.js";
        std::ofstream(script) << bridge->init_scripts();
        // Single quotes keep paths with spaces intact for the shell.
        const std::string command = "node '" + checker.string() + "' '" + script.string() + "'";
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[4096];
            while (const auto n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            // A non-zero exit fails the check and prints the captured output.
            EXPECT_EQ(::pclose(p), 0) << out;
        }
        return Json::parse(out);
    }
};

TEST_F(StartUpScripts, AlertConfirmAndLinksGoOverTheBridge) {
    const auto result = run_in_page();
    if (!result) GTEST_SKIP() << "node or jsdom is not available";
    const Json& r = *result;
    EXPECT_EQ(r["alertReturned"], true);
    EXPECT_EQ(r["confirmAnswer"], true);
    // Comparing dumped text means key order and spacing must match exactly.
    EXPECT_EQ(r["prevented"].dump(),
              R"({"inner":true,"self":false,"mail":true,"local":false,"plain":false})");
    const Json expected = Json::array({
        {{"cmd", "plugin:dialog|message"}, {"args", {{"message", "Name taken"}}}},
        {{"cmd", "plugin:dialog|message"}, {"args", {{"message", "Error: boom"}}}},
        {{"cmd", "plugin:dialog|message"}, {"args", {{"message", "42"}}}},
        {{"cmd", "plugin:dialog|confirm"}, {"args", {{"message", "Sure?"}}}},
        {{"cmd", "plugin:shell|open"}, {"args", {{"path", "https://example.org/help"}}}},
        {{"cmd", "plugin:shell|open"}, {"args", {{"path", "mailto:someone@example.org"}}}},
    });
    // Message order matters here, and two-space dumps make any mismatch readable line by line.
    EXPECT_EQ(r["sent"].dump(2), expected.dump(2));
}

}  // namespace
