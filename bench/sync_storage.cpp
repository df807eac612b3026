// The sync service's figures for one storage set-up, against instances that
// are already running: archive upload and download speed through the first
// address, then a mixed load (who-am-I, list, a 256 KiB download) from many
// keep-alive clients spread over every address given. Prints `name value unit`
// lines, each name under the given prefix.
//   sync_storage PREFIX WORK_DIR HOST:PORT [HOST:PORT ...]
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sync_client.hpp"

namespace fs = std::filesystem;
using namespace ov::bench;

namespace {

constexpr int kRuns = 5;
// Load clients, spread over the given addresses in turn.
constexpr int kClients = 32;
constexpr double kLoadSeconds = 4.0;
// One HOST:PORT argument; the host is everything before the last colon.
struct Address {
    std::string host;
    int port;
};

// A keep-alive client with 300-second timeouts; each load thread makes its own.
httplib::Client client_for(const Address& a) {
    httplib::Client c(a.host, a.port);
    c.set_read_timeout(300);
    c.set_write_timeout(300);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    return c;
}

// A fixed seed gives the same bytes on every run; the first four are then replaced by the ZIP
// local header mark.
std::string random_bytes(std::size_t size) {
    std::mt19937_64 gen(7);
    std::string out(size, '\0');
    for (auto& ch : out) ch = static_cast<char>(gen());
    // The service takes only what begins as a ZIP archive does.
    out.replace(0, 4, "PK\x03\x04");
    return out;
}

// Takes the 36 characters that start two after the answer's first colon; an answer with no colon
// gives an empty id.
std::string id_in(const std::string& answer) {
    auto colon = answer.find(':');
    return colon == std::string::npos ? "" : answer.substr(colon + 2, 36);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sync_storage PREFIX WORK_DIR HOST:PORT [HOST:PORT ...]\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const fs::path work = argv[2];
    std::vector<Address> addresses;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        auto colon = a.rfind(':');
        addresses.push_back({a.substr(0, colon), std::stoi(a.substr(colon + 1))});
    }
    const fs::path archive = work / "archive-64.zip";
    // The 64 MiB archive is kept in WORK_DIR and reused when it is already there.
    if (!fs::exists(archive)) {
        std::string bytes = random_bytes(64u << 20);
        FILE* out = std::fopen(archive.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }

    auto c = client_for(addresses[0]);
    // The process id makes the name differ between bench processes running at the same time, e.g.
    // "PREFIX-4242".
    const std::string user = prefix + "-" + std::to_string(getpid());
    auto signed_up = c.Post("/auth/sign-up", R"({"username":")" + user + R"(","password":"bench password"})",
                            "application/json");
    if (!signed_up || signed_up->status != 200) {
        std::fprintf(stderr, "sign-up failed: %d %s\n", signed_up ? signed_up->status : -1,
                     signed_up ? signed_up->body.c_str() : "");
        return 1;
    }
    // The token is cut from a fixed place in the sign-up answer body.
    const std::string token = signed_up->body.substr(18, 43);
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};

    std::string answer;
    // The timed uploads below replace this one backup.
    if (!send_archive(c, "POST", "/api/files/upload", token, archive, "Bench.zip", &answer)) {
        std::fprintf(stderr, "%s: the upload failed: %s\n", prefix.c_str(), answer.c_str());
        return 1;
    }
    const std::string id = id_in(answer);
    std::vector<double> up, down;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        if (!send_archive(c, "PUT", "/api/files/" + id, token, archive, nullptr, nullptr)) return 1;
        // 64 MiB over the seconds taken: a 0.25 s upload gives 256 MiB/s.
        up.push_back(64.0 / seconds_since(start));
        start = Clock::now();
        std::size_t got = 0;
        auto res = c.Get("/api/files/" + id, auth, [&](const char*, std::size_t n) {
            got += n;
            return true;
        });
        // A download counts only with status 200 and exactly 64 MiB received.
        if (!res || res->status != 200 || got != (64u << 20)) return 1;
        down.push_back(64.0 / seconds_since(start));
    }
    std::printf("%s.upload.mibs %.0f MiB/s\n", prefix.c_str(), median(up));
    std::printf("%s.download.mibs %.0f MiB/s\n", prefix.c_str(), median(down));

    // The small archive every load client downloads.
    const fs::path small = work / "archive-256k.zip";
    {
        std::string bytes = random_bytes(256u << 10);
        FILE* out = std::fopen(small.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    // The backup is replaced by the 256 KiB archive, so the third load path downloads that instead
    // of 64 MiB.
    if (!send_archive(c, "PUT", "/api/files/" + id, token, small, nullptr, nullptr)) return 1;

    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<std::thread> clients;
    auto start = Clock::now();
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            // Client t uses address t modulo their count: with 32 clients and 3 addresses, the
            // addresses get 11, 11 and 10 clients.
            auto each = client_for(addresses[static_cast<std::size_t>(t) % addresses.size()]);
            const std::string paths[] = {"/api/whoami", "/api/files", "/api/files/" + id};
            // Starting at n = t staggers the paths. Client 0 begins with who-am-I, client 1 with
            // the list and client 2 with the download, and each then cycles through all three.
            for (int n = t; seconds_since(start) < kLoadSeconds; ++n) {
                auto begin = Clock::now();
                auto res = each.Get(paths[n % 3], auth);
                // Failed calls are neither timed nor counted in the request rate.
                if (!res || res->status != 200) {
                    ++failures;
                    continue;
                }
                // Each thread writes only its own latency vector, so no lock is needed.
                latencies[t].push_back(seconds_since(begin) * 1000.0);
            }
        });
    }
    for (auto& t : clients) t.join();
    double elapsed = seconds_since(start);
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    if (failures > 0) std::fprintf(stderr, "%s: %ld requests failed\n", prefix.c_str(), failures.load());
    // With no successful call at all the bench prints no figures and ends with status 1.
    if (all.empty()) return 1;
    std::printf("%s.mixed.rps %.0f requests/s\n", prefix.c_str(), static_cast<double>(all.size()) / elapsed);
    std::printf("%s.mixed.p50 %.1f ms\n", prefix.c_str(), all[all.size() / 2]);
    // Index size*99/100 is always below size: with 500 samples it is 495.
    std::printf("%s.mixed.p99 %.1f ms\n", prefix.c_str(), all[all.size() * 99 / 100]);
    // The bench's account is deleted at the end; the reply is not checked.
    c.Delete("/api/me", auth);
    return 0;
}
