#pragma once
// The real ombrelvistan-sync on 127.0.0.1, started for a test in a data
// folder of its own, with helpers to speak to it as the page does.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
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

// --- where the records are --------------------------------------------------
// By default each service keeps them in its data folder. When
// OV_SYNC_TEST_POSTGRES names the state folder of a running test cluster
// (server/tests/postgres), each data folder stands for a database of its
// own on that cluster instead, made on first use and dropped at exit.

inline const char* postgres_state() {
    const char* state = std::getenv("OV_SYNC_TEST_POSTGRES");
    return state && *state ? state : nullptr;
}
inline bool on_postgres() {
    return postgres_state() != nullptr;
}

// Rows of a query, each column as text ("" for NULL).
using Rows = std::vector<std::vector<std::string>>;

class Postgres {
public:
    // The cluster's connection string with `dbname` set.
    static std::string conninfo(const std::string& dbname) {
        std::string base = read_text(fs::path(postgres_state()) / "conninfo");
        while (!base.empty() && base.back() == '\n') base.pop_back();
        return base + " dbname=" + dbname;
    }
    static std::string passfile() { return (fs::path(postgres_state()) / "pgpass").string(); }

    static Rows query(const std::string& dbname, const std::string& sql) {
        ::setenv("PGPASSFILE", passfile().c_str(), 1);
        PGconn* conn = PQconnectdb(conninfo(dbname).c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            std::string reason = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("test database: " + reason);
        }
        PGresult* result = PQexec(conn, sql.c_str());
        auto status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            std::string reason = PQresultErrorMessage(result);
            PQclear(result);
            PQfinish(conn);
            throw std::runtime_error("test database: " + reason + " in " + sql);
        }
        Rows rows;
        for (int r = 0; r < PQntuples(result); ++r) {
            rows.emplace_back();
            for (int c = 0; c < PQnfields(result); ++c) rows.back().emplace_back(PQgetvalue(result, r, c));
        }
        PQclear(result);
        PQfinish(conn);
        return rows;
    }

    // The database that stands for a data folder, made when first asked for.
    static std::string database_for(const fs::path& data) {
        std::string name =
            "ov_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::hash<std::string>{}(data));
        static std::mutex mutex;
        static Dropper dropper;
        std::lock_guard lock(mutex);
        if (dropper.names.insert(name).second)
            query("postgres", "CREATE DATABASE " + name + " TEMPLATE template0");
        return name;
    }

private:
    struct Dropper {
        std::set<std::string> names;
        ~Dropper() {
            for (const auto& name : names) {
                try {
                    query("postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
                } catch (const std::exception&) {
                }
            }
        }
    };
};

