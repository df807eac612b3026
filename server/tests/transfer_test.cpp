// Bodies and answers on the wire, against the real service on loopback: a
// transfer that stalls or crawls is closed soon after, one that keeps the
// minimum rate is not, a crowd of stalled uploads gives back what it held,
// and a refusal reaches a client that is still sending its body.
#include <gtest/gtest.h>

#include "sync_process.hpp"

namespace ov::sync::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Nothing is closed in a transfer's first 10 s; the rest of the 25 s is slack
// for a busy machine.
constexpr auto kGrace = 9s;
constexpr auto kWithin = 25s;

// The descriptors a process holds.
std::size_t descriptors(pid_t pid) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++count;
    return count;
}

// Waits up to `limit` for `done`; whether it came.
bool eventually(const std::function<bool()>& done, Clock::duration limit) {
    for (auto until = Clock::now() + limit; Clock::now() < until; std::this_thread::sleep_for(100ms))
        if (done()) return true;
    return done();
}

// The end of the form SlowForm begins: a `file_name` part, then the closing boundary.
std::string name_part(const std::string& name) {
    return "\r\n------WebKitFormBoundaryTestTestTest\r\nContent-Disposition: form-data; "
           "name=\"file_name\"\r\n\r\n" +
           name;
}

// A client's pace: `first` bytes at once, then `per_second` in steps of a quarter second.
struct Pace {
    const char* name;
    bool download;
    std::size_t first, per_second;
    bool closed;  // whether the service is to end the transfer
};

class SyncTransfers : public ServiceCase {};
class SyncTransferPace : public ServiceCase, public ::testing::WithParamInterface<Pace> {};

