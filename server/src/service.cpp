/*
 * Serves the sync HTTP API: handle matches each request against kRoutes, pulls and checks the id
 * after a prefix route, and calls the chosen member coroutine. Actions sign the caller in through
 * the bearer token, read either a small JSON credentials body or a multipart upload streamed into
 * the Store's IncomingArchive, and hand argon2id work to hashing_ and disk-bound store calls to
 * files_ through on_pool so connection threads keep serving. serve starts libsodium, opens the
 * store, builds one SyncService for the process, swaps in the client address a trusted proxy
 * forwards, and writes one escaped log line per request.
 */
#include "service.hpp"

#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <variant>

#include "http.hpp"
#include "multipart.hpp"
#include "names.hpp"
#include "secrets.hpp"
#include "store.hpp"

namespace ov::sync {
namespace {

namespace asio = boost::asio;
using http::Answer;
using http::Body;
using http::Request;
using nlohmann::json;
using Awaitable = asio::awaitable<Answer>;

// Checked against the declared Content-Length and again against the bytes actually read, so a body
// sent without a length still stops at 16 KiB.
constexpr std::size_t kMaxCredentialsBody = std::size_t{16} * 1024;
// Counted in raw bytes of the file_name part, before it is checked as UTF-8.
constexpr std::size_t kMaxFileNameBytes = 1024;
// Sign-up refuses a longer password; log-in lets it fail without hashing it at all.
constexpr std::size_t kMaxPasswordBytes = 1024;
// An id is 36 characters, each of which may arrive percent-escaped as three.
constexpr std::size_t kMaxEscapedIdBytes = std::size_t{3} * 36;
// Room for the multipart framing and the name around an archive of the largest size.
constexpr std::uint64_t kFormOverhead = std::uint64_t{64} * 1024;
// The window the store counts sign-ups per address in, paired with limits_.sign_ups_per_minute.
constexpr std::int64_t kSignUpWindowMs = std::int64_t{60} * 1000;
// Failed log-ins of one name from every address together slow its further
// tries from addresses that have failed too, doubling from the first delay up to the last.
constexpr auto kFirstLoginDelay = std::chrono::milliseconds(250);
// The delay is 250 ms times 2 to the number of failures over the limit, capped at 6 doublings and
// then at this: 0 over gives 250 ms, 3 over gives 2 s, 5 or more give 8 s.
constexpr auto kLastLoginDelay = std::chrono::seconds(8);

// --- answers -----------------------------------------------------------------

Answer text(int status, const std::string& message) {
    // The two empty fields are the extra headers and the archive to stream; archive_answer fills
    // the latter instead of a body.
    return Answer{status, "text/plain; charset=utf-8", message, {}, {}};
}

Answer send_json(int status, const json& value) {
    return Answer{status, "application/json", value.dump(), {}, {}};
}

Answer no_content() {
    return Answer{204, "", "", {}, {}};
}

const std::string kNotSignedIn = "Not signed in, or the session has ended; please log in again";
const std::string kDiskFull = "The service has no room left to store the archive; try again later";
const std::string kStoreFailed = "The service could not store the archive";

// --- input rules ---------------------------------------------------------------

struct CodePoint {
    std::uint32_t value = 0;
    // Also the byte count to skip when valid, from 1 to 4.
    std::size_t length = 0;  // 0: no valid UTF-8 sequence begins here
};

// The character whose UTF-8 sequence begins at `at`.
CodePoint code_point(std::string_view s, std::size_t at) {
    // The lead byte gives the sequence length and its payload bits; each continuation byte then
    // adds six bits.
    auto c = static_cast<unsigned char>(s[at]);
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
        return {};
    }
    // A sequence cut off by the end of the text is invalid rather than read past the end.
    if (at + len > s.size()) return {};
    for (std::size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[at + k]);
        if ((cc & 0xc0) != 0x80) return {};
        cp = (cp << 6) | (cc & 0x3f);
    }
    // The smallest value each length may encode, indexed by length: an overlong form such as C0 80
    // decodes to 0, below 0x80 for two bytes, and is refused, as are surrogates and values above
    // U+10FFFF.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {};
    return {cp, len};
}

