// The sync service against hostile and heavy traffic, from clients on the
// loopback network: floods, slow and idle connections, guessed passwords,
// mass sign-ups, look-alike names and a full disk. Every loop is bounded in
// count and time.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <atomic>

#include "secrets.hpp"
#include "sync_process.hpp"

namespace ov::sync::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class SyncUnderAttack : public ServiceCase {
protected:
    // How long who-am-I takes on a fresh connection, or a minute when it fails.
    Clock::duration whoami_time(const std::string& token) {
        // Each call opens a fresh client, so the time includes connecting. A failure counts as the
        // full minute, so taking the maximum over rounds shows it as slow.
        auto c = client();
        c.set_connection_timeout(60);
        auto start = Clock::now();
        auto res = c.Get("/api/whoami", bearer(token));
        if (!res || res->status != 200) return 60s;
        return Clock::now() - start;
    }
};

// 64 MiB expressed in KiB: the peak resident memory each test allows the service.
constexpr long kMemoryCeilingKib = long{64} * 1024;

TEST_F(SyncUnderAttack, EndlessHeaderLinesAreRefusedWithinBoundedMemory) {
    std::vector<std::thread> floods;
    std::atomic<int> refused{0};
    // Four connections each start a request head and then only ever send more header lines.
    for (int i = 0; i < 4; ++i) {
        floods.emplace_back([&] {
            RawConnection raw(service().port());
            raw.send("GET /api/whoami HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            // A block of 1000 lines of 53 to 55 bytes each, about 54 KB per send.
            const std::string lines = [] {
                std::string out;
                for (int k = 0; k < 1000; ++k)
                    out += "X-Flood-" + std::to_string(k) + ": " + std::string(40, 'f') + "\r\n";
                return out;
            }();
            // At most 64 MiB from each, ending as soon as the service stops taking them.
            for (int k = 0; k < 1000 && raw.send(lines); ++k) {
            }
            // Whatever the service answered before closing is read; only a 431 counts.
            if (status_of(raw.receive_all()) == 431) ++refused;
        });
    }
    for (auto& t : floods) t.join();
    EXPECT_EQ(refused, 4);
    // Peak memory below the ceiling shows that the flooded lines were not all buffered.
    EXPECT_LT(peak_rss_kib(service().pid()), kMemoryCeilingKib);

    // Many short lines are refused by their count alone.
    std::string many;
    // 150 lines of a few bytes each, about 1 KB in all, so the 431 comes from the number of lines
    // rather than their size.
    for (int k = 0; k < 150; ++k) many += "a" + std::to_string(k) + ": b\r\n";
    auto answer = exchange(service().port(), nullptr, "GET", "/api/whoami", many);
    EXPECT_EQ(answer.status, 431);
    // Even a refusal carries the CORS header for the app's origin.
    EXPECT_NE(answer.head.find("Access-Control-Allow-Origin: ombrelvistan://localhost"), std::string::npos);
}

TEST_F(SyncUnderAttack, DrippingClientsNeitherHoldOthersNorStayForever) {
    auto c = client();
    auto token = sign_up(c, "carla");
    std::vector<std::unique_ptr<RawConnection>> drips;
    for (int i = 0; i < 32; ++i) drips.push_back(std::make_unique<RawConnection>(service().port()));
    const std::string head =
        "GET /api/whoami HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(400, 's');
    auto start = Clock::now();
    std::size_t sent = 0;
    Clock::duration slowest{};
    // A byte from every client each 100 ms, beside a normal request each round.
    while (Clock::now() - start < 14s && sent < head.size()) {
        bool any_open = false;
        // Each round sends the next byte to every connection; a failed send means that connection
        // is closed. The head is over 440 bytes, so at one byte per 100 ms it would take over 44
        // s, and the 14 s bound or the closures end the loop first.
        for (auto& d : drips) any_open = d->send(head.substr(sent, 1)) || any_open;
        ++sent;
        // Every tenth round, about once a second, a normal request is timed.
        if (sent % 10 == 0) slowest = std::max(slowest, whoami_time(token));
        if (!any_open) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(slowest, 2s);
    // The head's deadline has ended every one of them.
    int closed = 0;
    for (auto& d : drips) closed += d->closed_by_peer();
    EXPECT_EQ(closed, 32);
    EXPECT_LT(peak_rss_kib(service().pid()), kMemoryCeilingKib);
}

TEST_F(SyncUnderAttack, TwoHundredIdleConnectionsHoldNobody) {
    auto c = client();
    auto token = sign_up(c, "carla");
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(service().port()));
    // Gives the service time to accept the idle connections before anything is measured.
    std::this_thread::sleep_for(200ms);
    // Five requests in a row must each stay fast while the 200 connections are held open.
    for (int i = 0; i < 5; ++i) EXPECT_LT(whoami_time(token), 2s);
    // From another address there is room too, while this one is at its cap.
    auto other = exchange(service().port(), "127.0.0.2", "GET", "/api/whoami",
                          "Authorization: Bearer " + token + "\r\n");
    EXPECT_EQ(other.status, 200);
    EXPECT_LT(peak_rss_kib(service().pid()), kMemoryCeilingKib);
}

TEST_F(SyncUnderAttack, GuessesFromAnotherAddressDoNotLockTheOwnerOut) {
    // At most 3 tries per name and address, and 10 per address.
    start({"--login-attempts", "3", "--login-attempts-per-address", "10"});
    auto c = client();
    sign_up(c, "carla", "right");
    std::vector<int> statuses;
    for (int i = 0; i < 6; ++i)
        statuses.push_back(log_in_from(service().port(), "127.0.0.2", "carla", "guess").status);
    // The first three guesses are checked and fail; after that the pair is refused with 429 before
    // any password check.
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 401, 429, 429, 429}));
    // Another address has tries of its own, slowed once it has failed too: the name has had many failures.
    EXPECT_EQ(log_in_from(service().port(), "127.0.0.3", "carla", "guess").status, 401);
    auto slowed = Clock::now();
    EXPECT_EQ(log_in_from(service().port(), "127.0.0.3", "carla", "guess").status, 401);
    // Timed from sending the request to getting the 401, the second failure from this address must
    // take at least 250 ms.
    EXPECT_GE(Clock::now() - slowed, 250ms);
    // The owner, from an address without failures, gets in at once.
    auto start = Clock::now();
    auto owner = log_in_from(service().port(), "127.0.0.1", "carla", "right");
    EXPECT_EQ(owner.status, 200) << owner.body;
    EXPECT_LT(Clock::now() - start, 2s);
    // The guesser is still refused, even with the right password.
    EXPECT_EQ(log_in_from(service().port(), "127.0.0.2", "carla", "right").status, 429);
}