TEST_P(SyncTransferPace, BelowTheMinimumRateIsClosedSoonAfterTheGrace) {
    const Pace& pace = GetParam();
    auto c = client();
    auto token = sign_up(c, "carla");
    const std::string archive = random_bytes(16 << 20, 9);
    const std::string id = pace.download ? upload(c, token, archive, "Deck.zip") : "";
    // A pace that keeps the rate sends its whole archive within 14 s; the others declare 1 GiB.
    const std::size_t sent_size = pace.closed ? 1u << 30 : pace.first + pace.per_second * 14;
    const std::string name = name_part("Slow.zip");
    auto form = SlowForm::make("POST", "/api/files/upload", token, sent_size + name.size());

    RawConnection raw(service().port(), nullptr, pace.download ? 16 << 10 : 0);
    std::size_t moved = pace.first;
    if (pace.download) {
        ASSERT_TRUE(raw.send("GET /api/files/" + id +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n"));
        ASSERT_EQ(raw.receive(pace.first).size(), pace.first);
    } else {
        ASSERT_TRUE(raw.send(form.head + form.part_start + archive.substr(0, pace.first)));
    }
    auto start = Clock::now();
    std::optional<Clock::duration> closed_after;
    while (Clock::now() - start < kWithin && (pace.closed || moved < sent_size)) {
        if (!raw.established()) {
            closed_after = Clock::now() - start;
            break;
        }
        std::this_thread::sleep_for(250ms);
        const std::size_t step = pace.per_second / 4;
        if (step == 0) continue;
        if (pace.download) {
            raw.receive(step);
        } else {
            raw.send(archive.substr(moved % (archive.size() - step), step));
        }
        moved += step;
    }
    if (!pace.closed) {
        ASSERT_FALSE(closed_after);
        ASSERT_TRUE(raw.send(name + form.tail));
        EXPECT_EQ(status_of(raw.receive(12)), 200);
        return;
    }
    ASSERT_TRUE(closed_after) << "still open after " << kWithin.count() << " s";
    EXPECT_GE(*closed_after, kGrace);
    if (!pace.download) {
        EXPECT_TRUE(eventually([&] { return no_partial_uploads(service()); }, 2s));
    }
    EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncTransferPace,
                         ::testing::Values(Pace{"upload_sends_nothing", false, 0, 0, true},
                                           Pace{"upload_stops_after_8_mib", false, 8 << 20, 0, true},
                                           Pace{"upload_trickles_4_kib_a_second", false, 0, 4 << 10, true},
                                           Pace{"upload_keeps_48_kib_a_second", false, 0, 48 << 10, false},
                                           Pace{"download_taken_no_further", true, 64 << 10, 0, true},
                                           Pace{"download_taken_at_4_kib_a_second", true, 64 << 10, 4 << 10,
                                                true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncTransfers, AThousandStalledUploadsAreClosedAndGiveBackWhatTheyHeld) {
    start({"--max-connections-per-address", "2000"});
    auto c = client();
    auto token = sign_up(c, "carla");
    upload(c, token, random_bytes(1 << 20, 1), "Warm.zip");
    const pid_t pid = service().pid();
    const long before_kib = memory_kib(pid, "VmRSS:");
    const std::size_t before_fds = descriptors(pid);

    constexpr std::size_t kCrowd = 1000;
    const std::string piece = random_bytes(64 << 10, 2);
    auto form = SlowForm::make("POST", "/api/files/upload", token, std::size_t{1} << 30);
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(service().port()));
        ASSERT_TRUE(crowd.back()->send(form.head + form.part_start + piece));
    }
    auto sent = Clock::now();
    // Each holds its connection and the file its upload goes to (nearly all
    // at once: the first may already be gone on a busy machine).
    EXPECT_TRUE(eventually([&] { return descriptors(pid) >= before_fds + 2 * kCrowd * 9 / 10; }, 8s));
    const long crowded_kib = memory_kib(pid, "VmRSS:");

    auto all_closed = [&] {
        return std::none_of(crowd.begin(), crowd.end(), [](const auto& raw) { return raw->established(); });
    };
    EXPECT_TRUE(eventually(all_closed, kWithin - (Clock::now() - sent)));
    EXPECT_TRUE(eventually([&] { return descriptors(pid) <= before_fds + 4; }, 5s)) << descriptors(pid);
    EXPECT_TRUE(eventually([&] { return no_partial_uploads(service()); }, 5s));
    // Most of what the crowd took goes back to the system.
    long after_kib = 0;
    EXPECT_TRUE(eventually(
        [&] {
            after_kib = memory_kib(pid, "VmRSS:");
            return after_kib - before_kib <= (crowded_kib - before_kib) / 4;
        },
        10s))
        << "before " << before_kib << " KiB, with the crowd " << crowded_kib << " KiB, after " << after_kib
        << " KiB";
    EXPECT_EQ(c.Get("/api/whoami", bearer(token))->status, 200);
}

// A client that sends its whole body before it reads, as many do, given a
// refusal that comes early: it must find the answer, not a reset.
struct Refusal {
    const char* name;
    std::vector<std::string> flags;
    int status;
    const char* message;
};

class SyncEarlyRefusal : public ServiceCase, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SyncEarlyRefusal, ReachesAClientStillSending) {
    start(GetParam().flags);
    auto c = client();
    auto token = sign_up(c, "carla");
    const std::string archive = random_bytes(48 << 20, 3);
    const std::string name = name_part("Big.zip");
    auto form = SlowForm::make("POST", "/api/files/upload", token, archive.size() + name.size());
    RawConnection raw(service().port());
    // Many clients give up on a body whose sending failed, and never look for the answer.
    EXPECT_TRUE(raw.send(form.head + form.part_start + archive + name + form.tail))
        << "the connection was reset while the body was still being sent";
    const std::string answer = raw.receive_all();
    EXPECT_EQ(status_of(answer), GetParam().status) << answer.substr(0, 200);
    EXPECT_NE(answer.find(GetParam().message), std::string::npos) << answer.substr(0, 400);
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: ombrelvistan://localhost"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return no_partial_uploads(service()); }, 2s));
    EXPECT_EQ(json::parse(c.Get("/api/files", bearer(token))->body), json::array());
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncEarlyRefusal,
                         ::testing::Values(Refusal{"over_the_account_storage",
                                                   {"--max-storage-mib", "1"},
                                                   507,
                                                   "Not enough storage left on this account"},
                                           Refusal{
                                               "declared_larger_than_any_upload",
                                               {"--max-upload-mib", "1"},
                                               413,
                                               "The archive is larger than this service accepts (1 MiB)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a refused client may still send is bounded in time: one that goes on
// sending for ever is cut off.
TEST_F(SyncTransfers, ARefusedClientThatGoesOnSendingIsCutOff) {
    start({"--max-upload-mib", "1"});
    auto c = client();
    auto token = sign_up(c, "carla");
    auto form = SlowForm::make("POST", "/api/files/upload", token, std::size_t{1} << 30);
    RawConnection raw(service().port());
    ASSERT_TRUE(raw.send(form.head + form.part_start));
    EXPECT_EQ(status_of(raw.receive(12)), 413);
    const std::string drip(32 << 10, 'd');
    auto start = Clock::now();
    while (Clock::now() - start < 45s && raw.send(drip)) std::this_thread::sleep_for(100ms);
    EXPECT_LT(Clock::now() - start, 40s);
}

}  // namespace
}  // namespace ov::sync::testing
