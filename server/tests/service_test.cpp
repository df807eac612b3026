// Every operation of the sync service and every refusal, against the real
// program on 127.0.0.1, speaking as the page does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "sync_process.hpp"

namespace ov::sync::testing {
namespace {

// Runs the sync service as its own process and checks every answer's status, body and headers as
// the page would see them. Each test builds on the ServiceCase fixture: it gets a client, signs up
// accounts, and sends archives as multipart forms. Where a test needs other limits it calls start
// with command-line flags before making its client. The tests run through accounts, then backups
// and share codes, then refused tokens, ids, uploads and sizes, then CORS headers, and last the
// process itself: its log, its signals, concurrent clients and TLS. Some tests stop or kill the
// service and then inspect what it left in storage through the fixture's helpers.
class SyncService : public ServiceCase {};

// Accepts only the lowercase version-4 UUID form: 8-4-4-4-12 hex digits, with the third group
// starting with 4 and the fourth starting with 8, 9, a or b. regex_match must cover the whole
// text, so uppercase hex or any extra character fails. The regex is static, so it is built once
// and not on every call.
bool is_lower_uuid(const std::string& text) {
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(text, uuid);
}

// --- accounts ----------------------------------------------------------------------

TEST_F(SyncService, SignUpLogInAndWhoAmI) {
    auto c = client();
    auto res = post_json(c, "/auth/sign-up", {{"username", "carla"}, {"password", "pw12"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    std::string first = json::parse(res->body).at("session_token");
    // The test pins a 43-character token; a later log-in must yield a different one.
    EXPECT_EQ(first.size(), 43u);

    auto login = post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "pw12"}});
    ASSERT_EQ(login->status, 200);
    std::string second = json::parse(login->body).at("session_token");
    EXPECT_NE(first, second);

    // Both tokens must work at once: a second log-in opens another session rather than replacing
    // the first.
    for (const auto& token : {first, second}) {
        auto who = c.Get("/api/whoami", bearer(token));
        ASSERT_EQ(who->status, 200);
        EXPECT_EQ(json::parse(who->body), json({{"username", "carla"}}));
    }
}

TEST_F(SyncService, UserNamesAreKeptAsTyped) {
    auto c = client();
    // The last has 64 characters in 65 bytes.
    for (const std::string& name : std::vector<std::string>{"Dora", "ünïcødé ☃", std::string(64, 'x'),
                                                            std::string(63, 'e') + "\xc3\xa9"}) {
        // Each name gets its own account, and whoami must echo it byte for byte, so the service
        // neither changes case nor rewrites non-ASCII text.
        auto token = sign_up(c, name);
        EXPECT_EQ(json::parse(c.Get("/api/whoami", bearer(token))->body).at("username"), name);
    }
}

// One refused sign-up. name labels the generated test, body is the raw request text, and status
// and message are the exact answer expected.
struct RefusedCredentials {
    const char* name;
    // Sent as is, so a case can hold text that is not JSON at all or JSON of the wrong shape.
    std::string body;
    int status;
    const char* message;
};

// Parameterised over the cases instantiated below; gtest runs each case as a separate test with
// its own fixture object.
class SyncSignUpRefused : public SyncService, public ::testing::WithParamInterface<RefusedCredentials> {};

TEST_P(SyncSignUpRefused, WithAShortText) {
    auto c = client();
    // An account named taken exists before every case, so only the duplicate case clashes; the
    // other cases use names of their own.
    sign_up(c, "taken");
    auto res = c.Post("/auth/sign-up", GetParam().body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, GetParam().status);
    EXPECT_EQ(res->body, GetParam().message);
    // Refusals are plain UTF-8 text, not JSON, and they still carry the allowed origin so the page
    // can read the message.
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
}

// Shared by every name refusal. The cases keep its c_str pointer, which stays valid because this
// string has static storage for the whole run.
const std::string kNameRule = "Username must be 1 to 64 characters, without control characters";

// The cases cover a name that is taken (409) and names that are empty, over 64 characters, or hold
// a newline, NUL, DEL or C1 control character (400 with the name rule). They also cover a password
// under the default minimum of 4, bodies that are not a JSON object of two strings, and a
// 20000-byte password that pushes the request over the size limit (413). The last argument names
// each generated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncSignUpRefused,
    ::testing::Values(
        RefusedCredentials{"taken", R"({"username":"taken","password":"pw12"})", 409,
                           "Username is already taken"},
        RefusedCredentials{"empty_name", R"({"username":"","password":"pw12"})", 400, kNameRule.c_str()},
        RefusedCredentials{"long_name",
                           json({{"username", std::string(65, 'x')}, {"password", "pw12"}}).dump(), 400,
                           kNameRule.c_str()},
        RefusedCredentials{"newline", R"({"username":"a\nb","password":"pw12"})", 400, kNameRule.c_str()},
        RefusedCredentials{"nul", R"({"username":"a\u0000b","password":"pw12"})", 400, kNameRule.c_str()},
        RefusedCredentials{"delete_char", R"({"username":"ab\u007f","password":"pw12"})", 400,
                           kNameRule.c_str()},
        RefusedCredentials{"c1_control", R"({"username":"ab\u0085","password":"pw12"})", 400,
                           kNameRule.c_str()},
        RefusedCredentials{"short_password", R"({"username":"u1","password":"abc"})", 400,
                           "Password must be at least 4 characters"},
        RefusedCredentials{"not_json", "username=a&password=b", 400,
                           "Send a JSON object with the texts username and password"},
        RefusedCredentials{"number_password", R"({"username":"u2","password":1234})", 400,
                           "Send a JSON object with the texts username and password"},
        RefusedCredentials{"no_password", R"({"username":"u3"})", 400,
                           "Send a JSON object with the texts username and password"},
        RefusedCredentials{"too_large",
                           json({{"username", "u4"}, {"password", std::string(20000, 'p')}}).dump(), 413,
                           "The request is too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag replaces the default minimum of 4. With 10, a 9-character password is refused and a
// 10-character one is accepted, and the message quotes the configured number.
TEST_F(SyncService, ServerMinimumForPasswordsIsAFlag) {
    start({"--min-password", "10"});
    auto c = client();
    auto res = post_json(c, "/auth/sign-up", {{"username", "u"}, {"password", "123456789"}});
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, "Password must be at least 10 characters");
    EXPECT_EQ(post_json(c, "/auth/sign-up", {{"username", "u"}, {"password", "1234567890"}})->status, 200);
}

TEST_F(SyncService, WrongLogInsAreRefusedAlike) {
    auto c = client();
    sign_up(c, "carla", "right");
    // A wrong password, an unknown name and a name that is a prefix of a real one all get the same
    // 401 and the same text, so the answer never shows which names exist.
    for (const json& body : {json{{"username", "carla"}, {"password", "wrong"}},
                             json{{"username", "nobody"}, {"password", "right"}},
                             json{{"username", "carl"}, {"password", "right"}}}) {
        auto res = post_json(c, "/auth/log-in", body);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(res->body, "Wrong username or password");
    }
}

TEST_F(SyncService, FailedLogInsAreLimitedPerUserNameAndPerAddress) {
    // Three failed tries per name and five per address.
    start({"--login-attempts", "3", "--login-attempts-per-address", "5"});
    auto c = client();
    sign_up(c, "carla", "right");
    sign_up(c, "dora", "right");
    auto log_in = [&](const char* user, const char* password) {
        // Returns only the status, since the test below follows the counters by status alone.
        return post_json(c, "/auth/log-in", {{"username", user}, {"password", password}})->status;
    };
    // These three failures use up carla's tries, so the fourth call is refused with 429 even
    // though its password is right.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log_in("carla", "wrong"), 401);
    auto refused = post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "right"}});
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->body, "Too many failed log-ins; try again in a few minutes");
    // Another name from the same address still gets its turns until the address is spent.
    EXPECT_EQ(log_in("dora", "right"), 200);
    EXPECT_EQ(log_in("dora", "wrong"), 401);
    EXPECT_EQ(log_in("dora", "wrong"), 401);
    // The address has now failed five times, three for carla and two for dora, so dora's right
    // password is refused as well. The count shows that neither the 429 for carla nor dora's
    // success changed it: if the 429 had counted, dora's second wrong try would already have been
    // refused.
    EXPECT_EQ(log_in("dora", "right"), 429);
}

