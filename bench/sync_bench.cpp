// Figures of the sync service, measured against the real program on
// 127.0.0.1: archive upload and download beside cp of the same file,
// who-am-I calls from 32 clients at once, and the service's peak memory while
// a 512 MiB archive goes up; who-am-I and the backup list from 64 and 256
// keep-alive clients (requests per second, median and 99th percentile), 5 MiB
// downloads and uploads from 64 clients, and the same downloads from nginx on
// loopback as the reference (throughput and 99th percentile). Prints `name
// value unit` lines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sync_client.hpp"

namespace fs = std::filesystem;
using namespace ov::bench;

namespace {

// Each throughput figure of the first part is the median of this many timed runs.
constexpr int kRuns = 5;
// Reads the whole file into a string; a file not yet there gives an empty string, which the port
// search in start_service simply polls again on.
std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes exactly `size` bytes of pseudo-random data in 1 MiB blocks (2^17 eight-byte words). The
// fixed seed makes every run produce the same file: 64 MiB is 64 full blocks and 5 MiB is five.
void write_random(const fs::path& path, std::size_t size) {
    std::mt19937_64 gen(42);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t done = 0; done < size;) {
        for (auto& word : block) word = gen();
        // The service takes ZIP archives only: they begin with a local file header.
        if (done == 0) std::memcpy(block.data(), "PK\x03\x04", 4);
        // The last block is cut to what remains, so sizes that are not whole MiB still come out
        // exact.
        std::size_t n = std::min(size - done, block.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
}

// A started service: its process id and the port it reported; -1 means not started or not yet
// known.
struct Service {
    pid_t pid = -1;
    int port = -1;
};

// Forks the service with its stderr going to `log`, then polls that log for the port it listens
// on, and exits the bench if none appears.
Service start_service(const std::string& binary, const fs::path& data, const fs::path& log) {
    Service s;
    s.pid = fork();
    if (s.pid == 0) {
        // The child's stderr becomes the truncated log file, which is where the parent looks for
        // the listening line.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        // A build whose connections are capped per address gets room for every client of the bench.
        std::string help;
        // The option set is picked by what the binary's own help text mentions, so the same bench
        // can drive builds that take either set.
        if (FILE* p = popen((binary + " --help").c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, p)) help += line;
            pclose(p);
        }
        if (help.find("--max-connections-per-address") != std::string::npos) {
            // Port 0 lets the kernel choose a free port; the service then reports the real one in
            // the log.
            execl(binary.c_str(), binary.c_str(), "--data", data.c_str(), "--listen", "127.0.0.1:0",
                  "--max-upload-mib", "1024", "--max-connections-per-address", "1024",
                  "--sign-ups-per-minute", "1000", static_cast<char*>(nullptr));
        } else {
            execl(binary.c_str(), binary.c_str(), "--data", data.c_str(), "--listen", "127.0.0.1:0",
                  "--max-upload-mib", "1024", "--threads", "40", static_cast<char*>(nullptr));
        }
        // Reached only if execl failed; 127 matches the shell's status for a command that could
        // not be run.
        _exit(127);
    }
    static const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    // Up to 500 polls 10 ms apart, about five seconds, rereading the whole log each time.
    for (int i = 0; i < 500 && s.port < 0; ++i) {
        std::smatch m;
        std::string text = read_text(log);
        if (std::regex_search(text, m, listening))
            s.port = std::stoi(m[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (s.port < 0) {
        std::fprintf(stderr, "the service did not start: %s\n", read_text(log).c_str());
        std::exit(1);
    }
    return s;
}

// Reads the process's peak resident size (VmHWM) from /proc in KiB; stoull skips the spaces after
// the colon and stops at the unit. Gives 0 when the file or the line is absent.
std::uint64_t peak_rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

// Writing 5 to clear_refs makes the kernel reset the peak to the current resident size, so the
// next peak_rss_kib covers only what follows.
void clear_peak(pid_t pid) {
    std::ofstream(("/proc/" + std::to_string(pid) + "/clear_refs").c_str()) << "5";
}

// The result of one run_load: times are per successful call in milliseconds, and mibs counts only
// the bytes the calls reported.
struct Load {
    double rps = 0, p50_ms = 0, p99_ms = 0, max_ms = 0, mibs = 0;
    std::size_t fewest_calls = 0;  // of the client served least
    // Failed calls are neither timed nor counted in rps.
    long failures = 0;
};

// `clients` keep-alive clients, each calling `call` for `seconds`; `call`
// gives the bytes it moved, or -1 when it failed.
Load run_load(int port, int clients, double seconds,
              const std::function<long(httplib::Client&, int client)>& call) {
    // One vector per client, written only by that client's thread, so no lock is needed; the
    // counters all threads share are atomic.
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0}, bytes{0};
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client each("127.0.0.1", port);
            each.set_keep_alive(true);
            each.set_tcp_nodelay(true);
            each.set_read_timeout(60);
            each.set_connection_timeout(60);
            // Clients stop starting new calls after `seconds`, but a call already running
            // finishes, so a run can last a little longer than asked.
            while (seconds_since(start) < seconds) {
                auto begin = Clock::now();
                long moved = call(each, t);
                if (moved < 0) {
                    ++failures;
                    // A failed call is retried at once, with no pause.
                    continue;
                }
                bytes += moved;
                times[static_cast<std::size_t>(t)].push_back(seconds_since(begin) * 1000);
            }
        });
    }
    for (auto& t : threads) t.join();
    // Measured after every thread has joined, so rps and mibs divide by the full length, including
    // the last calls.
    double elapsed = seconds_since(start);
    std::vector<double> all;
    std::size_t fewest = SIZE_MAX;
    for (auto& v : times) {
        all.insert(all.end(), v.begin(), v.end());
        fewest = std::min(fewest, v.size());
    }
    std::sort(all.begin(), all.end());
    Load out;
    out.failures = failures;
    // With no successful call only failures is filled; every other field stays 0.
    if (all.empty()) return out;
    out.rps = static_cast<double>(all.size()) / elapsed;
    // Nearest-rank percentiles on the sorted times: with 1000 samples, p50 is element 500 and p99
    // is element 990.
    out.p50_ms = all[all.size() / 2];
    // The min keeps the index in range; with one sample both percentiles give element 0.
    out.p99_ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    out.max_ms = all.back();
    out.fewest_calls = fewest;
    // Bytes per second divided by 2^20 gives MiB/s.
    out.mibs = static_cast<double>(bytes) / elapsed / (1 << 20);
    return out;
}

