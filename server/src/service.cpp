#include "service.hpp"

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "multipart.hpp"
#include "secrets.hpp"
#include "store.hpp"

namespace ov::sync {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr std::size_t kMaxCredentialsBody = std::size_t{16} * 1024;
constexpr std::size_t kMaxFileNameBytes = 1024;
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kReadChunk = std::size_t{256} * 1024;
// An id is 36 characters, each of which may arrive percent-escaped as three.
constexpr std::size_t kMaxEscapedIdBytes = std::size_t{3} * 36;
// Room for the multipart framing and the name around an archive of the largest size.
constexpr std::uint64_t kFormOverhead = std::uint64_t{64} * 1024;

// --- answers -----------------------------------------------------------------

void text(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(message, "text/plain; charset=utf-8");
}

void send_json(httplib::Response& res, int status, const json& value) {
    res.status = status;
    res.set_content(value.dump(), "application/json");
}

void no_content(httplib::Response& res) {
    res.status = 204;
}

// A refusal before the body has been read whole: the rest of the body must
// not be taken for the next request, so the connection ends after the
// answer. The library closes a connection whose content provider fails; this
// one fails only after it has written the whole answer.
void refuse_unread(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content_provider(message.size(), "text/plain; charset=utf-8",
                             [message](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 sink.write(message.data() + offset, message.size() - offset);
                                 return false;
                             });
}

// --- input rules ---------------------------------------------------------------

// Code points of valid UTF-8 text; nothing when the text is not valid UTF-8
// or holds a control character.
std::optional<std::size_t> printable_chars(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f, len = 2;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f, len = 3;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07, len = 4;
        } else {
            return std::nullopt;
        }
        if (i + len > s.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3f);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
        if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) return std::nullopt;
        i += len;
        ++count;
    }
    return count;
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t utf8_chars(std::string_view s) {
    std::size_t count = 0;
    for (unsigned char c : s) count += (c & 0xc0) != 0x80;
    return count;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One percent-encoded path segment; nothing when it is malformed.
std::optional<std::string> decode_segment(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size()) return std::nullopt;
        int hi = hex_value(raw[i + 1]), lo = hex_value(raw[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The id in "<prefix><id>" when the rest is exactly one segment naming an id
// this service could have issued.
std::optional<std::string> id_after(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix)) return std::nullopt;
    std::string_view raw = path.substr(prefix.size());
    if (raw.empty() || raw.size() > kMaxEscapedIdBytes || raw.find('/') != std::string_view::npos)
        return std::nullopt;
    auto id = decode_segment(raw);
    if (!id || !is_uuid(*id)) return std::nullopt;
    return id;
}

// --- failed log-ins ----------------------------------------------------------

class LoginLimiter {
public:
    explicit LoginLimiter(const Limits& limits) : limits_(limits) {}

    bool allowed(const std::string& username, const std::string& address) {
        std::lock_guard lock(mutex_);
        auto now = Clock::now();
        return recent(by_user_, username, now) < limits_.login_attempts_per_user &&
               recent(by_address_, address, now) < limits_.login_attempts_per_address;
    }
    void failed(const std::string& username, const std::string& address) {
        std::lock_guard lock(mutex_);
        auto now = Clock::now();
        by_user_[username].push_back(now);
        by_address_[address].push_back(now);
        if (++since_prune_ >= 1024) prune(now);
    }
    void succeeded(const std::string& username) {
        std::lock_guard lock(mutex_);
        by_user_.erase(username);
    }

private:
    using Log = std::map<std::string, std::deque<Clock::time_point>>;

    int recent(Log& log, const std::string& key, Clock::time_point now) {
        auto it = log.find(key);
        if (it == log.end()) return 0;
        drop_old(it->second, now);
        return static_cast<int>(it->second.size());
    }
    void drop_old(std::deque<Clock::time_point>& times, Clock::time_point now) {
        auto window = std::chrono::seconds(limits_.login_window_seconds);
        while (!times.empty() && now - times.front() >= window) times.pop_front();
    }
    void prune(Clock::time_point now) {
        since_prune_ = 0;
        for (Log* log : {&by_user_, &by_address_}) {
            for (auto it = log->begin(); it != log->end();) {
                drop_old(it->second, now);
                it = it->second.empty() ? log->erase(it) : std::next(it);
            }
        }
    }

    Limits limits_;
    std::mutex mutex_;
    Log by_user_, by_address_;
    int since_prune_ = 0;
};

// --- the service ---------------------------------------------------------------

struct Upload {
    std::unique_ptr<IncomingArchive> archive;
    std::optional<std::string> filename;
};

class SyncService {
public:
    SyncService(const Options& options, Store& store)
        : limits_(options.limits),
          store_(store),
          logins_(options.limits),
          dummy_hash_(hash_password(new_uuid())) {}

    void install(httplib::Server& server);

private:
    std::string path_of(const httplib::Request& req) const {
        std::string_view target = req.target;
        return std::string(target.substr(0, target.find('?')));
    }

    std::optional<Store::Account> signed_in(const httplib::Request& req, httplib::Response& res) {
        const std::string header = req.get_header_value("Authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (header.starts_with(kBearer) && header.size() > kBearer.size()) {
            if (auto account = store_.session_account(std::string_view(header).substr(kBearer.size())))
                return account;
        }
        refuse_unread(res, 401, "Not signed in, or the session has ended; please log in again");
        return std::nullopt;
    }

    void get(const httplib::Request& req, httplib::Response& res);
    void post(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void put(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void remove(const httplib::Request& req, httplib::Response& res);

    void credentials(const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader, bool sign_up);
    std::optional<Upload> receive(const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader, const Store::Account& account,
                                  std::uint64_t replaced_size);
    void add(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
             FileKind kind);
    void send_archive(httplib::Response& res, std::unique_ptr<OpenArchive> archive);
    void commit_failed(httplib::Response& res, Commit commit);

    Limits limits_;
    Store& store_;
    LoginLimiter logins_;
    std::string dummy_hash_;
};

void SyncService::credentials(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader, bool sign_up) {
    const std::string kCredentialsRule = "Send a JSON object with the texts username and password";
    if (req.get_header_value<std::uint64_t>("Content-Length") > kMaxCredentialsBody)
        return refuse_unread(res, 413, "The request is too large");
    // The library reads forms only through its form reader; a form here is refused unread.
    if (req.is_multipart_form_data()) return refuse_unread(res, 400, kCredentialsRule);
    std::string body;
    bool too_large = false;
    bool complete = reader([&](const char* data, std::size_t size) {
        if (body.size() + size > kMaxCredentialsBody) return !(too_large = true);
        body.append(data, size);
        return true;
    });
    if (too_large) return refuse_unread(res, 413, "The request is too large");
    if (!complete) return text(res, 400, "The request was cut short");

    json parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("username") || !parsed.contains("password") ||
        !parsed["username"].is_string() || !parsed["password"].is_string()) {
        return text(res, 400, kCredentialsRule);
    }
    const std::string username = parsed["username"].get<std::string>();
    const std::string password = parsed["password"].get<std::string>();

    if (sign_up) {
        auto chars = printable_chars(username);
        if (!chars || *chars < 1 || *chars > limits_.max_username_chars) {
            return text(res, 400,
                        "Username must be 1 to " + std::to_string(limits_.max_username_chars) +
                            " characters, without control characters");
        }
        if (utf8_chars(password) < limits_.min_password_chars) {
            return text(
                res, 400,
                "Password must be at least " + std::to_string(limits_.min_password_chars) + " characters");
        }
        if (password.size() > kMaxPasswordBytes) return text(res, 400, "Password is too long");
        std::string hash = hash_password(password);
        if (hash.empty()) return text(res, 503, "The service is busy; try again");
        auto account = store_.create_account(username, hash);
        if (!account) return text(res, 409, "Username is already taken");
        return send_json(res, 200, {{"session_token", store_.create_session(*account)}});
    }

    if (!logins_.allowed(username, req.remote_addr))
        return text(res, 429, "Too many failed log-ins; try again in a few minutes");
    auto found = store_.find_account(username);
    bool ok = password.size() <= kMaxPasswordBytes &&
              verify_password(found ? found->password_hash : dummy_hash_, password) && found;
    if (!ok) {
        logins_.failed(username, req.remote_addr);
        return text(res, 401, "Wrong username or password");
    }
    logins_.succeeded(username);
    send_json(res, 200, {{"session_token", store_.create_session(found->id)}});
}

// Streams the multipart parts to a temporary archive: `file` to disk, the
// short `file_name` into memory. Sets the refusal and gives nothing when the
// upload cannot be kept.
std::optional<Upload> SyncService::receive(const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& reader,
                                           const Store::Account& account, std::uint64_t replaced_size) {
    const std::string too_large = "The archive is larger than this service accepts (" +
                                  std::to_string(limits_.max_upload_bytes >> 20) + " MiB)";
    const std::string no_room = "Not enough storage left on this account";
    if (req.get_header_value<std::uint64_t>("Content-Length") > limits_.max_upload_bytes + kFormOverhead) {
        refuse_unread(res, 413, too_large);
        return std::nullopt;
    }
    auto boundary = form_boundary(req.get_header_value("Content-Type"));
    if (!boundary) {
        refuse_unread(res, 400, "Send the archive as a multipart form");
        return std::nullopt;
    }
    std::uint64_t room = limits_.max_storage_bytes + replaced_size;
    std::uint64_t used = store_.usage(account.id);
    room = used >= room ? 0 : room - used;

    Upload upload;
    upload.archive = store_.receive();
    if (!upload.archive) {
        refuse_unread(res, 500, "The service could not store the archive");
        return std::nullopt;
    }
    enum class Part { file, file_name, other } part = Part::other;
    int files = 0;
    std::string name;
    std::optional<std::pair<int, std::string>> refusal;

    MultipartStream form(
        *boundary,
        [&](const FormPart& header) {
            if (header.name == "file") {
                part = Part::file;
                if (++files > 1) refusal = {{400, "Send one file"}};
            } else if (header.name == "file_name") {
                part = Part::file_name;
                upload.filename.emplace();
            } else {
                part = Part::other;
            }
            return !refusal;
        },
        [&](const char* data, std::size_t size) {
            if (part == Part::file) {
                std::uint64_t total = upload.archive->size() + size;
                if (total > limits_.max_upload_bytes) {
                    refusal = {{413, too_large}};
                } else if (total > room) {
                    refusal = {{507, no_room}};
                } else if (!upload.archive->write(data, size)) {
                    refusal = {{500, "The service could not store the archive"}};
                }
            } else if (part == Part::file_name) {
                if (upload.filename->size() + size > kMaxFileNameBytes) {
                    refusal = {{400, "The file name is too long"}};
                } else {
                    upload.filename->append(data, size);
                }
            }
            return !refusal;
        });
    // The library's own form parser goes through the body byte by byte; ours
    // gets the raw body, which takes the library not seeing the form's type.
    auto& headers = const_cast<httplib::Request&>(req).headers;
    headers.erase("Content-Type");
    headers.emplace("Content-Type", "application/octet-stream");
    bool complete =
        reader([&](const char* data, std::size_t size) { return form.feed(data, size); }) && form.complete();
    if (refusal) {
        refuse_unread(res, refusal->first, refusal->second);
        return std::nullopt;
    }
    if (!complete) {
        refuse_unread(res, 400, "The upload was cut short or is not a valid multipart form");
        return std::nullopt;
    }
    if (files != 1) {
        text(res, 400, "The upload holds no file");
        return std::nullopt;
    }
    if (!upload.archive->finish()) {
        text(res, 500, "The service could not store the archive");
        return std::nullopt;
    }
    return upload;
}

void SyncService::commit_failed(httplib::Response& res, Commit commit) {
    switch (commit) {
        case Commit::done:
            return;
        case Commit::over_quota:
            return text(res, 507, "Not enough storage left on this account");
        case Commit::not_found:
            return text(res, 404, "No such backup");
        case Commit::failed:
            return text(res, 500, "The service could not store the archive");
    }
}

void SyncService::add(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader, FileKind kind) {
    auto account = signed_in(req, res);
    if (!account) return;
    auto upload = receive(req, res, reader, *account, 0);
    if (!upload) return;
    if (!upload->filename || upload->filename->empty() || !printable_chars(*upload->filename))
        return text(res, 400, "The upload needs a file_name");
    std::string id;
    Commit commit = store_.add(account->id, kind, *upload->filename, *upload->archive, id);
    if (commit == Commit::not_found) return text(res, 401, "The account no longer exists");
    if (commit != Commit::done) return commit_failed(res, commit);
    send_json(res, 200, {{kind == FileKind::backup ? "uploadId" : "shareId", id}});
}

void SyncService::send_archive(httplib::Response& res, std::unique_ptr<OpenArchive> archive) {
    std::shared_ptr<OpenArchive> open = std::move(archive);
    res.status = 200;
    res.set_content_provider(static_cast<std::size_t>(open->size()), "application/zip",
                             [open](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::vector<char> buffer(std::min(length, kReadChunk));
                                 auto n = open->read(offset, buffer.data(), buffer.size());
                                 if (n <= 0) return false;
                                 return sink.write(buffer.data(), static_cast<std::size_t>(n));
                             });
}

void SyncService::get(const httplib::Request& req, httplib::Response& res) {
    const std::string path = path_of(req);
    if (auto share = id_after(path, "/api/files/share/")) {
        auto archive = store_.open_share(*share);
        if (!archive) return text(res, 404, "No such share code");
        res.set_header("filename", archive->filename());
        res.set_header("Access-Control-Expose-Headers", "filename");
        return send_archive(res, std::move(archive));
    }
    if (path.starts_with("/api/files/share/")) return text(res, 404, "No such share code");

    auto id = id_after(path, "/api/files/");
    if (path != "/api/whoami" && path != "/api/files" && !id)
        return text(res, 404, path.starts_with("/api/files/") ? "No such backup" : "Not found");
    auto account = signed_in(req, res);
    if (!account) return;
    if (path == "/api/whoami") return send_json(res, 200, {{"username", account->username}});
    if (path == "/api/files") {
        json list = json::array();
        for (const auto& file : store_.list_backups(account->id))
            list.push_back({{"filename", file.filename}, {"uuid", file.id}});
        return send_json(res, 200, list);
    }
    auto archive = store_.open_backup(account->id, *id);
    if (!archive) return text(res, 404, "No such backup");
    send_archive(res, std::move(archive));
}

void SyncService::post(const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) {
    const std::string path = path_of(req);
    if (path == "/auth/sign-up") return credentials(req, res, reader, true);
    if (path == "/auth/log-in") return credentials(req, res, reader, false);
    if (path == "/api/files/upload") return add(req, res, reader, FileKind::backup);
    if (path == "/api/files/share/upload") {
        store_.sweep();
        return add(req, res, reader, FileKind::share);
    }
    refuse_unread(res, 404, "Not found");
}

void SyncService::put(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader) {
    auto id = id_after(path_of(req), "/api/files/");
    if (!id) return refuse_unread(res, 404, "No such backup");
    auto account = signed_in(req, res);
    if (!account) return;
    // Refused before the body is read: someone else's id, or none at all.
    if (!store_.owns_backup(account->id, *id)) return refuse_unread(res, 404, "No such backup");
    std::uint64_t replaced = 0;
    if (auto current = store_.open_backup(account->id, *id)) replaced = current->size();
    auto upload = receive(req, res, reader, *account, replaced);
    if (!upload) return;
    Commit commit = store_.replace_backup(account->id, *id, *upload->archive);
    if (commit != Commit::done) return commit_failed(res, commit);
    no_content(res);
}

void SyncService::remove(const httplib::Request& req, httplib::Response& res) {
    const std::string path = path_of(req);
    auto id = id_after(path, "/api/files/");
    if (path != "/api/me" && !id) return refuse_unread(res, 404, "No such backup");
    auto account = signed_in(req, res);
    if (!account) return;
    if (path == "/api/me") {
        store_.delete_account(account->id);
        return no_content(res);
    }
    if (!store_.delete_backup(account->id, *id)) return refuse_unread(res, 404, "No such backup");
    no_content(res);
}

// Every answer, refusals included, grants the application's origin; only the
// page of the application may read them.
const httplib::Headers kCors = {
    {"Access-Control-Allow-Origin", kAppOrigin},
};

thread_local Clock::time_point t_request_start;

std::string log_path(const httplib::Request& req) {
    std::string_view target = req.target;
    target = target.substr(0, target.find('?'));
    // A share code is all it takes to download; it stays out of the log.
    constexpr std::string_view kShare = "/api/files/share/";
    if (target.starts_with(kShare) && target != "/api/files/share/upload")
        return std::string(kShare) + "<code>";
    std::string out;
    for (char c : target) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out.substr(0, 200);
}

void log_request(const httplib::Request& req, const httplib::Response& res) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t_request_start).count();
    if (t_request_start == Clock::time_point{}) ms = 0;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %s %s %s %d %lldms\n", when, req.remote_addr.c_str(), req.method.c_str(),
                 log_path(req).c_str(), res.status, static_cast<long long>(ms));
    t_request_start = {};
}