TEST_F(SyncUnderAttack, ParallelGuessesCheckNoMorePasswordsThanTheLimit) {
    start({"--login-attempts", "5", "--login-attempts-per-address", "20"});
    auto c = client();
    sign_up(c, "carla", "right");
    std::atomic<int> checked{0}, refused{0}, other{0};
    std::vector<std::thread> guessers;
    // 60 threads guess at once from one address. Because each try is counted before its password
    // is checked, exactly 5 reach the check (401) and 55 are refused (429), even with all of them
    // in flight.
    for (int i = 0; i < 60; ++i) {
        guessers.emplace_back([&, i] {
            int status =
                log_in_from(service().port(), "127.0.0.2", "carla", "guess" + std::to_string(i)).status;
            (status == 401 ? checked : status == 429 ? refused : other)++;
        });
    }
    for (auto& t : guessers) t.join();
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, 55);
    EXPECT_EQ(other, 0);
}

TEST_F(SyncUnderAttack, SignUpsAreLimitedPerAddressAndOthersAreStillAnswered) {
    // Five sign-ups per minute from each address.
    start({"--sign-ups-per-minute", "5"});
    auto c = client();
    auto token = sign_up(c, "carla");
    std::atomic<int> made{0}, refused{0}, other{0};
    std::vector<std::thread> crowd;
    // 200 sign-ups from 20 addresses, 10 from each.
    for (int a = 0; a < 20; ++a) {
        crowd.emplace_back([&, a] {
            std::string source = "127.0.0." + std::to_string(10 + a);
            for (int i = 0; i < 10; ++i) {
                auto answer = exchange(
                    service().port(), source.c_str(), "POST", "/auth/sign-up",
                    "Content-Type: application/json\r\n",
                    json({{"username", "crowd" + std::to_string(a * 10 + i)}, {"password", "pw12"}}).dump());
                (answer.status == 200 ? made : answer.status == 429 ? refused : other)++;
            }
        });
    }
    Clock::duration slowest{};
    // Polls who-am-I every 50 ms until all 200 answers are in, keeping the slowest time.
    while (made + refused + other < 200) {
        slowest = std::max(slowest, whoami_time(token));
        std::this_thread::sleep_for(50ms);
    }
    for (auto& t : crowd) t.join();
    // Each of the 20 addresses gets 5 of its 10 sign-ups: 100 made and 100 refused.
    EXPECT_EQ(made, 100);
    EXPECT_EQ(refused, 100);
    EXPECT_EQ(other, 0);
    EXPECT_LT(slowest, 2s);
    EXPECT_LT(peak_rss_kib(service().pid()), kMemoryCeilingKib);
    auto refusal = exchange(service().port(), "127.0.0.10", "POST", "/auth/sign-up",
                            "Content-Type: application/json\r\n", R"({"username":"late","password":"pw12"})");
    EXPECT_EQ(refusal.body, "Too many new accounts from this address; try again in a minute");
}

