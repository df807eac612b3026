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
    EXPECT_EQ(Postgres::query(started[0]->database(), "SELECT version FROM schema_version"), Rows{{"1"}});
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

}  // namespace
}  // namespace ov::sync::testing