// Downloads `path`, counting body bytes as they stream in without keeping them. Returns that count
// for status 200 only, and -1 otherwise, including when no response came.
long get_counted(httplib::Client& c, const std::string& path, const httplib::Headers& headers) {
    long got = 0;
    auto res = c.Get(path.c_str(), headers, [&](const char*, std::size_t n) {
        got += static_cast<long>(n);
        return true;
    });
    return res && res->status == 200 ? got : -1;
}

// Gets a loopback port from the kernel by binding to port 0 and reading back the one assigned; the
// socket is closed before the port is handed on.
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// nginx on loopback, serving `root` with its own configuration and folders under `prefix`.
pid_t start_nginx(const fs::path& prefix, const fs::path& root, int port) {
    // Every file nginx writes (pid, error log, temporary bodies) goes under `prefix`, so it needs
    // no system folders.
    fs::create_directories(prefix / "logs");
    const fs::path conf = prefix / "nginx.conf";
    std::ofstream(conf) << "worker_processes 4;\n"
                           "pid "
                        << (prefix / "nginx.pid").string()
                        << ";\n"
                           "error_log "
                        << (prefix / "logs" / "error.log").string()
                        << ";\n"
                           "events { worker_connections 4096; }\n"
                           "http {\n"
                           "  access_log off;\n"
                           "  sendfile on;\n"
                           "  tcp_nopush on;\n"
                           "  keepalive_requests 1000000;\n"
                           "  client_body_temp_path "
                        << (prefix / "body").string()
                        << ";\n"
                           "  proxy_temp_path "
                        << (prefix / "proxy").string()
                        << ";\n"
                           "  fastcgi_temp_path "
                        << (prefix / "fastcgi").string()
                        << ";\n"
                           "  uwsgi_temp_path "
                        << (prefix / "uwsgi").string()
                        << ";\n"
                           "  scgi_temp_path "
                        << (prefix / "scgi").string()
                        << ";\n"
                           "  server { listen 127.0.0.1:"
                        << port << "; root " << root.string() << "; }\n}\n";
    // "daemon off" keeps nginx in the foreground as this child, so the returned pid is the one to
    // signal and wait for.
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), "-g", "daemon off;",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Polls up to 200 times, 20 ms apart. Any HTTP answer to "/", even an error status, ends the
    // wait; only a missing response means nginx is not yet listening.
    for (int i = 0; i < 200; ++i) {
        httplib::Client probe("127.0.0.1", port);
        if (auto res = probe.Get("/")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pid;
}

void print_load(const std::string& name, const Load& load) {
    std::printf("%s.rps %.0f requests/s\n", name.c_str(), load.rps);
    std::printf("%s.p50 %.1f ms\n", name.c_str(), load.p50_ms);
    std::printf("%s.p99 %.1f ms\n", name.c_str(), load.p99_ms);
    // A client held back the whole time shows here only: its one call is a tiny share of them all.
    std::printf("%s.max %.1f ms\n", name.c_str(), load.max_ms);
    // Shows whether some client was served far less often than the rest.
    std::printf("%s.fewest %zu calls by one client\n", name.c_str(), load.fewest_calls);
    if (load.failures > 0) std::printf("%s.failures %ld requests\n", name.c_str(), load.failures);
}

// The service's downloads beside nginx's of the same file: throughput, and
// how long the slowest of them took.
void print_beside_nginx(const Load& service, const Load& nginx) {
    // A throughput ratio above 1 means the service moved more than nginx; a p99 ratio above 1
    // means its slowest downloads took longer. Each ratio is skipped when nginx's figure is 0.
    std::printf("nginx.download5.64.mibs %.0f MiB/s\n", nginx.mibs);
    std::printf("nginx.download5.64.p99 %.1f ms\n", nginx.p99_ms);
    if (nginx.mibs > 0) std::printf("sync.download5.64.vs_nginx %.2f x\n", service.mibs / nginx.mibs);
    if (nginx.p99_ms > 0)
        std::printf("sync.download5.64.p99_vs_nginx %.2f x\n", service.p99_ms / nginx.p99_ms);
}

}  // namespace