TEST_F(SyncUnderAttack, NamesThatDifferInCaseWidthOrBlanksAreOneAccount) {
    auto c = client();
    auto token = sign_up(c, "Alice", "first");
    for (const char* look_alike :
         {"alice", "ALICE", "\xef\xbd\x81\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85"}) {
        // Each look-alike is refused at sign-up with 409, yet logs in with the first password to
        // the account kept as typed, Alice.
        auto res = post_json(c, "/auth/sign-up", {{"username", look_alike}, {"password", "second"}});
        EXPECT_EQ(res->status, 409) << look_alike;
        auto in = post_json(c, "/auth/log-in", {{"username", look_alike}, {"password", "first"}});
        ASSERT_EQ(in->status, 200) << look_alike;
        auto who = c.Get("/api/whoami", bearer(json::parse(in->body).at("session_token").get<std::string>()));
        EXPECT_EQ(json::parse(who->body).at("username"), "Alice");
    }
    // Leading or trailing blanks are refused outright with 400, not folded into the key.
    for (const char* blank : {"alice ", " alice", "alice\xe3\x80\x80"}) {
        auto res = post_json(c, "/auth/sign-up", {{"username", blank}, {"password", "second"}});
        EXPECT_EQ(res->status, 400) << blank;
        EXPECT_EQ(res->body, "Username must not begin or end with a blank");
    }
    // A composed and a decomposed é are the same name.
    sign_up(c, "Jos\xc3\xa9");
    EXPECT_EQ(post_json(c, "/auth/sign-up", {{"username", "jose\xcc\x81"}, {"password", "pw12"}})->status,
              409);
    // The log-in uses "secret", which the test expects to be the password sign_up gave this
    // account.
    EXPECT_EQ(post_json(c, "/auth/log-in", {{"username", "JOSE\xcc\x81"}, {"password", "secret"}})->status,
              200);
}

// A database from before names were compared in one form, holding look-alikes.
TEST_F(SyncUnderAttack, LookAlikesRegisteredEarlierKeepLoggingIn) {
    // Only the SQLite store can hold a database of the older shape.
    if (on_postgres())
        GTEST_SKIP() << "databases on PostgreSQL have compared names by their key from the start";
    // The running service is stopped so that an old-style database can be built in a fresh folder
    // first.
    service_.reset();
    const fs::path data = dir_.path() / "old";
    fs::create_directories(data);
    ASSERT_TRUE(init_secrets());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "sync.db").c_str(), &db), SQLITE_OK);
    // The older accounts table: usernames are unique only as typed, and there is no key column.
    std::string sql =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, password_hash TEXT "
        "NOT NULL,"
        " created INTEGER NOT NULL);";
    const std::vector<std::pair<std::string, std::string>> accounts = {
        {"alice", "one"}, {"Alice", "two"}, {"alice ", "three"}, {"bob", "four"}};
    for (const auto& [name, password] : accounts) {
        sql += "INSERT INTO accounts (username, password_hash, created) VALUES ('" + name + "', '" +
               hash_password(password) + "', 1);";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // A service is started on the folder holding the hand-made database.
    service_ = std::make_unique<SyncProcess>(data);
    auto c = client();
    auto who = [&](const std::string& name, const std::string& password) -> std::string {
        auto in = post_json(c, "/auth/log-in", {{"username", name}, {"password", password}});
        if (in->status != 200) return std::to_string(in->status);
        auto token = json::parse(in->body).at("session_token").get<std::string>();
        return json::parse(c.Get("/api/whoami", bearer(token))->body).at("username");
    };
    // The first registered answers to every form of the name; each later one to its exact name.
    EXPECT_EQ(who("alice", "one"), "alice");
    EXPECT_EQ(who("ALICE", "one"), "alice");
    EXPECT_EQ(who("Alice", "two"), "Alice");
    EXPECT_EQ(who("alice ", "three"), "alice ");
    // ALICE reaches alice through the shared key, so Alice's password "two" fails there with 401.
    EXPECT_EQ(who("ALICE", "two"), "401");
    EXPECT_EQ(who("BOB", "four"), "bob");
    // No new account can take a key already held, even by older look-alikes.
    EXPECT_EQ(post_json(c, "/auth/sign-up", {{"username", "ALICE"}, {"password", "pw12"}})->status, 409);
}

