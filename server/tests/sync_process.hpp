#pragma once
// The real ombrelvistan-sync on 127.0.0.1, started for a test in a data
// folder of its own, with helpers to speak to it as the page does.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov::sync::testing {

namespace fs = std::filesystem;
using nlohmann::json;

inline constexpr const char* kOrigin = "ombrelvistan://localhost";

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An archive's bytes as the service takes them: a ZIP signature, then `rest`.
inline std::string zip(const std::string& rest) {
    return std::string("PK\x03\x04", 4) + rest;
}

// `size` bytes that begin as a ZIP archive does.
inline std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(gen());
    std::string signature = zip("");
    out.replace(0, std::min(size, signature.size()), signature.substr(0, std::min(size, signature.size())));
    return out;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "ov-sync-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class SyncProcess {
public:
    // Starts the service on a free port of 127.0.0.1 with `flags` after the defaults of the tests.
    explicit SyncProcess(const fs::path& data, std::vector<std::string> flags = {}) : data_(data) {
        start(std::move(flags));
    }
    ~SyncProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SyncProcess(const SyncProcess&) = delete;
    SyncProcess& operator=(const SyncProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const fs::path& data() const { return data_; }
    std::string log() const { return read_text(log_path()); }

    // The exit code after the signal, or -signal when the process died of one.
    int stop(int signal = SIGTERM) {
        ::kill(pid_, signal);
        return wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(60);
        c.set_write_timeout(60);
        return c;
    }

private:
    fs::path log_path() const { return data_.parent_path() / (data_.filename().string() + ".log"); }

    void start(std::vector<std::string> flags) {
        // OV_SYNC_BINARY in the environment runs the cases against another build.
        const char* binary = std::getenv("OV_SYNC_BINARY");
        std::vector<std::string> args = {binary ? binary : OV_SYNC_BINARY,
                                         "--data",
                                         data_.string(),
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--min-password",
                                         "4",
                                         "--threads",
                                         "4",
                                         "--sign-ups-per-minute",
                                         "1000"};
        args.insert(args.end(), flags.begin(), flags.end());
        // An empty log, so the port read from it below is this run's.
        std::ofstream(log_path(), std::ios::trunc).close();
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(log_path().c_str(), O_WRONLY | O_APPEND);
            ::dup2(fd, STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        static const std::regex listening(R"(listening on https?://127\.0\.0\.1:(\d+))");
        for (int i = 0; i < 300; ++i) {
            std::smatch m;
            std::string text = log();
            if (std::regex_search(text, m, listening)) {
                port_ = std::stoi(m[1]);
                return;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("ombrelvistan-sync did not start: " + text);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("ombrelvistan-sync is not listening: " + log());
    }

    fs::path data_;
    pid_t pid_ = -1;
    int port_ = -1;
};

inline httplib::Headers bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

inline httplib::Result post_json(httplib::Client& c, const std::string& path, const json& body) {
    return c.Post(path, body.dump(), "application/json");
}

// A new account; the session token it was given.
inline std::string sign_up(httplib::Client& c, const std::string& username,
                           const std::string& password = "secret") {
    auto res = post_json(c, "/auth/sign-up", {{"username", username}, {"password", password}});
    if (!res || res->status != 200) {
        throw std::runtime_error(
            "sign-up failed for " + username + ": " +
            (res ? std::to_string(res->status) + " " + res->body : httplib::to_string(res.error())));
    }
    return json::parse(res->body).at("session_token").get<std::string>();
}

// The multipart form the page sends: the archive as `file`, and `file_name` when given.
inline httplib::MultipartFormDataItems archive_form(const std::string& bytes,
                                                    const char* file_name = nullptr) {
    httplib::MultipartFormDataItems items = {{"file", bytes, "blob", "application/zip"}};
    if (file_name) items.push_back({"file_name", file_name, "", ""});
    return items;
}

inline std::string upload(httplib::Client& c, const std::string& token, const std::string& bytes,
                          const std::string& name, const char* path = "/api/files/upload",
                          const char* key = "uploadId") {
    auto res = c.Post(path, bearer(token), archive_form(bytes, name.c_str()));
    if (!res || res->status != 200) throw std::runtime_error("upload failed");
    return json::parse(res->body).at(key).get<std::string>();
}

// A plain socket to the service, for requests whose body arrives slowly or never.
class RawConnection {
public:
    // From `source`, another address of the loopback network when given.
    explicit RawConnection(int port, const char* source = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (source) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &from.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
                throw std::runtime_error("bind to " + std::string(source));
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("connect");
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything until the service closes the connection or goes quiet.
    std::string receive_all() {
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    void shutdown_write() { ::shutdown(fd_, SHUT_WR); }
    // Whether the service has closed the connection: a read sees its end, or a reset.
    bool closed_by_peer() {
        char c;
        ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int fd_ = -1;
};

// The head of a multipart request whose archive part is `archive_size` bytes
// long, and the tail that ends it.
struct SlowForm {
    std::string head, part_start, tail;
    static SlowForm make(const std::string& method, const std::string& path, const std::string& token,
                         std::size_t archive_size) {
        const std::string boundary = "----WebKitFormBoundaryTestTestTest";
        SlowForm f;
        f.part_start = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
                       "Content-Type: application/zip\r\n\r\n";
        f.tail = "\r\n--" + boundary + "--\r\n";
        std::size_t length = f.part_start.size() + archive_size + f.tail.size();
        f.head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                 "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                 "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
        return f;
    }
};

inline int status_of(const std::string& raw_answer) {
    if (raw_answer.size() < 12 || !raw_answer.starts_with("HTTP/1.1 ")) return -1;
    return std::stoi(raw_answer.substr(9, 3));
}

struct RawAnswer {
    int status = -1;
    std::string head, body;
};

// One request on a connection of its own from `source`, read until the service closes it.
inline RawAnswer exchange(int port, const char* source, const std::string& method, const std::string& path,
                          const std::string& headers = "", const std::string& body = "") {
    RawConnection raw(port, source);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                          headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    RawAnswer out;
    if (!raw.send(request)) return out;
    std::string all = raw.receive_all();
    auto end = all.find("\r\n\r\n");
    out.status = status_of(all);
    out.head = all.substr(0, end);
    if (end != std::string::npos) out.body = all.substr(end + 4);
    return out;
}

inline RawAnswer log_in_from(int port, const char* source, const std::string& username,
                             const std::string& password) {
    return exchange(port, source, "POST", "/auth/log-in", "Content-Type: application/json\r\n",
                    json({{"username", username}, {"password", password}}).dump());
}

// The peak resident memory of a process, in KiB, from /proc.
inline long peak_rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

}  // namespace ov::sync::testing