bool is_control(std::uint32_t cp) {
    // C0 controls, DEL, and the C1 controls 0x80 to 0x9F.
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

// Code points of valid UTF-8 text; nothing when the text is not valid UTF-8
// or holds a control character.
std::optional<std::size_t> printable_chars(std::string_view s) {
    // Counts code points, the unit the username limit is given in.
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        CodePoint cp = code_point(s, i);
        if (cp.length == 0 || is_control(cp.value)) return std::nullopt;
        i += cp.length;
        ++count;
    }
    return count;
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t utf8_chars(std::string_view s) {
    // No validation here: it counts lead bytes, so a two-byte "é" counts once; used for the
    // password's minimum length, which takes any bytes.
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
        // Fewer than two characters after the percent sign.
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
    // The length cap holds before decoding, so at most 108 escaped bytes are ever decoded, and a
    // '/' means more than one segment.
    if (raw.empty() || raw.size() > kMaxEscapedIdBytes || raw.find('/') != std::string_view::npos)
        return std::nullopt;
    auto id = decode_segment(raw);
    if (!id || !is_uuid(*id)) return std::nullopt;
    return id;
}

// Runs `work` on `pool` and resumes the caller with its result, so that a
// slow step never holds a thread that serves connections.
template <typename Work>
asio::awaitable<std::invoke_result_t<Work&>> on_pool(asio::thread_pool& pool, Work work) {
    using Result = std::invoke_result_t<Work&>;
    // Work is captured by reference, which holds because this frame stays suspended until the
    // pool's coroutine returns its result.
    co_return co_await asio::co_spawn(
        pool, [&work]() -> asio::awaitable<Result> { co_return work(); }, asio::use_awaitable);
}

// A ZIP archive begins with a local file header, or is the empty archive's end record alone.
bool zip_signature(std::string_view first) {
    // The four-byte magic of a local file header or of an end-of-central-directory record.
    return first == std::string_view("PK\x03\x04", 4) || first == std::string_view("PK\x05\x06", 4);
}

// --- the service ---------------------------------------------------------------

struct Upload {
    // The received archive and the file_name part, if one came; the name stays empty when the part
    // was empty.
    std::unique_ptr<IncomingArchive> archive;
    std::optional<std::string> filename;
};

// One instance serves every connection; only the Store and the two thread pools are shared between
// requests.
class SyncService {
public:
    SyncService(const Options& options, Store& store)
        : limits_(options.limits),
          store_(store),
          dummy_hash_(hash_password(new_uuid())),
          // Each hash takes its own tens of MiB: only a few at once, beside the threads that serve.
          hashing_(static_cast<std::size_t>(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 2u))),
          files_(4) {}
    ~SyncService() {
        // Waits for work already posted to both pools before they are destroyed.
        hashing_.join();
        files_.join();
    }
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    Awaitable handle(const Request& req, Body& body);

private:
    using Action = Awaitable (SyncService::*)(const Request&, Body&, const std::string& id);
    struct Route {
        std::string_view method;
        // A prefix route: the request path must continue with exactly one id segment.
        std::string_view path;  // a path ending in '/' takes one id after it
        Action action;
        std::string_view missing;  // the answer when the id is not one this service issues
    };
    static const Route kRoutes[];

    // Only the "Bearer " scheme with a non-empty token is looked up; any other header is treated
    // as no session.
    std::optional<Store::Account> signed_in(const Request& req) {
        const std::string header = req.header("Authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (header.starts_with(kBearer) && header.size() > kBearer.size())
            return store_.session_account(std::string_view(header).substr(kBearer.size()));
        return std::nullopt;
    }

    Awaitable preflight(const Request&, Body&, const std::string&);
    Awaitable health(const Request&, Body&, const std::string&);
    Awaitable sign_up(const Request& req, Body& body, const std::string&);
    Awaitable log_in(const Request& req, Body& body, const std::string&);
    Awaitable whoami(const Request& req, Body&, const std::string&);
    Awaitable delete_account(const Request& req, Body&, const std::string&);
    Awaitable list(const Request& req, Body&, const std::string&);
    Awaitable download(const Request& req, Body&, const std::string& id);
    Awaitable shared_download(const Request& req, Body&, const std::string& id);
    Awaitable upload_backup(const Request& req, Body& body, const std::string&);
    Awaitable upload_share(const Request& req, Body& body, const std::string&);
    Awaitable replace(const Request& req, Body& body, const std::string& id);
    Awaitable delete_backup(const Request& req, Body&, const std::string& id);

    struct Credentials {
        std::string username, password;
    };
    // The credentials of the body, or the refusal to send.
    asio::awaitable<std::variant<Credentials, Answer>> credentials(const Request& req, Body& body);
    // The archive streamed to a temporary file, or the refusal to send.
    asio::awaitable<std::variant<Upload, Answer>> receive(const Request& req, Body& body,
                                                          const Store::Account& account,
                                                          std::uint64_t replaced_size);
    Awaitable add(const Request& req, Body& body, FileKind kind);
    static Answer archive_answer(std::unique_ptr<OpenArchive> archive);
    static Answer commit_failed(Commit commit);

    Limits limits_;
    Store& store_;
    std::string dummy_hash_;
    asio::thread_pool hashing_;
    asio::thread_pool files_;
};

const SyncService::Route SyncService::kRoutes[] = {
    {"POST", "/auth/sign-up", &SyncService::sign_up, ""},
    {"POST", "/auth/log-in", &SyncService::log_in, ""},
    {"GET", "/api/whoami", &SyncService::whoami, ""},
    {"DELETE", "/api/me", &SyncService::delete_account, ""},
    {"GET", "/api/files", &SyncService::list, ""},
    {"POST", "/api/files/upload", &SyncService::upload_backup, ""},
    {"POST", "/api/files/share/upload", &SyncService::upload_share, ""},
    {"GET", "/api/files/share/", &SyncService::shared_download, "No such share code"},
    {"GET", "/api/files/", &SyncService::download, "No such backup"},
    {"PUT", "/api/files/", &SyncService::replace, "No such backup"},
    {"DELETE", "/api/files/", &SyncService::delete_backup, "No such backup"},
    {"GET", "/health", &SyncService::health, ""},
};

// Routes are tried in table order. Once a prefix route's method and prefix match, the id must be
// valid or the answer is that route's missing text, with no later route tried: PUT
// /api/files/share/x gives "No such backup", while GET of a share path reaches the share route
// first because it is listed before /api/files/.
Awaitable SyncService::handle(const Request& req, Body& body) {
    if (req.method == "OPTIONS") {
        // Any path answers OPTIONS, before routing.
        co_return co_await preflight(req, body, "");
    }
    for (const Route& route : kRoutes) {
        if (route.method != req.method) continue;
        if (!route.path.ends_with('/')) {
            if (req.path == route.path) {
                co_return co_await (this->*route.action)(req, body, "");
            }
            continue;
        }
        if (!req.path.starts_with(route.path)) continue;
        auto id = id_after(req.path, route.path);
        if (!id) co_return text(404, std::string(route.missing));
        co_return co_await (this->*route.action)(req, body, *id);
    }
    co_return text(404, "Not found");
}

Awaitable SyncService::preflight(const Request&, Body&, const std::string&) {
    Answer answer = no_content();
    // The allowed origin is added to every answer by serve; browsers may cache this preflight for
    // 600 seconds.
    answer.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS"},
                      {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                      {"Access-Control-Max-Age", "600"}};
    co_return answer;
}

// Names the service, so that a script finding something on its port can tell
// this service from another program before it trusts it.
Awaitable SyncService::health(const Request&, Body&, const std::string&) {
    // Needs no sign-in and reads no body.
    co_return send_json(200, {{"service", "ombrelvistan-sync"}, {"status", "ok"}});
}

asio::awaitable<std::variant<SyncService::Credentials, Answer>> SyncService::credentials(const Request& req,
                                                                                         Body& body) {
    const std::string kRule = "Send a JSON object with the texts username and password";
    // Refused from the declared length alone, before any body is read.
    if (req.content_length && *req.content_length > kMaxCredentialsBody)
        co_return text(413, "The request is too large");
    if (req.header("Content-Type").starts_with("multipart/form-data")) co_return text(400, kRule);
    std::string data;
    bool too_large = false;
    bool complete = co_await body.read([&](const char* piece, std::size_t size) {
        // Sets too_large and returns false, which stops the read; the flag is checked first since
        // a stopped read is also incomplete.
        if (data.size() + size > kMaxCredentialsBody) return !(too_large = true);
        data.append(piece, size);
        return true;
    });
    if (too_large) co_return text(413, "The request is too large");
    if (!complete) co_return text(400, "The request was cut short");
    // Parses without throwing: malformed JSON yields a discarded value, which fails the is_object
    // test below.
    json parsed = json::parse(data, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("username") || !parsed.contains("password") ||
        !parsed["username"].is_string() || !parsed["password"].is_string()) {
        co_return text(400, kRule);
    }
    co_return Credentials{parsed["username"].get<std::string>(), parsed["password"].get<std::string>()};
}

Awaitable SyncService::sign_up(const Request& req, Body& body, const std::string&) {
    auto given = co_await credentials(req, body);
    if (auto* refusal = std::get_if<Answer>(&given)) co_return std::move(*refusal);
    const Credentials& sent = std::get<Credentials>(given);
    const std::string& username = sent.username;
    const std::string& password = sent.password;
    auto chars = printable_chars(username);
    auto key = name_key(username);
    // The name must be valid UTF-8 without controls, within the character limit, and have a
    // non-empty name key; the key is what the store compares for duplicates.
    if (!chars || *chars < 1 || *chars > limits_.max_username_chars || !key || key->empty()) {
        co_return text(400, "Username must be 1 to " + std::to_string(limits_.max_username_chars) +
                                " characters, without control characters");
    }
    if (has_surrounding_blanks(username)) co_return text(400, "Username must not begin or end with a blank");
    if (utf8_chars(password) < limits_.min_password_chars) {
        co_return text(
            400, "Password must be at least " + std::to_string(limits_.min_password_chars) + " characters");
    }
    if (password.size() > kMaxPasswordBytes) co_return text(400, "Password is too long");
    // Reached only once the input checks pass, and before the costly hash, so malformed requests
    // never reach the address's sign-up count.
    if (!store_.reserve_sign_up(req.address, kSignUpWindowMs, limits_.sign_ups_per_minute))
        co_return text(429, "Too many new accounts from this address; try again in a minute");
    std::string hash = co_await on_pool(hashing_, [&] { return hash_password(password); });
    // The empty hash from hash_password's failure.
    if (hash.empty()) co_return text(503, "The service is busy; try again");
    auto account = store_.create_account(username, *key, hash);
    // Taken means the store refused the account, which the username check above did not catch.
    if (!account) co_return text(409, "Username is already taken");
    co_return send_json(200, {{"session_token", store_.create_session(*account)}});
}

Awaitable SyncService::log_in(const Request& req, Body& body, const std::string&) {
    auto given = co_await credentials(req, body);
    if (auto* refusal = std::get_if<Answer>(&given)) co_return std::move(*refusal);
    const Credentials& sent = std::get<Credentials>(given);
    const std::string& username = sent.username;
    const std::string& password = sent.password;
    // Text that is no valid name is counted under itself; it names no account.
    const std::string key = name_key(username).value_or(username);
    auto attempt = store_.reserve_login(key, req.address, limits_.login_window_seconds * 1000,
                                        limits_.login_attempts_per_user, limits_.login_attempts_per_address);
    // An id of 0 is the store's refusal; any other id is handed back to login_succeeded.
    if (attempt.id == 0) co_return text(429, "Too many failed log-ins; try again in a few minutes");
    // Guesses at one name spread over many addresses are slowed, never refused:
    // the name's owner, from an address that has not failed, is not slowed at all.
    int over = attempt.name_failures - limits_.login_attempts_per_user;
    if (attempt.address_failed && over >= 0) {
        auto delay =
            std::min<std::chrono::milliseconds>(kLastLoginDelay, kFirstLoginDelay * (1 << std::min(over, 6)));
        // The wait is a timer on this coroutine's executor, so no serving thread sleeps during it.
        asio::steady_timer timer(co_await asio::this_coro::executor, delay);
        co_await timer.async_wait(asio::use_awaitable);
    }
    auto found = store_.find_account(username, key);
    bool ok = co_await on_pool(hashing_, [&] {
        // Verifies against dummy_hash_ when no account is found, so an unknown name costs the same
        // argon2id work; found is tested last so the check still fails then.
        return password.size() <= kMaxPasswordBytes &&
               verify_password(found ? found->password_hash : dummy_hash_, password) && found;
    });
    if (!ok) co_return text(401, "Wrong username or password");
    // Tells the store the reserved attempt succeeded, for the name key and the address it counted.
    store_.login_succeeded(attempt.id, key, req.address);
    co_return send_json(200, {{"session_token", store_.create_session(found->id)}});
}

Awaitable SyncService::whoami(const Request& req, Body&, const std::string&) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    co_return send_json(200, {{"username", account->username}});
}