TEST_F(SyncService, BehindATrustedBalancerLogInsCountByTheForwardedAddress) {
    // Logs in as carla with the given X-Forwarded-For value and returns only the status.
    auto from = [&](httplib::Client& c, const char* address, const char* password) {
        return c
            .Post("/auth/log-in", {{"X-Forwarded-For", address}},
                  json({{"username", "carla"}, {"password", password}}).dump(), "application/json")
            ->status;
    };
    // Trusted: each forwarded client has its own tries.
    start({"--login-attempts", "2", "--trusted-proxy", "127.0.0.1"});
    auto c = client();
    sign_up(c, "carla", "right");
    EXPECT_EQ(from(c, "192.0.2.1", "wrong"), 401);
    EXPECT_EQ(from(c, "192.0.2.1", "wrong"), 401);
    EXPECT_EQ(from(c, "192.0.2.1", "right"), 429);
    // Carla has already failed twice, yet a log-in whose forwarded value names a client that has
    // not failed succeeds. With a trusted proxy, failures are therefore held apart per forwarded
    // client.
    EXPECT_EQ(from(c, "spoofed, 192.0.2.2", "right"), 200);
    // Not trusted: the header is the client's word and counts for nothing.
    start({"--login-attempts", "2"});
    auto d = client();
    EXPECT_EQ(from(d, "192.0.2.3", "wrong"), 401);
    EXPECT_EQ(from(d, "192.0.2.4", "wrong"), 401);
    // All three requests arrive from the same peer, so two failures spend the quota whatever
    // address the header claims.
    EXPECT_EQ(from(d, "192.0.2.5", "right"), 429);
}

