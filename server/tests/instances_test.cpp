// Several instances of the service on one PostgreSQL database, as behind a
// balancer: whatever one instance did, another sees; killing one mid-upload
// leaves the others serving and nothing half-made. Runs only with the
// records in PostgreSQL (OV_SYNC_TEST_POSTGRES).
#include <gtest/gtest.h>

#include "sync_process.hpp"

namespace ov::sync::testing {
namespace {

class SyncInstances : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_postgres()) GTEST_SKIP() << "several instances need the records in PostgreSQL";
    }
    void start(const std::vector<std::string>& flags = {}) {
        a_ = std::make_unique<SyncProcess>(data(), "-a", flags);
        b_ = std::make_unique<SyncProcess>(data(), "-b", flags);
    }
    fs::path data() const { return dir_.path() / "data"; }
    SyncProcess& a() { return *a_; }
    SyncProcess& b() { return *b_; }

    TempDir dir_;
    std::unique_ptr<SyncProcess> a_, b_;
};

TEST_F(SyncInstances, StartingTogetherOnAnEmptyDatabaseMakesTheSchemaOnce) {
    constexpr int kInstances = 4;
    std::vector<std::unique_ptr<SyncProcess>> started(kInstances);
    std::vector<std::string> failures(kInstances);
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i) {
        threads.emplace_back([&, i] {
            try {
                started[i] = std::make_unique<SyncProcess>(data(), "-" + std::to_string(i),
                                                           std::vector<std::string>{});
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kInstances; ++i) EXPECT_EQ(failures[i], "") << "instance " << i;
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Postgres::query(started[0]->database(), "SELECT version FROM schema_version"), Rows{{"2"}});
    // Each serves the accounts of the others.
    auto first = started[0]->client();
    auto token = sign_up(first, "carla");
    for (auto& instance : started) {
        auto c = instance->client();
        EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 200);
    }
}

TEST_F(SyncInstances, WhatOneDidTheOtherSees) {
    start();
    auto on_a = a().client(), on_b = b().client();
    // Signed up on A, logged in on B.
    auto token_a = sign_up(on_a, "carla", "pw-carla");
    auto login = post_json(on_b, "/auth/log-in", {{"username", "carla"}, {"password", "pw-carla"}});
    ASSERT_EQ(login->status, 200);
    std::string token_b = json::parse(login->body).at("session_token");
    EXPECT_EQ(json::parse(on_b.Get("/api/whoami", bearer(token_a))->body)["username"], "carla");
    EXPECT_EQ(json::parse(on_a.Get("/api/whoami", bearer(token_b))->body)["username"], "carla");

    // Uploaded on A, listed, downloaded and replaced on B.
    const std::string first = random_bytes(3 << 20, 11), second = random_bytes(700'001, 12);
    auto id = upload(on_a, token_a, first, "Deck.zip");
    EXPECT_EQ(json::parse(on_b.Get("/api/files", bearer(token_b))->body),
              json::parse(R"([{"filename":"Deck.zip","uuid":")" + id + "\"}]"));
    EXPECT_TRUE(on_b.Get("/api/files/" + id, bearer(token_b))->body == first);
    EXPECT_EQ(on_b.Put("/api/files/" + id, bearer(token_b), archive_form(second))->status, 204);
    EXPECT_TRUE(on_a.Get("/api/files/" + id, bearer(token_a))->body == second);

    // Shared on B, imported from A without signing in.
    auto code = upload(on_b, token_b, first, "Shared.zip", "/api/files/share/upload", "shareId");
    auto anyone = a().client();
    auto got = anyone.Get("/api/files/share/" + code);
    ASSERT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("filename"), "Shared.zip");
    EXPECT_TRUE(got->body == first);

    // Deleted on A, gone on B with its archive.
    EXPECT_EQ(on_a.Delete("/api/files/" + id, bearer(token_a))->status, 204);
    EXPECT_EQ(on_b.Get("/api/files/" + id, bearer(token_b))->status, 404);
    EXPECT_EQ(stored_archives(a()), std::vector<std::string>{code});
    // The account deleted on B ends the session A gave.
    EXPECT_EQ(on_b.Delete("/api/me", bearer(token_b))->status, 204);
    EXPECT_EQ(on_a.Get("/api/whoami", bearer(token_a))->status, 401);
    EXPECT_EQ(anyone.Get("/api/files/share/" + code)->status, 404);
    EXPECT_EQ(stored_archives(a()), std::vector<std::string>{});
}