Awaitable SyncService::delete_account(const Request& req, Body&, const std::string&) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    // Runs on files_ so the store's removal does not hold a serving thread.
    co_await on_pool(files_, [&] {
        store_.delete_account(account->id);
        return true;
    });
    co_return no_content();
}

Awaitable SyncService::list(const Request& req, Body&, const std::string&) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    json list = json::array();
    for (const auto& file : store_.list_backups(account->id))
        list.push_back({{"filename", file.filename}, {"uuid", file.id}});
    co_return send_json(200, list);
}

Answer SyncService::archive_answer(std::unique_ptr<OpenArchive> archive) {
    // The body stays empty; the archive is streamed as the body instead.
    Answer answer{200, "application/zip", "", {}, std::move(archive)};
    return answer;
}

Awaitable SyncService::download(const Request& req, Body&, const std::string& id) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    auto archive = store_.open_backup(account->id, id);
    // Missing and belonging to another account give the same answer.
    if (!archive) co_return text(404, "No such backup");
    co_return archive_answer(std::move(archive));
}

Awaitable SyncService::shared_download(const Request&, Body&, const std::string& id) {
    // A share code alone opens it, with no sign-in; the stored name travels in a header that the
    // CORS line lets the page read.
    auto archive = store_.open_share(id);
    if (!archive) co_return text(404, "No such share code");
    std::string filename = archive->filename();
    Answer answer = archive_answer(std::move(archive));
    answer.headers = {{"filename", filename}, {"Access-Control-Expose-Headers", "filename"}};
    co_return answer;
}