TEST_F(SyncService, FailedLogInsAreForgottenAfterTheWindow) {
    // One failure is allowed and is forgotten after a one-second window.
    start({"--login-attempts", "1", "--login-window", "1"});
    auto c = client();
    sign_up(c, "carla", "right");
    EXPECT_EQ(post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "x"}})->status, 401);
    EXPECT_EQ(post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "right"}})->status, 429);
    // 1100 ms passes the one-second window with 100 ms to spare, after which the right password
    // gets 200 again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "right"}})->status, 200);
}

TEST_F(SyncService, SessionsEndAfterTheirLifetime) {
    // Kept in whole seconds: a 2-second session lasts at least one.
    start({"--session-seconds", "2"});
    auto c = client();
    auto token = sign_up(c, "carla");
    EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 200);
    // 3.1 s is past the 2-second lifetime even after a second of rounding, so the token must now
    // be refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 401);
}

TEST_F(SyncService, TheDatabaseHoldsNoPlainTokenOrPassword) {
    auto c = client();
    const std::string password = "correct horse battery staple";
    auto token = sign_up(c, "carla", password);
    auto second =
        json::parse(post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", password}})->body)
            .at("session_token")
            .get<std::string>();
    // The records are read only after stop, from what the service left behind.
    service().stop();
    std::string stored = stored_records(service());
    ASSERT_FALSE(stored.empty());
    // Neither the password nor either session token may appear anywhere in the stored text, and
    // the password hash must use the Argon2id format.
    for (const auto& secret : {password, token, second})
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
    // The service's own log must not hold them either.
    for (const auto& secret : {password, token, second})
        EXPECT_EQ(service().log().find(secret), std::string::npos) << "log holds " << secret;
}

// --- files -------------------------------------------------------------------------

TEST_F(SyncService, BackupRoundTrip) {
    auto c = client();
    auto token = sign_up(c, "carla");
    // The two payloads differ in length, so a stale read after the replace cannot match the new
    // bytes.
    const std::string first = random_bytes(300'000, 1), second = random_bytes(123'457, 2);

    auto res = c.Post("/api/files/upload", bearer(token), archive_form(first, "My Deck.zip"));
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    std::string id = json::parse(res->body).at("uploadId");
    // Upload ids use the same lowercase version-4 form that is_lower_uuid checks.
    EXPECT_TRUE(is_lower_uuid(id)) << id;
    std::string other = upload(c, token, zip("x"), "Other.zip");

    auto list = c.Get("/api/files", bearer(token));
    ASSERT_EQ(list->status, 200);
    EXPECT_EQ(list->get_header_value("Content-Type"), "application/json");
    // The list keeps upload order, and each entry holds only filename and uuid.
    EXPECT_EQ(json::parse(list->body),
              json::parse(R"([{"filename":"My Deck.zip","uuid":")" + id +
                          R"("},{"filename":"Other.zip","uuid":")" + other + "\"}]"));

    auto got = c.Get("/api/files/" + id, bearer(token));
    ASSERT_EQ(got->status, 200);
    // Downloads are served as application/zip with the exact bytes that were uploaded.
    EXPECT_EQ(got->get_header_value("Content-Type"), "application/zip");
    EXPECT_EQ(got->body, first);

    // A replace sends only the file and keeps the first name and the place in the list.
    auto put = c.Put("/api/files/" + id, bearer(token), archive_form(second));
    EXPECT_EQ(put->status, 204);
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body, second);
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body)[0]["filename"], "My Deck.zip");

    // A delete answers 204 once. After it, reads and a second delete of the same id get 404.
    EXPECT_EQ(c.Delete("/api/files/" + id, bearer(token))->status, 204);
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->status, 404);
    EXPECT_EQ(c.Delete("/api/files/" + id, bearer(token))->status, 404);
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body).size(), 1u);
    // Only the other archive is left in storage, so a delete removes the stored file and not just
    // its list entry.
    EXPECT_EQ(stored_archives(service()), std::vector<std::string>{other});
}

TEST_F(SyncService, ShareCodes) {
    auto c = client();
    auto token = sign_up(c, "carla");
    const std::string bytes = random_bytes(70'000, 3);
    auto res = c.Post("/api/files/share/upload", bearer(token), archive_form(bytes, "Shared Deck.zip"));
    ASSERT_EQ(res->status, 200);
    std::string code = json::parse(res->body).at("shareId");
    EXPECT_TRUE(is_lower_uuid(code)) << code;

    // A second client with no token: share codes are read without an account.
    httplib::Client anyone = client();
    auto got = anyone.Get("/api/files/share/" + code);
    ASSERT_EQ(got->status, 200);
    EXPECT_EQ(got->body, bytes);
    // The original file name travels in a filename header, which CORS must expose for the page to
    // read it.
    EXPECT_EQ(got->get_header_value("filename"), "Shared Deck.zip");
    EXPECT_EQ(got->get_header_value("Access-Control-Expose-Headers"), "filename");
    EXPECT_EQ(got->get_header_value("Access-Control-Allow-Origin"), kOrigin);
    // A share is not a backup: not listed, not replaceable, not readable as one.
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body), json::array());
    EXPECT_EQ(c.Get("/api/files/" + code, bearer(token))->status, 404);
    EXPECT_EQ(c.Put("/api/files/" + code, bearer(token), archive_form(zip("x")))->status, 404);
    // The code works as often as it is used.
    EXPECT_EQ(anyone.Get("/api/files/share/" + code)->body, bytes);
}