void SyncService::install(httplib::Server& server) {
    constexpr const char* kAny = R"([\s\S]*)";
    server.set_default_headers(kCors);
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_request_start = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Options(kAny, [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });
    server.Get(kAny, [this](const httplib::Request& req, httplib::Response& res) { get(req, res); });
    server.Post(kAny, [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { post(req, res, reader); });
    server.Put(kAny, [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) { put(req, res, reader); });
    server.Delete(kAny, [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader&) { remove(req, res); });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, const std::exception_ptr& error) {
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "error: %s\n", e.what());
            } catch (...) {
            }
            text(res, 500, "The service failed; try again later");
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty() || res.content_provider_) return;
        switch (res.status) {
            case 404:
                return text(res, 404, "Not found");
            case 413:
                return text(res, 413, "The request is too large");
            case 414:
                return text(res, 414, "The address is too long");
            default:
                return text(res, res.status, "The request was refused");
        }
    });
    server.set_logger(log_request);
}

// The library listens with a backlog of 5, which drops connections when many
// clients arrive at once; a second listen() raises it.
template <typename Base>
class Listener final : public Base {
public:
    using Base::Base;
    void widen_backlog() { ::listen(this->svr_sock_, SOMAXCONN); }
};

}  // namespace

int serve(const Options& options) {
    if (!init_secrets()) {
        std::fprintf(stderr, "ombrelvistan-sync: libsodium cannot start\n");
        return 1;
    }
    std::unique_ptr<Store> store;
    try {
        store = open_store(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrelvistan-sync: %s\n", e.what());
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    std::function<void()> widen_backlog;
    if (!options.tls_cert.empty()) {
        auto tls =
            std::make_unique<Listener<httplib::SSLServer>>(options.tls_cert.c_str(), options.tls_key.c_str());
        widen_backlog = [p = tls.get()] { p->widen_backlog(); };
        server = std::move(tls);
    } else {
        auto plain = std::make_unique<Listener<httplib::Server>>();
        widen_backlog = [p = plain.get()] { p->widen_backlog(); };
        server = std::move(plain);
    }
    if (!server->is_valid()) {
        std::fprintf(stderr, "ombrelvistan-sync: cannot use the certificate %s with the key %s\n",
                     options.tls_cert.c_str(), options.tls_key.c_str());
        return 1;
    }
    SyncService service(options, *store);
    service.install(*server);
    int threads = options.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server->set_read_timeout(30);
    server->set_write_timeout(30);
    server->set_keep_alive_max_count(1000);
    // Answers go out whole at once; waiting for more to send only adds latency.
    server->set_tcp_nodelay(true);
    server->set_payload_max_length(static_cast<std::size_t>(options.limits.max_upload_bytes + kFormOverhead));

    // Signals are taken by one thread; every other thread has them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int port = options.port == 0 ? server->bind_to_any_port(options.host)
                                 : (server->bind_to_port(options.host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "ombrelvistan-sync: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    widen_backlog();
    bool bracket = options.host.find(':') != std::string::npos;
    std::fprintf(stderr, "ombrelvistan-sync: listening on %s://%s%s%s:%d, %s\n",
                 options.tls_cert.empty() ? "http" : "https", bracket ? "[" : "", options.host.c_str(),
                 bracket ? "]" : "", port, describe_store(options).c_str());

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        std::fprintf(stderr, "ombrelvistan-sync: stopping after the requests in flight\n");
        server->stop();
    });
    server->listen_after_bind();
    // listen_after_bind returns once the workers have finished; a failed
    // accept loop ends here too, so wake the waiter if no signal came.
    // SIGTERM is blocked in every thread and the waiter sigwaits for it, so
    // this ends the wait rather than the process.
    pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    waiter.join();
    std::fprintf(stderr, "ombrelvistan-sync: stopped\n");
    return 0;
}

}  // namespace ov::sync