// Streams the multipart parts to a temporary archive: `file` to disk, the
// short `file_name` into memory.
asio::awaitable<std::variant<Upload, Answer>> SyncService::receive(const Request& req, Body& body,
                                                                   const Store::Account& account,
                                                                   std::uint64_t replaced_size) {
    // The limit shown in whole MiB, rounded down by the shift.
    const std::string too_large = "The archive is larger than this service accepts (" +
                                  std::to_string(limits_.max_upload_bytes >> 20) + " MiB)";
    const std::string no_room = "Not enough storage left on this account";
    const std::string not_zip = "The archive is not a ZIP file";
    // A declared length beyond the largest archive plus kFormOverhead is refused before any part
    // is read.
    if (req.content_length && *req.content_length > limits_.max_upload_bytes + kFormOverhead)
        co_return text(413, too_large);
    auto boundary = form_boundary(req.header("Content-Type"));
    if (!boundary) co_return text(400, "Send the archive as a multipart form");
    // The bytes the account may still add: quota plus the size being replaced, minus current
    // usage. Example: 100 MiB quota, replacing 10 MiB, 95 MiB used gives 15 MiB of room.
    std::uint64_t room = limits_.max_storage_bytes + replaced_size;
    std::uint64_t used = store_.usage(account.id);
    // Clamped at 0 rather than wrapping when usage already exceeds the room.
    room = used >= room ? 0 : room - used;

    Upload upload;
    upload.archive = store_.receive();
    // No incoming archive could be opened, so nothing is read.
    if (!upload.archive) co_return text(500, kStoreFailed);
    enum class Part { file, file_name, other } part = Part::other;
    int files = 0;
    std::string first_bytes;
    std::optional<Answer> refusal;
    // Distinguishes a full disk (507) from any other write failure (500).
    auto store_failed = [&] {
        refusal = text(upload.archive->disk_full() ? 507 : 500,
                       upload.archive->disk_full() ? kDiskFull : kStoreFailed);
    };

    MultipartStream form(
        *boundary,
        [&](const FormPart& header) {
            // A second file part is refused at its header; each file_name part resets the name, so
            // the last one wins and an empty part leaves an empty name.
            if (header.name == "file") {
                part = Part::file;
                if (++files > 1) refusal = text(400, "Send one file");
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
                // The first four bytes may come in several pieces; they are checked once four are
                // gathered, and a shorter file is caught after the read.
                if (first_bytes.size() < 4) {
                    first_bytes.append(data, std::min(size, 4 - first_bytes.size()));
                    if (first_bytes.size() == 4 && !zip_signature(first_bytes)) refusal = text(400, not_zip);
                }
                // The limits are tested before the piece is written, so an archive never grows
                // past max_upload_bytes or the room.
                std::uint64_t total = upload.archive->size() + size;
                // Already refused, e.g. as not a ZIP: nothing more is written.
                if (refusal) {
                } else if (total > limits_.max_upload_bytes) {
                    refusal = text(413, too_large);
                } else if (total > room) {
                    refusal = text(507, no_room);
                } else if (!upload.archive->write(data, size)) {
                    store_failed();
                }
            } else if (part == Part::file_name) {
                if (upload.filename->size() + size > kMaxFileNameBytes) {
                    refusal = text(400, "The file name is too long");
                } else {
                    upload.filename->append(data, size);
                }
            }
            return !refusal;
        });
    bool complete = co_await body.read([&](const char* data, std::size_t size) {
        return form.feed(data, size);
    }) && form.complete();
    // A refusal comes before the completeness check since refusing is what cut the read short.
    if (refusal) co_return std::move(*refusal);
    if (!complete) co_return text(400, "The upload was cut short or is not a valid multipart form");
    // More than one file was refused above, so this is the case of none.
    if (files != 1) co_return text(400, "The upload holds no file");
    // The four-byte check alone would let a file shorter than four bytes through, so empty and
    // short files are caught here and below.
    if (upload.archive->size() == 0) co_return text(400, "The archive is empty");
    if (!zip_signature(first_bytes)) co_return text(400, not_zip);
    // Finishing the temporary file runs on files_ since it may wait on the disk.
    bool finished = co_await on_pool(files_, [&] { return upload.archive->finish(); });
    if (!finished) {
        store_failed();
        co_return std::move(*refusal);
    }
    co_return upload;
}