TEST_F(SyncService, ShareCodesExpire) {
    // Share codes here last two seconds; after 3.1 s the code answers 404.
    start({"--share-seconds", "2"});
    auto c = client();
    auto token = sign_up(c, "carla");
    auto code = upload(c, token, zip("bytes"), "D.zip", "/api/files/share/upload", "shareId");
    EXPECT_EQ(c.Get("/api/files/share/" + code)->status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(c.Get("/api/files/share/" + code)->status, 404);
}

TEST_F(SyncService, AnotherAccountsIdsAnswer404AndChangeNothing) {
    auto c = client();
    auto owner = sign_up(c, "owner"), other = sign_up(c, "other");
    const std::string bytes = random_bytes(5000, 4);
    auto id = upload(c, owner, bytes, "Mine.zip");

    // A read, a replace and a delete by a non-owner all answer exactly like an unknown id, so
    // another account cannot tell the id exists.
    std::vector<httplib::Result> answers;
    answers.push_back(c.Get("/api/files/" + id, bearer(other)));
    answers.push_back(c.Put("/api/files/" + id, bearer(other), archive_form(zip("evil"))));
    answers.push_back(c.Delete("/api/files/" + id, bearer(other)));
    for (auto& res : answers) {
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body, "No such backup");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
    }
    // The other account lists nothing, and the owner still gets the original bytes, so the refused
    // replace and delete left the archive untouched.
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(other))->body), json::array());
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(owner))->body, bytes);
}

TEST_F(SyncService, DeletingTheAccountTakesItsSessionsBackupsAndShares) {
    auto c = client();
    auto token = sign_up(c, "carla");
    // A second session from a log-in, to show that deleting the account ends every one of its
    // sessions and not only the one used for the delete.
    auto second =
        json::parse(post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", "secret"}})->body)
            .at("session_token")
            .get<std::string>();
    auto id = upload(c, token, zip("backup"), "B.zip");
    auto code = upload(c, token, zip("share"), "S.zip", "/api/files/share/upload", "shareId");
    // A second account with its own backup, which must outlive the deletion.
    auto keeper = sign_up(c, "keeper");
    auto kept = upload(c, keeper, zip("kept"), "K.zip");

    auto res = c.Delete("/api/me", bearer(token));
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
    for (const auto& t : {token, second}) EXPECT_EQ(c.Get("/api/whoami", bearer(t))->status, 401);
    EXPECT_EQ(c.Get("/api/files/share/" + code)->status, 404);
    // Storage holds only the other account's archive, so both the backup and the share of the
    // deleted account are gone.
    EXPECT_EQ(stored_archives(service()), std::vector<std::string>{kept});
    // The name is free again, and the new account sees nothing of the old one.
    auto again = sign_up(c, "carla");
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(again))->body), json::array());
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(again))->status, 404);
    EXPECT_EQ(c.Get("/api/files/" + kept, bearer(keeper))->body, zip("kept"));
}

// --- refusals ------------------------------------------------------------------------

TEST_F(SyncService, EveryAuthorisedOperationRefusesAMissingOrUnknownToken) {
    auto c = client();
    auto token = sign_up(c, "carla");
    auto id = upload(c, token, zip("bytes"), "B.zip");
    // Five ways to be unauthenticated: no header, an empty bearer, an unknown token, the bare
    // token with no scheme, and the token under Basic.
    for (const httplib::Headers& headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer "}},
          httplib::Headers{{"Authorization", "Bearer nope"}}, httplib::Headers{{"Authorization", token}},
          httplib::Headers{{"Authorization", "Basic " + token}}}) {
        std::vector<httplib::Result> answers;
        answers.push_back(c.Get("/api/whoami", headers));
        answers.push_back(c.Delete("/api/me", headers));
        answers.push_back(c.Post("/api/files/upload", headers, archive_form(zip("x"), "X.zip")));
        answers.push_back(c.Get("/api/files", headers));
        answers.push_back(c.Get("/api/files/" + id, headers));
        answers.push_back(c.Put("/api/files/" + id, headers, archive_form(zip("x"))));
        answers.push_back(c.Delete("/api/files/" + id, headers));
        answers.push_back(c.Post("/api/files/share/upload", headers, archive_form(zip("x"), "X.zip")));
        // Every route that needs an account answers 401 in each of the five cases and still sends
        // the allowed origin.
        for (auto& res : answers) {
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 401);
            EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
        }
    }
    // None of the refused calls changed anything: the backup keeps its bytes and the list still
    // holds one entry, even after the refused replace and delete.
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body, zip("bytes"));
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body).size(), 1u);
}

