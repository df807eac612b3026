// The service's log against the real program: the client behind a trusted
// proxy named beside the proxy, bytes from outside escaped, and what the
// sweeps removed.
#include <gtest/gtest.h>

#include "sync_process.hpp"

namespace ov::sync::testing {
namespace {

using namespace std::chrono_literals;

class SyncLog : public ServiceCase {
protected:
    // The log once it holds `text`, or as it stands after a few seconds.
    std::string log_with(const std::string& text) {
        std::string log;
        for (int i = 0; i < 150 && (log = service().log()).find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(20ms);
        return log;
    }
};

TEST_F(SyncLog, NamesTheForwardedClientBesideATrustedProxyOnly) {
    start({"--trusted-proxy", "127.0.0.1"});
    auto from_proxy = exchange(service().port(), "127.0.0.1", "GET", "/api/whoami",
                               "X-Forwarded-For: 198.51.100.1, 192.0.2.7\r\n");
    EXPECT_EQ(from_proxy.status, 401);
    // Anyone else's header is its own word, and the log does not repeat it.
    auto from_client =
        exchange(service().port(), "127.0.0.2", "GET", "/api/files", "X-Forwarded-For: 192.0.2.99\r\n");
    EXPECT_EQ(from_client.status, 401);
    std::string log = log_with(" 127.0.0.2 GET /api/files 401");
    EXPECT_NE(log.find(" 192.0.2.7 via 127.0.0.1 GET /api/whoami 401 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 127.0.0.2 GET /api/files 401 "), std::string::npos) << log;
    EXPECT_EQ(log.find("192.0.2.99"), std::string::npos) << log;
    EXPECT_EQ(log.find("198.51.100.1"), std::string::npos) << log;
}

TEST_F(SyncLog, EscapesBytesThatAreNoPrintableText) {
    struct Case {
        std::string path, logged;
    };
    for (const Case& k :
         {Case{"/api/\xff\xfe", "/api/\\xff\\xfe"}, Case{"/api/caf\xc3\xa9/\xc3(", "/api/caf\xc3\xa9/\\xc3("},
          Case{"/api/\xe2\x82/end", "/api/\\xe2\\x82/end"}, Case{"/api/a\\x41", "/api/a\\x5cx41"},
          Case{"/api/\xc2\x9b"
               "31m",
               "/api/\\xc2\\x9b31m"}}) {
        auto answer = exchange(service().port(), nullptr, "GET", k.path);
        EXPECT_EQ(answer.status, 404) << k.logged;
        std::string log = log_with(" GET " + k.logged + " 404 ");
        EXPECT_NE(log.find(" GET " + k.logged + " 404 "), std::string::npos) << log;
        EXPECT_EQ(log.find(k.path), std::string::npos) << k.logged;
    }
}

TEST_F(SyncLog, SaysWhatTheSweepsRemoved) {
    // Left by a service that died: an upload half-received and an archive whose record never came.
    service().stop();
    const fs::path data = service().data();
    if (on_postgres()) {
        fs::create_directories(data / "incoming" / "0b6f7c2e-3a0d-4c51-9f34-5d2c1a3b4e5f");
        std::ofstream(data / "incoming" / "0b6f7c2e-3a0d-4c51-9f34-5d2c1a3b4e5f" / "upload")
            << std::string(1000, 'u');
        std::ofstream(data / "987654.zip") << std::string(500, 'o');
    } else {
        std::ofstream(data / "incoming" / "upload-1") << std::string(1000, 'u');
        std::ofstream(data / "archives" / "0b6f7c2e-3a0d-4c51-9f34-5d2c1a3b4e5f.zip")
            << std::string(500, 'o');
    }
    start({"--share-seconds", "1"});
    std::string log = service().log();
    EXPECT_NE(log.find("the sweep removed unfinished uploads"), std::string::npos) << log;
    EXPECT_NE(log.find(": 1 file, 1000 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("the sweep removed archives that no record names: 1 file, 500 bytes"),
              std::string::npos)
        << log;
    EXPECT_TRUE(no_partial_uploads(service()));

    // A share past its time goes with the next sweep, and says so.
    auto c = client();
    auto token = sign_up(c, "carla");
    upload(c, token, zip(std::string(96, 's')), "Old.zip", "/api/files/share/upload", "shareId");
    std::this_thread::sleep_for(2100ms);
    upload(c, token, zip("new"), "New.zip", "/api/files/share/upload", "shareId");
    log = log_with("expired shares");
    EXPECT_NE(log.find("the sweep removed expired shares: 1 file, 100 bytes"), std::string::npos) << log;
}

}  // namespace
}  // namespace ov::sync::testing