// Maps a failed commit to its answer; done and failed both fall to 500, since callers pass only
// failures.
Answer SyncService::commit_failed(Commit commit) {
    switch (commit) {
        case Commit::over_quota:
            return text(507, "Not enough storage left on this account");
        case Commit::not_found:
            return text(404, "No such backup");
        case Commit::done:
        case Commit::failed:
            break;
    }
    return text(500, kStoreFailed);
}

Awaitable SyncService::add(const Request& req, Body& body, FileKind kind) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    auto received = co_await receive(req, body, *account, 0);
    if (auto* refusal = std::get_if<Answer>(&received)) co_return std::move(*refusal);
    auto& upload = std::get<Upload>(received);
    // The name is checked only after the whole body is read, because the parts may arrive in
    // either order.
    if (!upload.filename || upload.filename->empty() || !printable_chars(*upload.filename))
        co_return text(400, "The upload needs a file_name");
    std::string id;
    Commit commit = co_await on_pool(
        files_, [&] { return store_.add(account->id, kind, *upload.filename, *upload.archive, id); });
    // The account was removed while the upload was in flight.
    if (commit == Commit::not_found) co_return text(401, "The account no longer exists");
    if (commit != Commit::done) co_return commit_failed(commit);
    // The id the store filled in, under the key the client expects for backups or shares.
    co_return send_json(200, {{kind == FileKind::backup ? "uploadId" : "shareId", id}});
}