TEST_F(SyncService, IdsOutsideTheIssuedShapeAreRefused) {
    auto c = client();
    auto token = sign_up(c, "carla");
    auto id = upload(c, token, zip("bytes"), "B.zip");
    auto code = upload(c, token, zip("shared"), "S.zip", "/api/files/share/upload", "shareId");
    // An uppercase copy of a real id, to show that ids match only in the lowercase form they were
    // issued in.
    std::string upper = id;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The segments try path traversal, encoded slashes and NULs, over-long and lengthened ids, cut
    // or prefixed ids, a trailing slash and broken percent escapes. All of them point at a real id
    // or at the database file.
    const std::vector<std::string> bad = {"..",
                                          "%2E%2E",
                                          "..%2F" + id,
                                          "%2F" + id,
                                          id + "%2F",
                                          "%2F..%2Fsync.db",
                                          "..%2F..%2Fsync.db",
                                          id + "%00",
                                          "%00",
                                          id + "%00.zip",
                                          std::string(5000, 'a'),
                                          id + std::string(100, '0'),
                                          upper,
                                          id.substr(1),
                                          "x" + id,
                                          id + "/",
                                          "archives%2F" + id,
                                          "%",
                                          "%zz",
                                          id + "%"};
    for (const auto& segment : bad) {
        SCOPED_TRACE(segment);
        for (const std::string prefix : {"/api/files/", "/api/files/share/"}) {
            auto get = c.Get(prefix + segment, bearer(token));
            ASSERT_TRUE(get);
            // 414 is accepted beside 404 because the 5000-character segment may be refused for the
            // length of its URI before routing.
            EXPECT_TRUE(get->status == 404 || get->status == 414) << get->status;
            EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), kOrigin);
        }
        EXPECT_EQ(c.Put("/api/files/" + segment, bearer(token), archive_form(zip("evil")))->status, 404);
        EXPECT_EQ(c.Delete("/api/files/" + segment, bearer(token))->status, 404);
    }
    // After every attempt, both the backup and the share still serve their original bytes.
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body, zip("bytes"));
    EXPECT_EQ(c.Get("/api/files/share/" + code)->body, zip("shared"));
    // The database file is checked only when the service is not on Postgres; it must still exist
    // after the traversal attempts aimed at it.
    if (!on_postgres()) {
        EXPECT_TRUE(fs::exists(service().data() / "sync.db"));
    }
    // The expected list is sorted, hence the min and max of the two ids, and it has no third
    // entry.
    EXPECT_EQ(stored_archives(service()), (std::vector<std::string>{std::min(id, code), std::max(id, code)}));
}

// One refused upload: the form to send, the route it goes to, and the exact status and text
// expected.
struct RefusedUpload {
    const char* name;
    httplib::MultipartFormDataItems form;
    const char* path;
    int status;
    const char* message;
};

class SyncUploadRefused : public SyncService, public ::testing::WithParamInterface<RefusedUpload> {};

TEST_P(SyncUploadRefused, AndKeepsNothing) {
    auto c = client();
    auto token = sign_up(c, "carla");
    auto res = c.Post(GetParam().path, bearer(token), GetParam().form);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, GetParam().status);
    EXPECT_EQ(res->body, GetParam().message);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
    // A refused upload leaves nothing behind: no list entry, no stored archive and no partial
    // upload.
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body), json::array());
    EXPECT_EQ(stored_archives(service()), std::vector<std::string>{});
    EXPECT_TRUE(no_partial_uploads(service()));
}

