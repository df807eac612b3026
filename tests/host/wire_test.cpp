/*
 * Tests the bridge's wire format between the window and the host. Script messages go through
 * `parse_invoke_message`, while requests posted to the app's scheme go through `ipc_command` (path
 * to command) and then `ipc_request` (headers and body to arguments). Both answer either a
 * `Request` or refusal text that starts with "invalid ", and both bound JSON nesting at 128
 * levels. Replies go back through `reply_envelope` as a JSON envelope, or through `ipc_response`
 * as status, content type and body. `is_local_origin` decides which page addresses count as the
 * app's own.
 */
#include "bridge/wire.hpp"

#include <gtest/gtest.h>

#include <string>

#include "case_names.hpp"
#include "config.hpp"

namespace {

struct OriginCase {
    const char* name;
    const char* uri;
    bool local;
};

class LocalOrigin : public testing::TestWithParam<OriginCase> {};

// The cases expect only the exact scheme and host of `kOrigin` to match, optionally followed by a
// path, a '#' route or a '?' query; a longer host, a port, or the origin appearing later inside
// another address does not match.
TEST_P(LocalOrigin, OnlyOurOwnSchemeAndHostCount) {
    EXPECT_EQ(ov::is_local_origin(GetParam().uri, ov::kOrigin), GetParam().local) << GetParam().uri;
}

INSTANTIATE_TEST_SUITE_P(
    Uris, LocalOrigin,
    testing::Values(OriginCase{"APage", "ombrelvistan://localhost/index.html", true},
                    OriginCase{"TheOriginAlone", "ombrelvistan://localhost", true},
                    OriginCase{"ARoute", "ombrelvistan://localhost/#/cards", true},
                    OriginCase{"AQuery", "ombrelvistan://localhost?x=1", true},
                    OriginCase{"ALongerHost", "ombrelvistan://localhost.evil.example/", false},
                    OriginCase{"APort", "ombrelvistan://localhost:8080/", false},
                    OriginCase{"AnotherHost", "ombrelvistan://other/index.html", false},
                    OriginCase{"AWebServer", "http://127.0.0.1:4000/", false},
                    OriginCase{"OursInsideAnotherAddress", "http://localhost/ombrelvistan://localhost/",
                               false},
                    OriginCase{"Blank", "about:blank", false}, OriginCase{"Empty", "", false}),
    ovtest::by_name);

TEST(InvokeMessage, ReadsCommandAndArguments) {
    auto parsed = ov::parse_invoke_message(R"({"cmd":"plugin:fs|exists","args":{"path":"/a","z":1,"b":2}})");
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    const auto& req = std::get<ov::Request>(parsed);
    EXPECT_EQ(req.cmd, "plugin:fs|exists");
    // "z" stays before "b" in the dump, so arguments keep the order they were written in rather
    // than being sorted.
    EXPECT_EQ(req.args.dump(), R"({"path":"/a","z":1,"b":2})");  // key order kept
    // A script message carries no raw body and is marked as coming from the local origin.
    EXPECT_FALSE(req.body);
    EXPECT_TRUE(req.local_origin);
}

TEST(InvokeMessage, MissingArgumentsAreAnEmptyObject) {
    auto parsed = ov::parse_invoke_message(R"({"cmd":"greet"})");
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    // A message without "args" gets an empty object, not null, so commands can always read
    // arguments as an object.
    EXPECT_EQ(std::get<ov::Request>(parsed).args, ov::Json::object());
}

struct BadMessage {
    const char* name;
    const char* text;
};

class BadInvokeMessage : public testing::TestWithParam<BadMessage> {};

// Every refusal, whatever its cause, must start with "invalid ".
TEST_P(BadInvokeMessage, IsRefusedWithAText) {
    auto parsed = ov::parse_invoke_message(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_TRUE(std::get<std::string>(parsed).starts_with("invalid ")) << std::get<std::string>(parsed);
}

INSTANTIATE_TEST_SUITE_P(Texts, BadInvokeMessage,
                         testing::Values(BadMessage{"Empty", ""}, BadMessage{"NotJson", "not json"},
                                         BadMessage{"NotAnObject", "[1,2]"},
                                         BadMessage{"NoCommand", R"({"args":{}})"},
                                         BadMessage{"EmptyCommand", R"({"cmd":""})"},
                                         BadMessage{"CommandNotAString", R"({"cmd":5})"},
                                         BadMessage{"ArgumentsAList", R"({"cmd":"greet","args":[1]})"},
                                         BadMessage{"ArgumentsAString", R"({"cmd":"greet","args":"x"})"}),
                         ovtest::by_name);

TEST(ReplyEnvelope, CarriesValueErrorOrBytes) {
    // Values go under "value" with "ok":true and errors go under "error" with "ok":false; the
    // object keeps "b" before "a", and bytes become a JSON array of numbers 0 to 255.
    EXPECT_EQ(ov::reply_envelope(ov::Reply::value(ov::Json{{"b", 1}, {"a", nullptr}})),
              R"({"ok":true,"value":{"b":1,"a":null}})");
    EXPECT_EQ(ov::reply_envelope(ov::Reply::value(nullptr)), R"({"ok":true,"value":null})");
    EXPECT_EQ(ov::reply_envelope(ov::Reply::error("Command x not found")),
              R"({"ok":false,"error":"Command x not found"})");
    EXPECT_EQ(ov::reply_envelope(ov::Reply::bytes({0, 255, 7})), R"({"ok":true,"value":[0,255,7]})");
}

TEST(ReplyEnvelope, CarriesAValueWrittenAsTextAsItStands) {
    // `json_text` holds already-serialized JSON that is spliced into the envelope unchanged; with
    // the second argument true, `ipc_response` sends that text as raw octet-stream bytes.
    const auto rows = ov::Reply::json_text(R"([{"data":"[1,2]"}])");
    EXPECT_EQ(ov::reply_envelope(rows), R"({"ok":true,"value":[{"data":"[1,2]"}]})");
    const auto sent = ov::ipc_response(rows, true);
    EXPECT_EQ(sent.content_type, "application/octet-stream");
    EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), R"([{"data":"[1,2]"}])");
}