Awaitable SyncService::upload_backup(const Request& req, Body& body, const std::string&) {
    co_return co_await add(req, body, FileKind::backup);
}

Awaitable SyncService::upload_share(const Request& req, Body& body, const std::string&) {
    // Every share upload first runs the store's sweep.
    store_.sweep();
    co_return co_await add(req, body, FileKind::share);
}

Awaitable SyncService::replace(const Request& req, Body& body, const std::string& id) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    // Refused before the body is read: someone else's id, or none at all.
    if (!store_.owns_backup(account->id, id)) co_return text(404, "No such backup");
    std::uint64_t replaced = 0;
    // When the current archive cannot be opened, replaced stays 0 and the room is not enlarged.
    if (auto current = store_.open_backup(account->id, id)) replaced = current->size();
    auto received = co_await receive(req, body, *account, replaced);
    if (auto* refusal = std::get_if<Answer>(&received)) co_return std::move(*refusal);
    auto& upload = std::get<Upload>(received);
    Commit commit =
        co_await on_pool(files_, [&] { return store_.replace_backup(account->id, id, *upload.archive); });
    if (commit != Commit::done) co_return commit_failed(commit);
    co_return no_content();
}

Awaitable SyncService::delete_backup(const Request& req, Body&, const std::string& id) {
    auto account = signed_in(req);
    if (!account) co_return text(401, kNotSignedIn);
    if (!store_.delete_backup(account->id, id)) co_return text(404, "No such backup");
    co_return no_content();
}