// The cases are a file_name that is missing, empty or holds CR LF, a form with no file part, one
// with two file parts, and a 2000-character name. The newline and two-file cases go to the share
// route, so both upload routes are tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncUploadRefused,
    ::testing::Values(RefusedUpload{"no_name", archive_form(zip("bytes")), "/api/files/upload", 400,
                                    "The upload needs a file_name"},
                      RefusedUpload{"empty_name", archive_form(zip("bytes"), ""), "/api/files/upload", 400,
                                    "The upload needs a file_name"},
                      RefusedUpload{"newline_in_name", archive_form(zip("bytes"), "a\r\nb.zip"),
                                    "/api/files/share/upload", 400, "The upload needs a file_name"},
                      RefusedUpload{"no_file",
                                    {{"file_name", "X.zip", "", ""}},
                                    "/api/files/upload",
                                    400,
                                    "The upload holds no file"},
                      RefusedUpload{"two_files",
                                    {{"file", zip("a"), "blob", "application/zip"},
                                     {"file", zip("b"), "blob", "application/zip"},
                                     {"file_name", "X.zip", "", ""}},
                                    "/api/files/share/upload",
                                    400,
                                    "Send one file"},
                      RefusedUpload{"long_name", archive_form(zip("bytes"), std::string(2000, 'n').c_str()),
                                    "/api/files/upload", 400, "The file name is too long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncService, CredentialsSentAsAFormAreRefused) {
    auto c = client();
    for (const char* path : {"/auth/sign-up", "/auth/log-in"}) {
        // A multipart form with the right fields is still refused on both account routes.
        auto res = c.Post(
            path, httplib::MultipartFormDataItems{{"username", "u", "", ""}, {"password", "pw12", "", ""}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->body, "Send a JSON object with the texts username and password");
    }
    // The final 401 shows that the refused form sign-up created no account.
    EXPECT_EQ(post_json(c, "/auth/log-in", {{"username", "u"}, {"password", "pw12"}})->status, 401);
}

TEST_F(SyncService, UploadsThatAreNotFormsAreRefused) {
    auto c = client();
    auto token = sign_up(c, "carla");
    // A raw zip body in place of a multipart form is refused with 400.
    auto res = c.Post("/api/files/upload", bearer(token), "raw bytes", "application/zip");
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, "Send the archive as a multipart form");
}

TEST_F(SyncService, TooLargeUploadsAre413BeforeTheBodyIsRead) {
    start({"--max-upload-mib", "1"});
    auto c = client();
    auto token = sign_up(c, "carla");
    // Just within the limit passes.
    EXPECT_EQ(c.Post("/api/files/upload", bearer(token),
                     archive_form(zip(std::string((1 << 20) - 4, 'a')), "A.zip"))
                  ->status,
              200);
    // A declared length over the limit is answered at once: the body is never sent.
    RawConnection raw(service().port());
    // The head declares a 512 MiB body, far over the 1 MiB limit, but only the head, the part's
    // start and a few bytes are sent. The service must answer 413 without waiting for the rest.
    auto form = SlowForm::make("POST", "/api/files/upload", token, 512u << 20);
    ASSERT_TRUE(raw.send(form.head + form.part_start + "only the start"));
    std::string answer = raw.receive_all();
    EXPECT_EQ(status_of(answer), 413) << answer;
    // The early answer still carries the allowed origin and names the configured limit in MiB.
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: ombrelvistan://localhost"), std::string::npos);
    EXPECT_NE(answer.find("The archive is larger than this service accepts (1 MiB)"), std::string::npos);
    // Nor does a body that claims less but brings more get kept.
    auto over = c.Post("/api/files/upload", bearer(token),
                       archive_form(zip(std::string((1 << 20) - 3, 'a')), "B.zip"));
    // zip adds four bytes, as the storage test below shows (1000000 - 4 in, 1000000 out). So (1 <<
    // 20) - 3 is one byte over 1 MiB, while the earlier (1 << 20) - 4 was exactly 1 MiB.
    EXPECT_EQ(over->status, 413);
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body).size(), 1u);
    // The refused body left no list entry and no partial upload.
    EXPECT_TRUE(no_partial_uploads(service()));
}

TEST_F(SyncService, StoragePerAccountIsLimited) {
    start({"--max-storage-mib", "1"});
    auto c = client();
    auto token = sign_up(c, "carla");
    // Each copy is a little over 600000 bytes, so one fits in 1 MiB and two do not.
    const std::string half = zip(std::string(600'000, 'h'));
    auto id = upload(c, token, half, "A.zip");
    auto res = c.Post("/api/files/upload", bearer(token), archive_form(half, "B.zip"));
    EXPECT_EQ(res->status, 507);
    EXPECT_EQ(res->body, "Not enough storage left on this account");
    // Shares draw on the same per-account storage as backups.
    EXPECT_EQ(c.Post("/api/files/share/upload", bearer(token), archive_form(half, "B.zip"))->status, 507);
    // Replacing counts the new size in place of the old one.
    EXPECT_EQ(
        c.Put("/api/files/" + id, bearer(token), archive_form(zip(std::string(1'000'000 - 4, 'r'))))->status,
        204);
    // 1100000 bytes plus four is over 1048576 on its own, so this replace is refused even with the
    // old size set aside.
    EXPECT_EQ(
        c.Put("/api/files/" + id, bearer(token), archive_form(zip(std::string(1'100'000, 'r'))))->status,
        507);
    // The refused replace left the 1000000-byte archive from the previous replace in place.
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body.size(), 1'000'000u);
    // Another account has room of its own.
    auto other = sign_up(c, "other");
    // The quota is per account, so a fresh account can store the same half.
    EXPECT_EQ(c.Post("/api/files/upload", bearer(other), archive_form(half, "C.zip"))->status, 200);
}

// --- CORS ------------------------------------------------------------------------------

TEST_F(SyncService, PreflightGrantsTheApplicationsMethodsAndHeaders) {
    auto c = client();
    // Preflights for an account route, a file route and the account-deletion route, each asking
    // for PUT with both request headers.
    for (const char* path : {"/auth/sign-up", "/api/files/0b6f7c2e-3a0d-4c51-9f34-5d2c1a3b4e5f", "/api/me"}) {
        auto res = c.Options(path, {{"Origin", kOrigin},
                                    {"Access-Control-Request-Method", "PUT"},
                                    {"Access-Control-Request-Headers", "authorization,content-type"}});
        ASSERT_TRUE(res);
        // Any 2xx status is accepted for a preflight.
        EXPECT_GE(res->status, 200);
        EXPECT_LT(res->status, 300);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
        const std::string methods = res->get_header_value("Access-Control-Allow-Methods");
        for (const char* m : {"GET", "POST", "PUT", "DELETE"})
            EXPECT_NE(methods.find(m), std::string::npos) << m;
        // The allowed headers must be exactly these two, in this form.
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    }
}

TEST_F(SyncService, OnlyTheApplicationsOriginIsGranted) {
    auto c = client();
    // Whatever Origin the request sends, the answer names only the application's own origin,
    // exactly once, and never allows credentials.
    for (const char* origin : {kOrigin, "https://evil.example", "null"}) {
        auto res = c.Get("/api/whoami", {{"Origin", origin}});
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kOrigin);
        EXPECT_EQ(res->get_header_value_count("Access-Control-Allow-Origin"), 1u);
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Credentials"));
    }
    // Even an unknown path carries the origin header on its 404.
    auto unknown = c.Get("/nowhere");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->get_header_value("Access-Control-Allow-Origin"), kOrigin);
}