TEST(ReplyEnvelope, InvalidUtf8InAnErrorStillGivesJson) {
    const auto text = ov::reply_envelope(ov::Reply::error("failed at \xff\xfe"));
    // Bytes 0xff and 0xfe are not valid UTF-8, yet the envelope must still parse; `parse` with
    // exceptions off returns a discarded value on failure.
    EXPECT_FALSE(ov::Json::parse(text, nullptr, false).is_discarded()) << text;
}

TEST(IpcCommand, DecodesTheCommandFromThePath) {
    // Only paths starting with "/__ov_ipc/" carry a command, and the rest is percent-decoded: %3A
    // gives ':' and %7C gives '|'. An empty rest or any other prefix gives no command.
    EXPECT_EQ(ov::ipc_command("/__ov_ipc/plugin%3Afs%7Cwrite_file"), "plugin:fs|write_file");
    EXPECT_EQ(ov::ipc_command("/__ov_ipc/greet"), "greet");
    EXPECT_FALSE(ov::ipc_command("/__ov_ipc/"));
    EXPECT_FALSE(ov::ipc_command("/index.html"));
    EXPECT_FALSE(ov::ipc_command("/assets/__ov_ipc/greet"));
}

ov::Bytes bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// An object holding, under "v", a list nested so deep that the whole text is `depth` levels deep.
std::string deep_object(std::size_t depth) {
    // Example: depth 3 gives {"v":[[]]}, which is the object plus two lists, three levels in all.
    return R"({"v":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

struct DepthCase {
    const char* name;
    std::size_t depth;
    bool refused;
};

class Nesting : public testing::TestWithParam<DepthCase> {};

// Both roads from the window read their text the same way: a script message (and the page's file
// channel, which carries the same text) and the body of a request posted to the app's scheme.
TEST_P(Nesting, IsBoundedOnEveryRoadFromTheWindow) {
    const auto& c = GetParam();
    // The outer message object adds one level around `deep_object(depth - 1)`, so the whole
    // message is `depth` levels deep, the same as the posted body.
    const auto message =
        ov::parse_invoke_message(R"({"cmd":"greet","args":)" + deep_object(c.depth - 1) + "}");
    const auto posted =
        ov::ipc_request("greet", {{"content-type", "application/json"}}, bytes_of(deep_object(c.depth)));
    if (!c.refused) {
        EXPECT_TRUE(std::holds_alternative<ov::Request>(message));
        EXPECT_TRUE(std::holds_alternative<ov::Request>(posted));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(message));
    // The two roads refuse with different prefixes, but both report the same 128-level bound.
    EXPECT_EQ(std::get<std::string>(message), "invalid bridge message: JSON nested deeper than 128 levels");
    ASSERT_TRUE(std::holds_alternative<std::string>(posted));
    EXPECT_EQ(std::get<std::string>(posted),
              "invalid arguments for command greet: JSON nested deeper than 128 levels");
}

// 128 is accepted and 129 is refused; 100000 checks that input far past the bound is refused with
// the same text.
INSTANTIATE_TEST_SUITE_P(Depths, Nesting,
                         testing::Values(DepthCase{"AtTheBound", 128, false}, DepthCase{"OnePast", 129, true},
                                         DepthCase{"AHundredThousand", 100000, true}),
                         ovtest::by_name);

TEST(IpcRequest, JsonBodyBecomesArguments) {
    auto parsed =
        ov::ipc_request("plugin:fs|read_file", {{"Content-Type", "application/json; charset=UTF-8"}},
                        bytes_of(R"({"path":"/x"})"));
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    const auto& req = std::get<ov::Request>(parsed);
    EXPECT_EQ(req.args, (ov::Json{{"path", "/x"}}));
    EXPECT_FALSE(req.body);
    EXPECT_EQ(req.headers.at("content-type"), "application/json; charset=UTF-8");
}

TEST(IpcRequest, OtherBodiesStayRawWithLowerCaseHeaders) {
    const ov::Bytes raw{0, 1, 2, 0xff};
    auto parsed =
        ov::ipc_request("plugin:fs|write_file",
                        {{"Path", "%2Ftmp%2Fa"}, {"Options", "{}"}, {"Content-Type", "text/plain"}}, raw);
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    const auto& req = std::get<ov::Request>(parsed);
    ASSERT_TRUE(req.body);
    EXPECT_EQ(*req.body, raw);
    EXPECT_EQ(req.args, ov::Json::object());
    EXPECT_EQ(req.headers.at("path"), "%2Ftmp%2Fa");
    EXPECT_EQ(req.headers.at("options"), "{}");
}

TEST(IpcRequest, EmptyRawBodyIsStillABody) {
    // With no headers and no bytes, the request still has a body, just an empty one, not a missing
    // one.
    auto parsed = ov::ipc_request("plugin:fs|write_file", {}, {});
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    ASSERT_TRUE(std::get<ov::Request>(parsed).body);
    EXPECT_TRUE(std::get<ov::Request>(parsed).body->empty());
}

TEST(IpcRequest, JsonThatIsNotAnObjectIsRefused) {
    // A JSON content type whose body is a list, not JSON at all, or a bare string is refused,
    // since arguments must be an object.
    for (const char* body : {"[1]", "nope", "\"x\""}) {
        auto parsed = ov::ipc_request("greet", {{"content-type", "application/json"}}, bytes_of(body));
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << body;
    }
}

TEST(IpcResponse, StatusAndTypeFollowTheReply) {
    // Bytes are sent as 200 octet-stream; values are sent as 200 application/json; passing true
    // sends a value's JSON as octet-stream; errors are sent as 400 plain text whose body is the
    // message, whichever flag is given.
    auto bytes = ov::ipc_response(ov::Reply::bytes({1, 2, 3}));
    EXPECT_EQ(bytes.status, 200);
    EXPECT_EQ(bytes.content_type, "application/octet-stream");
    EXPECT_EQ(bytes.body, (ov::Bytes{1, 2, 3}));

    auto value = ov::ipc_response(ov::Reply::value(ov::Json{{"ok", true}}));
    EXPECT_EQ(value.status, 200);
    EXPECT_EQ(value.content_type, "application/json");
    EXPECT_EQ(std::string(value.body.begin(), value.body.end()), R"({"ok":true})");

    auto as_bytes = ov::ipc_response(ov::Reply::value(ov::Json::array({ov::Json{{"data", "[1,2]"}}})), true);
    EXPECT_EQ(as_bytes.status, 200);
    EXPECT_EQ(as_bytes.content_type, "application/octet-stream");
    EXPECT_EQ(std::string(as_bytes.body.begin(), as_bytes.body.end()), R"([{"data":"[1,2]"}])");
    EXPECT_EQ(ov::ipc_response(ov::Reply::error("no such table: Files"), true).status, 400);

    auto nothing = ov::ipc_response(ov::Reply::value(nullptr));
    // A null value is sent as the four characters "null", not as an empty body.
    EXPECT_EQ(std::string(nothing.body.begin(), nothing.body.end()), "null");

    auto error = ov::ipc_response(ov::Reply::error("forbidden path: /etc/passwd"));
    EXPECT_EQ(error.status, 400);
    EXPECT_TRUE(error.content_type.starts_with("text/plain"));
    EXPECT_EQ(std::string(error.body.begin(), error.body.end()), "forbidden path: /etc/passwd");
}

}  // namespace

namespace {

TEST(InvokeMessage, HandsOverTheSendersKey) {
    std::string key = "stale";
    // A string "key" is copied to the out-parameter, overwriting "stale"; a non-string or missing
    // key clears it to empty, and the message is still parsed.
    auto parsed = ov::parse_invoke_message(R"({"cmd":"greet","args":{},"key":"abc"})", &key);
    ASSERT_TRUE(std::holds_alternative<ov::Request>(parsed));
    EXPECT_EQ(key, "abc");
    ov::parse_invoke_message(R"({"cmd":"greet","key":5})", &key);
    EXPECT_EQ(key, "");
    ov::parse_invoke_message(R"({"cmd":"greet"})", &key);
    EXPECT_EQ(key, "");
}

}  // namespace