// --- the log -------------------------------------------------------------------

// Text from outside as the log shows it, its first `most` bytes: printable
// UTF-8 as it stands, and as \xNN every other byte (blanks, controls, the
// backslash itself, bytes of no valid sequence), so that a line holds no
// raw bytes a terminal or a reader of the log would take for something else.
std::string log_text(std::string_view s, std::size_t most = 200) {
    // Truncation may cut a sequence in two; its leftover bytes fail code_point and are escaped one
    // by one.
    s = s.substr(0, most);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        CodePoint cp = code_point(s, i);
        // The blank and the backslash are escaped too, so a blank never splits the log's fields
        // and every backslash in a line begins an escape.
        if (cp.length > 0 && !is_control(cp.value) && cp.value != ' ' && cp.value != '\\') {
            out.append(s.substr(i, cp.length));
            i += cp.length;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        auto byte = static_cast<unsigned char>(s[i++]);
        out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
    return out;
}

std::string log_path(const Request& req) {
    std::string_view path = req.path;
    // A share code is all it takes to download; it stays out of the log.
    constexpr std::string_view kShare = "/api/files/share/";
    // The upload route shares the prefix and carries no code, so it is logged as it stands.
    if (path.starts_with(kShare) && path != "/api/files/share/upload") return std::string(kShare) + "<code>";
    return log_text(path);
}

// The address a trusted proxy says the request came from: the last entry of
// X-Forwarded-For (the one the proxy itself wrote). Nothing for a request
// from anyone else, whatever it says.
std::optional<std::string> forwarded_address(const Options& options, const Request& req) {
    // The header is ignored unless the connection comes from a listed proxy address.
    if (std::find(options.trusted_proxies.begin(), options.trusted_proxies.end(), req.address) ==
        options.trusted_proxies.end()) {
        return std::nullopt;
    }
    std::string list = req.header("X-Forwarded-For");
    // Only the text after the last comma counts: "a, b" gives "b"; with no comma the whole header
    // is taken.
    std::string last = list.substr(list.rfind(',') == std::string::npos ? 0 : list.rfind(',') + 1);
    auto begin = last.find_first_not_of(" \t"), end = last.find_last_not_of(" \t");
    // An absent or blank header leaves nothing but spaces, so no forwarded address.
    if (begin == std::string::npos) return std::nullopt;
    // Trimmed of blanks, then cut to 64 bytes.
    return last.substr(begin, end - begin + 1).substr(0, 64);
}

// Behind a trusted proxy the line names the client the proxy forwards, and the proxy beside it.
void log_request(const Options& options, const Request& req, int status, std::int64_t ms) {
    // The time in UTC, formatted to seconds.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string from = log_text(req.address);
    // The client first, then the proxy the request arrived from.
    if (auto client = forwarded_address(options, req)) from = log_text(*client) + " via " + from;
    std::fprintf(stderr, "%s %s %s %s %d %lldms\n", when, from.c_str(), log_text(req.method).c_str(),
                 log_path(req).c_str(), status, static_cast<long long>(ms));
}

}  // namespace