class SyncProcess {
public:
    // Starts the service on a free port of 127.0.0.1 with `flags` after the defaults of the tests.
    explicit SyncProcess(const fs::path& data, std::vector<std::string> flags = {}) : data_(data) {
        start(std::move(flags));
    }
    // One of several instances on the same storage, each with a log of its own.
    SyncProcess(const fs::path& data, const std::string& instance, std::vector<std::string> flags)
        : data_(data), instance_(instance) {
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
    // The database's name on the test cluster; empty for a data folder.
    const std::string& database() const { return database_; }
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
    fs::path log_path() const {
        return data_.parent_path() / (data_.filename().string() + instance_ + ".log");
    }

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
        if (on_postgres()) {
            // The data folder is the archive folder that the instances share.
            database_ = Postgres::database_for(data_);
            args[1] = "--database";
            args[2] = Postgres::conninfo(database_);
            args.insert(args.begin() + 3, {"--archives", data_.string()});
        }
        args.insert(args.end(), flags.begin(), flags.end());
        // An empty log, so the port read from it below is this run's.
        std::ofstream(log_path(), std::ios::trunc).close();
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(log_path().c_str(), O_WRONLY | O_APPEND);
            ::dup2(fd, STDERR_FILENO);
            if (on_postgres()) ::setenv("PGPASSFILE", Postgres::passfile().c_str(), 1);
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
    std::string instance_;
    std::string database_;
    pid_t pid_ = -1;
    int port_ = -1;
};

// --- what a service left in its storage ------------------------------------

// The ids of the archives kept, sorted; an archive that no record names
// shows as "orphan <name>", a record whose archive is gone as "missing <id>".
inline std::vector<std::string> stored_archives(const SyncProcess& service) {
    std::vector<std::string> out;
    if (service.database().empty()) {
        for (const auto& entry : fs::directory_iterator(service.data() / "archives")) {
            std::string name = entry.path().filename().string();
            out.push_back(name.ends_with(".zip") ? name.substr(0, name.size() - 4) : "orphan " + name);
        }
    } else {
        // Files named by their number beside the instances' incoming/.
        std::map<std::string, std::string> ids;
        for (const auto& row : Postgres::query(service.database(), "SELECT archive, id FROM files"))
            ids[row[0] + ".zip"] = row[1];
        for (const auto& entry : fs::directory_iterator(service.data())) {
            std::string name = entry.path().filename().string();
            if (name == "incoming") continue;
            auto named = ids.find(name);
            if (named == ids.end()) {
                out.push_back("orphan " + name);
            } else {
                out.push_back(named->second);
                ids.erase(named);
            }
        }
        for (const auto& [file, id] : ids) out.push_back("missing " + id);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The uploads waiting under a shared archive folder: the files in the
// instances' folders under incoming/.
inline std::vector<fs::path> waiting_uploads(const fs::path& archives) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(archives / "incoming")) {
        if (entry.is_regular_file() && entry.path().parent_path() != archives / "incoming")
            out.push_back(entry.path());
    }
    return out;
}

// True when nothing of an upload that was not kept is left: no partial file,
// no archive without its record.
inline bool no_partial_uploads(const SyncProcess& service) {
    if (service.database().empty()) return fs::is_empty(service.data() / "incoming");
    auto kept = stored_archives(service);
    return waiting_uploads(service.data()).empty() &&
           std::none_of(kept.begin(), kept.end(),
                        [](const std::string& s) { return s.starts_with("orphan"); });
}

// Bytes taken by archives, those still arriving included.
inline std::uint64_t archive_bytes_on_disk(const SyncProcess& service) {
    std::uint64_t size = 0;
    if (service.database().empty()) {
        for (const auto& dir : {"incoming", "archives"})
            for (const auto& e : fs::directory_iterator(service.data() / dir)) size += e.file_size();
        return size;
    }
    for (const auto& e : fs::recursive_directory_iterator(service.data()))
        if (e.is_regular_file()) size += e.file_size();
    return size;
}

// Everything the records hold, as the storage keeps it.
inline std::string stored_records(const SyncProcess& service) {
    if (service.database().empty()) {
        std::string stored;
        for (const char* file : {"sync.db", "sync.db-wal"}) stored += read_text(service.data() / file);
        return stored;
    }
    std::string stored;
    for (const char* table : {"accounts", "sessions", "files"}) {
        for (const auto& row :
             Postgres::query(service.database(), std::string("SELECT t::text FROM ") + table + " t"))
            stored += row[0] + "\n";
    }
    return stored;
}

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
    // From `source`, another address of the loopback network when given;
    // with a small `receive_buffer`, a reader the service must wait for.
    explicit RawConnection(int port, const char* source = nullptr, int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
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
    // The next `size` bytes, fewer when the service closes the connection or goes quiet first.
    std::string receive(std::size_t size) {
        std::string out(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            ssize_t n = ::recv(fd_, out.data() + got, size - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
        return out;
    }
    void shutdown_write() { ::shutdown(fd_, SHUT_WR); }
    // Whether TCP still holds the connection open both ways: false once the
    // service has ended it, even while bytes it sent wait here unread.
    bool established() const {
        tcp_info info{};
        socklen_t length = sizeof info;
        return ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
               info.tcpi_state == TCP_ESTABLISHED;
    }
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

// A download that the reader holds back: the service has sent its head and
// some of the archive, and waits for the reader to take the rest.
class HeldDownload {
public:
    HeldDownload(int port, const std::string& path, const std::string& token)
        : raw_(port, nullptr, 16 << 10) {
        raw_.send("GET " + path +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " + token +
                  "\r\n\r\n");
        started_ = raw_.receive(64 << 10);
    }
    // Whether the answer began with 200.
    bool begun() const { return status_of(started_) == 200; }
    // The rest; the body of the whole answer.
    std::string finish() {
        std::string all = started_ + raw_.receive_all();
        auto end = all.find("\r\n\r\n");
        return end == std::string::npos ? "" : all.substr(end + 4);
    }

private:
    RawConnection raw_;
    std::string started_;
};

// A download from `reader` held back while `changer` replaces its archive,
// and another while it deletes it: each gets the archive as it was when it began.
inline void downloads_outlast_a_replace_and_a_delete(const SyncProcess& reader, const SyncProcess& changer) {
    auto on_reader = reader.client(), on_changer = changer.client();
    auto token = sign_up(on_reader, "carla");
    const std::string first = random_bytes(16 << 20, 41), second = random_bytes(12 << 20, 42);
    auto id = upload(on_reader, token, first, "Deck.zip");
    HeldDownload replaced(reader.port(), "/api/files/" + id, token);
    ASSERT_TRUE(replaced.begun());
    EXPECT_EQ(on_changer.Put("/api/files/" + id, bearer(token), archive_form(second))->status, 204);
    EXPECT_TRUE(on_reader.Get("/api/files/" + id, bearer(token))->body == second);
    HeldDownload deleted(reader.port(), "/api/files/" + id, token);
    ASSERT_TRUE(deleted.begun());
    EXPECT_EQ(on_changer.Delete("/api/files/" + id, bearer(token))->status, 204);
    EXPECT_EQ(on_reader.Get("/api/files/" + id, bearer(token))->status, 404);
    EXPECT_TRUE(replaced.finish() == first);
    EXPECT_TRUE(deleted.finish() == second);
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

// A figure of a process's memory in KiB, from /proc: "VmHWM:" the peak,
// "VmRSS:" what it holds now.
inline long memory_kib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    return -1;
}
inline long peak_rss_kib(pid_t pid) {
    return memory_kib(pid, "VmHWM:");
}

// A case with a service of its own in a throw-away folder; `start` again for
// other flags.
class ServiceCase : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void start(std::vector<std::string> flags) {
        service_.reset();
        service_ = std::make_unique<SyncProcess>(dir_.path() / "data", std::move(flags));
    }
    httplib::Client client() { return service_->client(); }
    SyncProcess& service() { return *service_; }

    TempDir dir_;
    std::unique_ptr<SyncProcess> service_;
};

}  // namespace ov::sync::testing