TEST_F(SyncUnderAttack, EmptyOrNonZipArchivesAreRefusedAndReplaceNothing) {
    auto c = client();
    auto token = sign_up(c, "carla");
    // The backup that the bad uploads must leave untouched.
    const std::string kept = zip("kept");
    auto id = upload(c, token, kept, "Deck.zip");
    struct Case {
        std::string bytes;
        const char* message;
    };
    // An empty body, plain text, and the two bytes PK alone are each refused with their own
    // message, both as a replace and as a new upload.
    for (const Case& k :
         {Case{"", "The archive is empty"}, Case{"not a zip", "The archive is not a ZIP file"},
          Case{"PK", "The archive is not a ZIP file"}}) {
        SCOPED_TRACE(k.message);
        auto put = c.Put("/api/files/" + id, bearer(token), archive_form(k.bytes));
        ASSERT_TRUE(put);
        EXPECT_EQ(put->status, 400);
        EXPECT_EQ(put->body, k.message);
        auto add = c.Post("/api/files/upload", bearer(token), archive_form(k.bytes, "New.zip"));
        EXPECT_EQ(add->status, 400);
    }
    // Afterwards the kept bytes are still served, the list still holds one file, and no
    // half-written upload is left behind.
    EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body, kept);
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body).size(), 1u);
    EXPECT_TRUE(no_partial_uploads(service()));
}

TEST_F(SyncUnderAttack, ConnectionHeadersNeverContradictEachOther) {
    auto c = client();
    c.set_keep_alive(true);
    auto token = sign_up(c, "carla");
    std::vector<httplib::Result> answers;
    // An unauthorized request, an ordinary one, an unauthorized upload with a body, and one more
    // request on the same connection after it.
    answers.push_back(c.Get("/api/whoami"));
    answers.push_back(c.Get("/api/whoami", bearer(token)));
    answers.push_back(c.Post("/api/files/upload", archive_form(zip("unread"), "A.zip")));
    answers.push_back(c.Get("/api/whoami", bearer(token)));
    for (const auto& res : answers) {
        ASSERT_TRUE(res);
        bool closes = res->get_header_value("Connection") == "close";
        // An answer with Connection: close must not also advertise Keep-Alive.
        EXPECT_FALSE(closes && res->has_header("Keep-Alive")) << res->status;
    }
}

TEST_F(SyncUnderAttack, AFullDiskAnswers507AndKeepsWhatWasThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk takes root";
    service_.reset();
    const fs::path disk = dir_.path() / "disk";
    fs::create_directories(disk);
    // A 3 MB tmpfs: room for the 500 KB first archive, but not for a 4 MB one.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Unmount {
        fs::path path;
        // MNT_DETACH lets the unmount succeed even while something still holds the disk.
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    // With the records in PostgreSQL, uploads wait in the temporary folder until they are whole.
    struct Tmpdir {
        std::string before;
        explicit Tmpdir(const fs::path& dir) {
            // Keeps the old TMPDIR so that the destructor can restore it, or unset it if there was
            // none.
            if (const char* t = std::getenv("TMPDIR")) before = t;
            fs::create_directories(dir);
            ::setenv("TMPDIR", dir.c_str(), 1);
        }
        ~Tmpdir() {
            if (before.empty()) {
                ::unsetenv("TMPDIR");
            } else {
                ::setenv("TMPDIR", before.c_str(), 1);
            }
        }
    };
    std::optional<Tmpdir> tmpdir;
    // Only on PostgreSQL, so that its waiting uploads land on the small disk as well.
    if (on_postgres()) tmpdir.emplace(disk / "tmp");
    {
        // The inner scope ends the service before tmpdir is restored and the disk is unmounted,
        // since locals are destroyed in reverse order.
        SyncProcess sync(disk / "data");
        auto c = sync.client();
        auto token = sign_up(c, "carla");
        const std::string first = random_bytes(500'000, 3);
        auto id = upload(c, token, first, "Deck.zip");
        for (const char* path : {"/api/files/upload", "/api/files/share/upload"}) {
            auto res = c.Post(path, bearer(token), archive_form(random_bytes(4'000'000, 4), "Big.zip"));
            ASSERT_TRUE(res);
            // A new backup and a new share both fail with 507 when the disk fills.
            EXPECT_EQ(res->status, 507);
            EXPECT_EQ(res->body, "The service has no room left to store the archive; try again later");
        }
        // A replace that runs out of room fails too, and the archive it would have replaced is
        // still served whole.
        auto put = c.Put("/api/files/" + id, bearer(token), archive_form(random_bytes(4'000'000, 5)));
        EXPECT_EQ(put->status, 507);
        EXPECT_EQ(c.Get("/api/files/" + id, bearer(token))->body, first);
        EXPECT_TRUE(no_partial_uploads(sync));
        // Only the first archive remains among the stored files.
        EXPECT_EQ(stored_archives(sync), std::vector<std::string>{id});
        sync.stop();
    }
}

}  // namespace
}  // namespace ov::sync::testing