int serve(const Options& options) {
    // libsodium must start before the service hashes its dummy password in the constructor.
    if (!init_secrets()) {
        std::fprintf(stderr, "ombrelvistan-sync: libsodium cannot start\n");
        return 1;
    }
    std::unique_ptr<Store> store;
    try {
        // A store that cannot open is reported with its reason and ends the process with 1.
        store = open_store(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrelvistan-sync: %s\n", e.what());
        return 1;
    }
    // Built once the store is open; the service holds only a reference, so the store must outlive
    // it.
    SyncService service(options, *store);

    http::ServerOptions server;
    server.host = options.host;
    server.port = options.port;
    server.tls_cert = options.tls_cert;
    server.tls_key = options.tls_key;
    server.threads = options.threads;
    server.max_connections = options.limits.max_connections;
    server.max_connections_per_address = options.limits.max_connections_per_address;
    // Every answer, refusals included, grants the application's origin; only
    // the page of the application may read them.
    server.every_answer = {{"Access-Control-Allow-Origin", kAppOrigin}};
    // Behind a balancer every request comes from the balancer; the client's
    // own address, which the limits count by, is the one it forwards.
    auto handle = [&](const Request& req, Body& body) -> Awaitable {
        auto client = forwarded_address(options, req);
        if (!client) {
            co_return co_await service.handle(req, body);
        }
        // A copy with the forwarded address, since the request is const and the limits count by
        // that address.
        Request forwarded = req;
        forwarded.address = *client;
        co_return co_await service.handle(forwarded, body);
    };
    auto log = [&](const Request& req, int status, std::int64_t ms) {
        log_request(options, req, status, ms);
    };
    return http::serve(server, handle, log, [&](int port) {
        // An IPv6 host holds colons and is bracketed in the printed address.
        bool bracket = options.host.find(':') != std::string::npos;
        std::fprintf(stderr, "ombrelvistan-sync: listening on %s://%s%s%s:%d, %s\n",
                     options.tls_cert.empty() ? "http" : "https", bracket ? "[" : "", options.host.c_str(),
                     bracket ? "]" : "", port, describe_store(options).c_str());
    });
}

}  // namespace ov::sync