// Order matters. The archives are written first, then the service starts and one account signs up,
// and every later phase uses that token. The service is stopped before nginx runs.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sync_bench SERVICE_BINARY WORK_DIR\n");
        return 2;
    }
    const fs::path work = argv[2];
    fs::create_directories(work);
    const fs::path small = work / "archive-64.zip", large = work / "archive-512.zip";
    // 64u << 20 is 64 MiB; the 512 MiB archive serves the peak-memory reading.
    write_random(small, 64u << 20);
    write_random(large, 512u << 20);
    // The service keeps its data under WORK_DIR/data and its stderr in WORK_DIR/service.log.
    Service service = start_service(argv[1], work / "data", work / "service.log");
    httplib::Client c("127.0.0.1", service.port);
    // Timeouts of 300 seconds leave room for the 512 MiB upload on this client.
    c.set_read_timeout(300);
    c.set_write_timeout(300);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    auto signed_up =
        c.Post("/auth/sign-up", R"({"username":"bench","password":"bench password"})", "application/json");
    // The token is cut from a fixed place in the sign-up answer body.
    const std::string token = signed_up->body.substr(18, 43);
    const double mib = 64.0;

    // MiB/s figures are 64 MiB divided by each run's seconds: a 0.5 s run gives 128 MiB/s.
    std::vector<double> cp_rates, up_rates, down_rates;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        // cp of the same 64 MiB file gives the local copy speed that the upload is compared with.
        std::string command = "cp " + small.string() + " " + (work / "copy.zip").string();
        if (std::system(command.c_str()) != 0) return 1;
        cp_rates.push_back(mib / seconds_since(start));
    }

    std::string answer;
    // The first upload creates the backup, and its answer body carries the id.
    if (!send_archive(c, "POST", "/api/files/upload", token, small, "Bench.zip", &answer)) return 1;
    // The id is the 36 characters that start two characters after the answer's first colon.
    const std::string id = answer.substr(answer.find(':') + 2, 36);
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        // Each timed upload replaces that same backup with PUT, so the account holds one backup
        // throughout.
        if (!send_archive(c, "PUT", "/api/files/" + id, token, small, nullptr, nullptr)) return 1;
        up_rates.push_back(mib / seconds_since(start));

        start = Clock::now();
        // Opened fresh each run; O_TRUNC drops the previous run's copy.
        int out = open((work / "download.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Written out in large pieces, as cp does; the library hands over small ones.
        std::vector<char> pending;
        pending.reserve(1 << 20);
        std::size_t got = 0;
        bool written = true;
        // Writes out whatever is pending and clears it. After one short or failed write `written`
        // stays false, and later drains skip the write.
        auto drain = [&] {
            written =
                written && write(out, pending.data(), pending.size()) == static_cast<ssize_t>(pending.size());
            pending.clear();
        };
        auto res = c.Get(("/api/files/" + id).c_str(), {{"Authorization", "Bearer " + token}},
                         [&](const char* data, std::size_t n) {
                             got += n;
                             pending.insert(pending.end(), data, data + n);
                             if (pending.size() >= (1u << 20)) drain();
                             // Returning false makes the library stop the download once a write
                             // has failed.
                             return written;
                         });
        // The last piece, under 1 MiB, is still pending when the body ends.
        drain();
        close(out);
        // Any error, a body other than exactly 64 MiB, or a failed write ends the bench with
        // status 1.
        if (!res || res->status != 200 || got != (64u << 20) || !written) return 1;
        down_rates.push_back(mib / seconds_since(start));
    }
    std::printf("sync.cp.mibs %.0f MiB/s\n", median(cp_rates));
    std::printf("sync.upload.mibs %.0f MiB/s\n", median(up_rates));
    std::printf("sync.download.mibs %.0f MiB/s\n", median(down_rates));
    // Above 1 means uploading to the service was faster than cp of the same file.
    std::printf("sync.upload.vs_cp %.2f x\n", median(up_rates) / median(cp_rates));

    std::vector<double> rps;
    // Three runs of two seconds each with 32 clients; the figure printed is their median.
    for (int run = 0; run < 3; ++run) {
        std::atomic<long> calls{0}, failures{0};
        std::vector<std::thread> clients;
        auto start = Clock::now();
        for (int t = 0; t < 32; ++t) {
            // Each thread has its own keep-alive client, so the calls go over 32 connections at
            // once.
            clients.emplace_back([&] {
                httplib::Client each("127.0.0.1", service.port);
                each.set_keep_alive(true);
                each.set_tcp_nodelay(true);
                while (seconds_since(start) < 2.0) {
                    auto res = each.Get("/api/whoami", {{"Authorization", "Bearer " + token}});
                    (res && res->status == 200 ? calls : failures)++;
                }
            });
        }
        for (auto& t : clients) t.join();
        if (failures > 0) std::fprintf(stderr, "%ld who-am-I calls failed\n", failures.load());
        // Only successful calls count towards the rate.
        rps.push_back(static_cast<double>(calls) / seconds_since(start));
    }
    std::printf("sync.whoami.rps %.0f requests/s\n", median(rps));

    // The peak counts from here: the kernel resets it on request.
    std::ofstream(("/proc/" + std::to_string(service.pid) + "/clear_refs").c_str()) << "5";
    // The peak was reset just before, so this reading is the highest resident size since then, and
    // it spans the whole 512 MiB upload.
    if (!send_archive(c, "POST", "/api/files/upload", token, large, "Large.zip", nullptr)) return 1;
    // VmHWM is in KiB, so dividing by 1024 gives MiB.
    std::printf("sync.peak.mb %.1f MiB\n", static_cast<double>(peak_rss_kib(service.pid)) / 1024.0);

    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    // Four loads in all: who-am-I and the list, each with 64 and then 256 clients, three seconds
    // each.
    for (int clients : {64, 256}) {
        for (const char* path : {"/api/whoami", "/api/files"}) {
            // Reset before each load, so each peak.mb belongs to that load alone.
            clear_peak(service.pid);
            Load load = run_load(service.port, clients, 3.0,
                                 [&](httplib::Client& each, int) { return get_counted(each, path, auth); });
            std::string name =
                std::string("sync.") + (path[5] == 'w' ? "whoami" : "list") + "." + std::to_string(clients);
            print_load(name, load);
            std::printf("%s.peak.mb %.1f MiB\n", name.c_str(),
                        static_cast<double>(peak_rss_kib(service.pid)) / 1024.0);
        }
    }

    // 5 MiB archives: one backup for each of 64 clients, downloaded and replaced at once.
    const fs::path five = work / "archive-5.zip";
    write_random(five, 5u << 20);
    // One backup per client, so client t downloads and replaces only ids[t].
    std::vector<std::string> ids(64);
    for (auto& each : ids) {
        std::string added;
        if (!send_archive(c, "POST", "/api/files/upload", token, five, "Five.zip", &added)) return 1;
        // The same id extraction as for the first upload.
        each = added.substr(added.find(':') + 2, 36);
    }
    clear_peak(service.pid);
    Load down = run_load(service.port, 64, 4.0, [&](httplib::Client& each, int t) {
        return get_counted(each, "/api/files/" + ids[static_cast<std::size_t>(t)], auth);
    });
    std::printf("sync.download5.64.mibs %.0f MiB/s\n", down.mibs);
    std::printf("sync.download5.64.p99 %.1f ms\n", down.p99_ms);
    std::printf("sync.download5.64.peak.mb %.1f MiB\n",
                static_cast<double>(peak_rss_kib(service.pid)) / 1024.0);
    clear_peak(service.pid);
    // A successful PUT counts as 5 MiB moved: the archive bytes, without the multipart head and
    // tail.
    Load up = run_load(service.port, 64, 4.0, [&](httplib::Client& each, int t) -> long {
        return send_archive(each, "PUT", "/api/files/" + ids[static_cast<std::size_t>(t)], token, five,
                            nullptr, nullptr)
                   ? long{5} << 20
                   : -1;
    });
    std::printf("sync.upload5.64.mibs %.0f MiB/s\n", up.mibs);
    std::printf("sync.upload5.64.p99 %.1f ms\n", up.p99_ms);
    std::printf("sync.upload5.64.peak.mb %.1f MiB\n",
                static_cast<double>(peak_rss_kib(service.pid)) / 1024.0);

    // The service is stopped and reaped before nginx starts, so the reference load runs on its
    // own.
    kill(service.pid, SIGTERM);
    int status = 0;
    waitpid(service.pid, &status, 0);

    // The reference: nginx sends the same file to as many clients.
    const fs::path site = work / "site";
    fs::create_directories(site);
    // nginx serves the same 5 MiB file that was uploaded to the service, so both downloads move
    // the same bytes.
    fs::copy_file(five, site / "archive-5.zip");
    // nginx's workers run as an unprivileged user: the way to the file must be open to them.
    for (const fs::path& p : {work, site, site / "archive-5.zip"})
        fs::permissions(
            p,
            fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec,
            fs::perm_options::add);
    int nginx_port = free_port();
    pid_t nginx = start_nginx(work / "nginx", site, nginx_port);
    // Same client count and duration as the service's download load, so the figures compare one to
    // one.
    Load reference = run_load(nginx_port, 64, 4.0, [&](httplib::Client& each, int) {
        return get_counted(each, "/archive-5.zip", {});
    });
    kill(nginx, SIGTERM);
    waitpid(nginx, &status, 0);
    // Compares the service's 64-client download load, measured earlier, with nginx's.
    print_beside_nginx(down, reference);
    return 0;
}