TEST_F(SyncInstances, WrongLogInsSplitAcrossInstancesCountAsOne) {
    start({"--login-attempts", "5"});
    auto on_a = a().client(), on_b = b().client();
    sign_up(on_a, "carla", "right");
    auto log_in = [](httplib::Client& c, const char* password) {
        return post_json(c, "/auth/log-in", {{"username", "carla"}, {"password", password}})->status;
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(log_in(i % 2 ? on_b : on_a, "wrong"), 401) << i;
    // Either instance now holds the name off from this address, the right password too.
    EXPECT_EQ(log_in(on_a, "right"), 429);
    EXPECT_EQ(log_in(on_b, "right"), 429);
}

TEST_F(SyncInstances, KillingOneDuringAnUploadLeavesTheOtherServingAndNothingHalfMade) {
    start();
    auto on_b = b().client();
    auto token = sign_up(on_b, "carla");
    const std::string previous = random_bytes(1 << 20, 21);
    auto id = upload(on_b, token, previous, "Deck.zip");
    // A replace on B, under way the whole time.
    RawConnection waiting(b().port());
    auto slow = SlowForm::make("PUT", "/api/files/" + id, token, 2 << 20);
    const std::string replacement = random_bytes(2 << 20, 25);
    ASSERT_TRUE(waiting.send(slow.head + slow.part_start + replacement.substr(0, 1 << 20)));
    const std::uint64_t before = archive_bytes_on_disk(a());
    {
        // A new backup and a replace, both cut off halfway when A dies.
        RawConnection add(a().port()), replace(a().port());
        auto adding = SlowForm::make("POST", "/api/files/upload", token, 8 << 20);
        auto replacing = SlowForm::make("PUT", "/api/files/" + id, token, 8 << 20);
        ASSERT_TRUE(add.send(adding.head + adding.part_start + random_bytes(4 << 20, 22)));
        ASSERT_TRUE(replace.send(replacing.head + replacing.part_start + random_bytes(4 << 20, 23)));
        for (int i = 0; i < 300 && archive_bytes_on_disk(a()) < before + (6u << 20); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(archive_bytes_on_disk(a()), before + (6u << 20)) << "the uploads never got under way";
        EXPECT_EQ(a().stop(SIGKILL), -SIGKILL);
    }
    // B goes on serving, with the state from before the uploads.
    auto list = json::parse(on_b.Get("/api/files", bearer(token))->body);
    EXPECT_EQ(list, json::parse(R"([{"filename":"Deck.zip","uuid":")" + id + "\"}]"));
    EXPECT_TRUE(on_b.Get("/api/files/" + id, bearer(token))->body == previous);
    const std::string next = random_bytes(300'000, 24);
    auto other = upload(on_b, token, next, "Other.zip");
    EXPECT_TRUE(on_b.Get("/api/files/" + other, bearer(token))->body == next);
    EXPECT_EQ(waiting_uploads(data()).size(), 3u) << "B's replace and the two uploads A left";

    // A starts again (as its supervisor would) and sweeps what it left, not B's upload in flight.
    a_ = std::make_unique<SyncProcess>(data(), "-a", std::vector<std::string>{});
    EXPECT_EQ(waiting_uploads(data()).size(), 1u);
    ASSERT_TRUE(waiting.send(replacement.substr(1 << 20) + slow.tail));
    waiting.shutdown_write();
    EXPECT_EQ(status_of(waiting.receive_all()), 204);
    EXPECT_TRUE(on_b.Get("/api/files/" + id, bearer(token))->body == replacement);
    EXPECT_TRUE(no_partial_uploads(b()));
    EXPECT_EQ(stored_archives(b()), (std::vector<std::string>{std::min(id, other), std::max(id, other)}));
    // The killed instance's transactions are over once the database has noticed.
    Rows open;
    for (int i = 0; i < 250; ++i) {
        open =
            Postgres::query(b().database(),
                            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND state "
                            "LIKE 'idle in transaction%'");
        if (open.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(open.size(), 0u);
}

TEST_F(SyncInstances, ADownloadOnOneOutlastsAReplaceAndADeleteOnTheOther) {
    start();
    downloads_outlast_a_replace_and_a_delete(a(), b());
    EXPECT_EQ(stored_archives(a()), std::vector<std::string>{});
}

TEST_F(SyncInstances, SlowDownloadsHoldNoDatabaseConnection) {
    a_ = std::make_unique<SyncProcess>(data(), "-a", std::vector<std::string>{"--database-connections", "2"});
    auto c = a().client();
    auto token = sign_up(c, "carla");
    const std::string archive = random_bytes(16 << 20, 71);
    auto id = upload(c, token, archive, "Deck.zip");
    // More readers that hold their downloads back than the instance has connections.
    std::vector<std::unique_ptr<HeldDownload>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<HeldDownload>(a().port(), "/api/files/" + id, token));
        EXPECT_TRUE(held.back()->begun()) << i;
    }
    EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 200);
    for (auto& download : held) EXPECT_TRUE(download->finish() == archive);
}

// One connection of the test's own to the database, for the locks an instance holds.
class Connection {
public:
    explicit Connection(const std::string& dbname) {
        ::setenv("PGPASSFILE", Postgres::passfile().c_str(), 1);
        conn_ = PQconnectdb(Postgres::conninfo(dbname).c_str());
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void run(const std::string& sql) {
        PGresult* result = PQexec(conn_, sql.c_str());
        auto status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw std::runtime_error(sql);
    }

private:
    PGconn* conn_;
};

// A lock file as an instance holds it while it lives; closed, as its end leaves it.
class InstanceLock {
public:
    explicit InstanceLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd_ < 0 || ::fcntl(fd_, F_OFD_SETLK, &lock) != 0)
            throw std::runtime_error("lock " + path.string());
    }
    ~InstanceLock() { ::close(fd_); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    int fd_;
};

TEST_F(SyncInstances, TheSweepTakesWhatNoRecordOrLiveUploadUsesAndNothingElse) {
    start();
    auto on_a = a().client();
    auto token = sign_up(on_a, "carla");
    const std::string kept = random_bytes(200'000, 51);
    auto id = upload(on_a, token, kept, "Deck.zip");
    b_.reset();
    a_.reset();
    auto plant = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "PK";
    };
    // What crashes leave: an archive placed whose record never came, the
    // uploads of an instance that died (its lock file closed), and an
    // instance that never finished claiming its folder.
    plant(data() / "900001.zip");
    plant(data() / "incoming" / "dead" / "1.part");
    plant(data() / "incoming" / "dead.lock");
    plant(data() / "incoming" / "gone" / "2.part");
    // And what is in use: an archive an instance is placing while its
    // transaction holds the number's lock, and the uploads of an instance that lives.
    plant(data() / "900002.zip");
    Connection placing(Postgres::database_for(data()));
    placing.run("BEGIN");
    placing.run("SELECT pg_advisory_xact_lock(4, hashint8(900002))");
    plant(data() / "incoming" / "live" / "3.part");
    InstanceLock live(data() / "incoming" / "live.lock");

    start();
    EXPECT_EQ(stored_archives(a()), (std::vector<std::string>{id, "orphan 900002.zip"}));
    EXPECT_EQ(waiting_uploads(data()), std::vector<fs::path>{data() / "incoming" / "live" / "3.part"});
    EXPECT_FALSE(fs::exists(data() / "incoming" / "dead.lock"));
    EXPECT_TRUE(a().client().Get("/api/files/" + id, bearer(token))->body == kept);

    // Once the placing transaction has ended without a record, the next sweep takes the file.
    placing.run("ROLLBACK");
    start();
    EXPECT_EQ(stored_archives(a()), std::vector<std::string>{id});
}

TEST_F(SyncInstances, ArchivesKeptInPiecesMoveToFiles) {
    start();
    auto on_a = a().client();
    auto token = sign_up(on_a, "carla");
    const std::string archive = random_bytes(3 << 20, 61);
    auto id = upload(on_a, token, archive, "Deck.zip");
    b_.reset();
    a_.reset();
    // The database as the first schema kept it: the archive in pieces of one MiB, no file.
    const std::string database = Postgres::database_for(data());
    const std::string number = Postgres::query(database, "SELECT archive FROM files")[0][0];
    fs::remove(data() / (number + ".zip"));
    Connection db(database);
    db.run(
        "CREATE TABLE archive_pieces (archive bigint NOT NULL, n integer NOT NULL, data bytea NOT NULL, "
        "PRIMARY KEY (archive, n))");
    for (std::size_t n = 0; n * (1 << 20) < archive.size(); ++n) {
        std::string hex;
        static const char* kDigits = "0123456789abcdef";
        for (unsigned char ch : archive.substr(n * (1 << 20), 1 << 20)) {
            hex += kDigits[ch >> 4];
            hex += kDigits[ch & 15];
        }
        db.run("INSERT INTO archive_pieces VALUES (" + number + ", " + std::to_string(n) + ", '\\x" + hex +
               "')");
    }
    db.run("UPDATE schema_version SET version = 1");

    start();
    EXPECT_TRUE(b().client().Get("/api/files/" + id, bearer(token))->body == archive);
    EXPECT_EQ(stored_archives(a()), std::vector<std::string>{id});
    EXPECT_EQ(Postgres::query(a().database(),
                              "SELECT version, to_regclass('archive_pieces') IS NULL FROM "
                              "schema_version"),
              (Rows{{"2", "t"}}));
}

}  // namespace
}  // namespace ov::sync::testing