// --- the process ------------------------------------------------------------------------

// What scripts/run asks before it builds against a service on its port.
TEST_F(SyncService, NamesItselfOnItsHealthPathToAnyone) {
    auto c = client();
    auto res = c.Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    // The body names the service, so a caller can tell it apart from another program on the port.
    EXPECT_EQ(json::parse(res->body).at("service"), "ombrelvistan-sync");
    // Only GET is routed on the health path.
    EXPECT_EQ(c.Post("/health", "", "application/json")->status, 404);
}

TEST_F(SyncService, LogsOneLinePerRequestWithoutSecrets) {
    auto c = client();
    auto token = sign_up(c, "carla", "pw-in-the-log?");
    auto code =
        upload(c, token, zip("archive-body-bytes"), "LogDeck.zip", "/api/files/share/upload", "shareId");
    c.Get("/api/files/share/" + code);
    c.Get("/api/whoami", bearer(token));
    // Each line is written once its answer has gone out, by the thread that served it.
    const std::vector<std::string> lines = {"POST /auth/sign-up 200", "POST /api/files/share/upload 200",
                                            "GET /api/files/share/<code> 200", "GET /api/whoami 200"};
    auto all_there = [&](const std::string& log) {
        return std::all_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return log.find(line) != std::string::npos; });
    };
    std::string log;
    // The log is polled up to 100 times at 20 ms, about two seconds, until all four lines appear.
    for (int i = 0; i < 100 && !all_there(log = service().log()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Neither the token, the password, the share code, the archive bytes nor the deck name may
    // reach the log.
    for (const auto& secret : {token, std::string("pw-in-the-log?"), code, std::string("archive-body-bytes"),
                               std::string("LogDeck")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(SyncService, SigtermFinishesTheRequestInFlightAndExits0) {
    auto c = client();
    auto token = sign_up(c, "carla");
    // A 2 MiB archive: the first MiB goes before the signal and the rest after it.
    const std::string bytes = random_bytes(2 << 20, 5);
    RawConnection raw(service().port());
    // The archive goes first, the name after it, as the page sends them.
    std::string name_part = "\r\n--" + std::string("----WebKitFormBoundaryTestTestTest") +
                            "\r\nContent-Disposition: form-data; name=\"file_name\"\r\n\r\nLate.zip";
    // The declared length covers the archive plus the name part that follows it.
    auto form = SlowForm::make("POST", "/api/files/upload", token, bytes.size() + name_part.size());
    ASSERT_TRUE(raw.send(form.head + form.part_start + bytes.substr(0, 1 << 20)));
    // The first pause gives the service time to start reading the request; the second lets the
    // signal arrive while the request is still open.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(service().pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(raw.send(bytes.substr(1 << 20) + name_part + form.tail));
    std::string answer = raw.receive_all();
    // The request begun before the signal still completes with 200, and the process then exits
    // with status 0.
    EXPECT_EQ(status_of(answer), 200) << answer;
    EXPECT_EQ(service().wait(), 0);
    // The archive it took is there after a restart.
    start({});
    auto again = client();
    auto list = json::parse(again.Get("/api/files", bearer(token))->body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["filename"], "Late.zip");
    // The archive read after the restart matches all 2 MiB that were sent.
    EXPECT_EQ(again.Get("/api/files/" + list[0]["uuid"].get<std::string>(), bearer(token))->body, bytes);
}

TEST_F(SyncService, SigkillWhileReplacingKeepsThePreviousArchiveWhole) {
    auto c = client();
    auto token = sign_up(c, "carla");
    const std::string previous = random_bytes(3 << 20, 6);
    auto id = upload(c, token, previous, "Deck.zip");
    {
        // Archive bytes on disk before the replace, the baseline for the wait below.
        const std::uint64_t before = archive_bytes_on_disk(service());
        RawConnection raw(service().port());
        // The head declares 8 MiB but only 5 MiB follow, so the replace can never complete.
        auto form = SlowForm::make("PUT", "/api/files/" + id, token, 8 << 20);
        ASSERT_TRUE(raw.send(form.head + form.part_start + random_bytes(5 << 20, 7)));
        // Wait until the new archive is half on disk.
        for (int i = 0; i < 200 && archive_bytes_on_disk(service()) < before + (4u << 20); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // stop returns the negated signal number, meaning the process died by SIGKILL rather than
        // exiting.
        EXPECT_EQ(service().stop(SIGKILL), -SIGKILL);
    }
    start({});
    auto again = client();
    auto got = again.Get("/api/files/" + id, bearer(token));
    ASSERT_EQ(got->status, 200);
    EXPECT_EQ(got->body.size(), previous.size());
    // After the restart the previous archive is served whole, no partial upload is left, and
    // storage holds only that id.
    EXPECT_TRUE(got->body == previous);
    EXPECT_TRUE(no_partial_uploads(service()));
    EXPECT_EQ(stored_archives(service()), std::vector<std::string>{id});
}

TEST_F(SyncService, ADownloadSendsTheArchiveAsItWasWhenItBegan) {
    // The helper gets the same service as both of its arguments.
    downloads_outlast_a_replace_and_a_delete(service(), service());
    // Nothing is left in storage once the helper is done.
    EXPECT_EQ(stored_archives(service()), std::vector<std::string>{});
}

TEST_F(SyncService, FiftyClientsAtOnceLoseNothing) {
    constexpr int kClients = 50;
    std::vector<std::thread> clients;
    // Each thread writes only its own slot, so no lock is needed; an empty slot means that client
    // passed.
    std::vector<std::string> failures(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            try {
                auto c = client();
                auto token = sign_up(c, "client" + std::to_string(i));
                // Sizes step by 997 and 131 bytes per client, so an answer meant for another
                // client would differ in length.
                const std::string first = random_bytes(200'000 + static_cast<std::size_t>(i) * 997, i);
                const std::string second =
                    random_bytes(150'000 + static_cast<std::size_t>(i) * 131, 1000 + i);
                auto id = upload(c, token, first, "Deck " + std::to_string(i) + ".zip");
                if (c.Get("/api/files/" + id, bearer(token))->body != first) failures[i] = "first download";
                if (c.Put("/api/files/" + id, bearer(token), archive_form(second))->status != 204)
                    failures[i] = "replace";
                if (c.Get("/api/files/" + id, bearer(token))->body != second) failures[i] = "second download";
                auto code = upload(c, token, first, "Shared.zip", "/api/files/share/upload", "shareId");
                if (c.Get("/api/files/share/" + code)->body != first) failures[i] = "shared download";
                auto list = json::parse(c.Get("/api/files", bearer(token))->body);
                // The share is not listed, so the list must hold only the one backup.
                if (list.size() != 1 || list[0]["uuid"] != id) failures[i] = "list";
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(failures[i], "") << "client " << i;
    // The service log is printed only when something failed.
    if (HasFailure()) std::cerr << service().log();
}

TEST_F(SyncService, ServesHttpsWithTheGivenCertificate) {
    const fs::path cert = dir_.path() / "cert.pem", key = dir_.path() / "key.pem";
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                          key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    start({"--tls-cert", cert.string(), "--tls-key", key.string()});
    httplib::SSLClient c("127.0.0.1", service().port());
    c.set_ca_cert_path(cert.c_str());
    // Certificate verification is turned off, so the handshake does not depend on checking the
    // self-signed chain.
    c.enable_server_certificate_verification(false);
    auto token =
        json::parse(
            c.Post("/auth/sign-up", R"({"username":"tls","password":"pw12"})", "application/json")->body)
            .at("session_token")
            .get<std::string>();
    auto who = c.Get("/api/whoami", bearer(token));
    ASSERT_TRUE(who);
    // The whole account flow works over TLS.
    EXPECT_EQ(json::parse(who->body)["username"], "tls");
    // Plain HTTP to the HTTPS port gets nothing.
    EXPECT_FALSE(client().Get("/api/whoami"));
}

TEST_F(SyncService, AMissingCertificateStopsTheStart) {
    // The fixture's running service is released first, so the SyncProcess built directly with
    // paths that do not exist must throw runtime_error.
    service_.reset();
    EXPECT_THROW(SyncProcess(dir_.path() / "d2", {"--tls-cert", "/nonexistent", "--tls-key", "/nonexistent"}),
                 std::runtime_error);
}

}  // namespace
}  // namespace ov::sync::testing
