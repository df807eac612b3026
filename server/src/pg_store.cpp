/*
 * Keeps the sync service's accounts, sessions, log-in and sign-up counts, and file records in
 * PostgreSQL, while each archive's bytes live in a numbered .zip file in a folder that every
 * instance mounts. Pool lends out connections. Each PgStore operation leases one, runs its
 * statements through attempt or run, and hands the connection back, rolled back if a transaction
 * was left open. Construction claims a per-instance upload folder under incoming/ beside a lock
 * file, migrates the schema under an advisory lock, sweeps orphans, and then starts a thread that
 * repeats the sweep every ten minutes. An upload is written in the instance's folder, renamed to
 * its numbered path while a lock on that number is held, and only then recorded, so any instance's
 * sweep can tell a file being placed from one that no record will ever name.
 */
#include "pg_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>

#include "archive_files.hpp"
#include "secrets.hpp"

namespace ov::sync::pg {
namespace {

// Milliseconds since the epoch are the unit of the `at` columns of login_failures and sign_ups,
// while sessions and files keep whole seconds from now_seconds.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace fs = std::filesystem;

// Classes of the advisory locks that make one address's counts one step at a
// time, and of the lock held on an archive's number while its file is placed
// and its record written.
constexpr int kLoginLock = 2;
// These numbers are the first key of two-key advisory locks; the second key is a hash of the
// address or the archive number. A log-in lock and a sign-up lock on one address are therefore
// different locks and never wait on each other.
constexpr int kSignUpLock = 3;
constexpr int kArchiveLock = 4;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How often an instance looks for files that no record or upload uses.
constexpr auto kOrphanSweep = std::chrono::minutes(10);
// Held by the instance that creates or migrates the schema, so that two
// starting at once take turns.
constexpr std::int64_t kSchemaLock = 0x6f76'7379'6e63;  // "ovsync"

// Owns one PGresult and clears it on destruction. It can only be moved by construction, which lets
// run return it; the moved-from object keeps a null pointer, which PQclear ignores.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&&) = delete;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // A statement that returns rows and one that returns none both count as success. Any other
    // status fails, and so does a null result from a lost connection, which libpq reports as a
    // fatal error.
    bool ok() const {
        auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(result_); }
    // Reads the affected-row count that libpq gives as text, for example "3" after a DELETE of
    // three rows. atoi turns empty text into 0.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    // The length comes from PQgetlength, so a binary value with zero bytes inside, such as the
    // bytea pieces read in move_pieces_out, is copied whole instead of being cut at the first
    // zero.
    std::string text(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<std::size_t>(PQgetlength(result_, row, column))};
    }
    // Values arrive as decimal text, since every statement except the piece reads asks for text
    // results. An empty or NULL field parses as 0.
    std::int64_t integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
    // Empty when the result carries no error code.
    std::string sqlstate() const {
        const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
        return state ? state : "";
    }
    std::string error() const { return PQresultErrorMessage(result_); }

private:
    PGresult* result_;
};

using Param = std::optional<std::string>;

// One statement with text parameters; the result whatever it says.
Result attempt(PGconn* conn, const char* sql, const std::vector<Param>& params = {}) {
    // A missing Param becomes a null pointer, which PQexecParams sends as SQL NULL. This is how a
    // backup's `expires` stays NULL in add. Parameter types are left to the server to infer, and
    // result format 0 asks for text.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
}

// The same, throwing when it fails.
Result run(PGconn* conn, const char* sql, const std::vector<Param>& params = {}) {
    // Callers of run never see a failed result. A throw while a transaction is open leaves the
    // rollback to the lease's give_back.
    Result result = attempt(conn, sql, params);
    if (!result.ok()) throw std::runtime_error("database: " + result.error());
    return result;
}

std::string num(std::int64_t value) {
    return std::to_string(value);
}

// These strings must match the CHECK constraint on files.kind.
const char* kind_name(FileKind kind) {
    return kind == FileKind::backup ? "backup" : "share";
}

// Each step moves the schema one version on; a database is at the version of
// the steps it has had. Steps are only ever added at the end. A step's work
// outside SQL (`before`) runs in the same transaction, before its SQL.
struct Migration {
    // Receives the connection inside the open migration transaction, the archive folder, and this
    // instance's own upload folder, where it can make part files.
    void (*before)(PGconn*, const fs::path& archives, const fs::path& incoming);
    const char* sql;
};

// Declared ahead because kMigrations names it before its definition.
void move_pieces_out(PGconn* conn, const fs::path& archives, const fs::path& incoming);

// A stored version N means the first N entries have run, and migrate runs the entries from N up to
// the end. On a fresh database both run in one transaction: the pieces table is created and then
// dropped, and the second step finds no records to move.
const std::array kMigrations = {
    Migration{nullptr, R"sql(
CREATE TABLE accounts (
    id bigserial PRIMARY KEY,
    username text NOT NULL UNIQUE,
    password_hash text NOT NULL,
    created bigint NOT NULL,
    name_key text UNIQUE
);
-- Failed and in-flight log-ins, and sign-ups, by address: every instance counts the same.
CREATE TABLE login_failures (
    id bigserial PRIMARY KEY,
    name_key text NOT NULL,
    address text NOT NULL,
    at bigint NOT NULL
);
CREATE INDEX login_failures_pair ON login_failures(name_key, address, at);
CREATE INDEX login_failures_address ON login_failures(address, at);
CREATE INDEX login_failures_at ON login_failures(at);
CREATE TABLE sign_ups (
    id bigserial PRIMARY KEY,
    address text NOT NULL,
    at bigint NOT NULL
);
CREATE INDEX sign_ups_address ON sign_ups(address, at);
CREATE INDEX sign_ups_at ON sign_ups(at);
CREATE TABLE sessions (
    token_sha256 text PRIMARY KEY,
    account bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires bigint NOT NULL
);
CREATE INDEX sessions_account ON sessions(account);
CREATE INDEX sessions_expires ON sessions(expires);
CREATE TABLE files (
    seq bigserial PRIMARY KEY,
    id text NOT NULL UNIQUE,
    account bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    kind text NOT NULL CHECK (kind IN ('backup', 'share')),
    filename text NOT NULL,
    size bigint NOT NULL,
    expires bigint,
    archive bigint NOT NULL UNIQUE
);
CREATE INDEX files_account ON files(account);
CREATE INDEX files_expires ON files(expires) WHERE expires IS NOT NULL;
CREATE SEQUENCE archive_ids;
-- An archive's bytes in pieces of one MiB, stored as they are (archives are
-- compressed already). A piece can only be committed together with the
-- record that names its archive.
CREATE TABLE archive_pieces (
    archive bigint NOT NULL REFERENCES files(archive) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
    n integer NOT NULL,
    data bytea NOT NULL,
    PRIMARY KEY (archive, n)
);
ALTER TABLE archive_pieces ALTER COLUMN data SET STORAGE EXTERNAL;
-- The pieces go in the transaction that replaces their record's archive.
CREATE FUNCTION files_drop_archive() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.archive IS DISTINCT FROM OLD.archive THEN
        DELETE FROM archive_pieces WHERE archive = OLD.archive;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER files_archive AFTER UPDATE OF archive ON files
    FOR EACH ROW EXECUTE FUNCTION files_drop_archive();
)sql"},
    // The archives move to files in the archive folder, named by their
    // number; the pieces go once every archive is out.
    Migration{move_pieces_out, R"sql(
DROP TRIGGER IF EXISTS files_archive ON files;
DROP FUNCTION IF EXISTS files_drop_archive();
DROP TABLE IF EXISTS archive_pieces;
)sql"},
};

// For example, number "42" gives <archives>/42.zip; remove_orphans recognises archive files by the
// same form of digits plus ".zip".
fs::path archive_file(const fs::path& archives, const std::string& number) {
    return archives / (number + ".zip");
}

// A fresh part file under `incoming`; nothing when it cannot be made.
std::unique_ptr<IncomingFile> new_part(const fs::path& incoming) {
    // The uuid name together with O_EXCL keeps two writers from ever sharing a part file. Mode
    // 0600 keeps the bytes readable only by the service's user.
    fs::path path = incoming / (new_uuid() + ".part");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<IncomingFile>(std::move(path), fd);
}

// Writes each archive that a database of the first schema keeps in pieces to
// its file. A record names the same number before and after, so a start that
// fails halfway leaves nothing another start does not write again.
void move_pieces_out(PGconn* conn, const fs::path& archives, const fs::path& incoming) {
    // Every record's archive number is read once, and each archive is then built in a fresh part
    // file.
    Result named = run(conn, "SELECT archive FROM files");
    for (int i = 0; i < named.rows(); ++i) {
        const std::string archive = named.text(i, 0);
        auto part = new_part(incoming);
        if (!part) throw std::runtime_error("cannot write to " + incoming.string());
        // Pieces are fetched one at a time by rising n until a number returns no row, so at most
        // one piece's bytes are held in memory at once.
        for (int n = 0;; ++n) {
            const std::string number = std::to_string(n);
            const char* values[] = {archive.c_str(), number.c_str()};
            // Result format 1 asks for binary, so the bytea arrives as raw bytes rather than
            // hex-escaped text.
            Result piece(PQexecParams(conn, "SELECT data FROM archive_pieces WHERE archive = $1 AND n = $2",
                                      2, nullptr, values, nullptr, nullptr, 1));
            if (!piece.ok()) throw std::runtime_error("database: " + piece.error());
            if (piece.rows() == 0) break;
            const std::string data = piece.text(0, 0);
            if (!part->write(data.data(), data.size()))
                throw std::runtime_error("cannot write to " + incoming.string());
        }
        // The finished part is moved to the archive's numbered name, so a start that runs again
        // writes the same name over again.
        if (!part->finish() || !part->place(archive_file(archives, archive)))
            throw std::runtime_error("cannot write to " + archives.string());
    }
}

// A placed archive file whose record is not committed yet: removed again
// unless kept.
class Placed {
public:
    // Arms removal of a placed file. Any exception between placing the file and keep(), such as a
    // failing INSERT, unlinks it on the way out.
    explicit Placed(fs::path path) : path_(std::move(path)) {}
    ~Placed() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;
    // Clearing the path disarms the destructor, since it unlinks only a non-empty path.
    void keep() { path_.clear(); }

private:
    fs::path path_;
};

// The files of archives whose records a statement removed (their numbers, one a row).
Removed remove_archives(const fs::path& archives, const Result& numbers) {
    // Reads column 0 of every row, as the `RETURNING archive` statements produce. Callers call it
    // only once their records are gone, either after a commit or after a single autocommitted
    // DELETE.
    Removed removed;
    for (int i = 0; i < numbers.rows(); ++i) removed.remove(archive_file(archives, numbers.text(i, 0)));
    return removed;
}

// Whether another open file (of this process or any other) holds the lock on
// `path`; false only when nobody does or there is no such file, so that a
// failure to tell keeps what the lock guards.
bool held_elsewhere(const fs::path& path) {
    // The file is opened read-write so that a write lock can be asked about. A failure other than
    // a missing file counts as held.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_GETLK leaves l_type at F_UNLCK only when no lock conflicts, and a failing call also
    // counts as held. The zeroed start and length ask about the whole file.
    bool held = ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Only shares that are still live count, so a share that has expired but not yet been swept frees
// its space at once. The sum runs on the caller's connection, so add and replace_backup count
// inside their own transaction while the account row is locked.
std::uint64_t usage_on(PGconn* conn, std::int64_t account) {
    Result sum = run(conn,
                     "SELECT COALESCE(SUM(size), 0) FROM files WHERE account = $1 AND (expires IS NULL OR "
                     "expires > $2)",
                     {num(account), num(now_seconds())});
    return static_cast<std::uint64_t>(sum.integer(0, 0));
}

// A COMMIT result alone does not settle the outcome; the connection must also be idle outside any
// transaction before the work counts as committed.
bool commit(PGconn* conn) {
    Result done = attempt(conn, "COMMIT");
    return done.ok() && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

}  // namespace

// --- Pool --------------------------------------------------------------------------

Pool::Pool(std::vector<std::string> keywords, std::vector<std::string> values, int max_connections)
    : keywords_(std::move(keywords)), values_(std::move(values)), max_(max_connections) {}

// Only idle connections are closed here; every leased connection has to be given back before the
// pool is destroyed.
Pool::~Pool() {
    for (PGconn* conn : idle_) PQfinish(conn);
}

// A lease that holds no connection gives nothing back.
Pool::Lease::~Lease() {
    if (conn_) pool_->give_back(conn_);
}

PGconn* Pool::connect() {
    std::vector<const char*> keys, values;
    for (const auto& k : keywords_) keys.push_back(k.c_str());
    for (const auto& v : values_) values.push_back(v.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // A null connection only happens when memory runs out. libpq's message ends in a newline,
        // which is trimmed so the error reads as one line.
        std::string reason = conn ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw std::runtime_error("cannot connect to the database: " + reason);
    }
    return conn;
}

// Each round waits up to 20 seconds for an idle connection or for room under max_. open_ counts
// connections that are open or still being opened, so it is raised before the lock is dropped to
// connect, which reserves the slot for this caller.
Pool::Lease Pool::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!freed_.wait_for(lock, std::chrono::seconds(20), [&] { return !idle_.empty() || open_ < max_; }))
            throw std::runtime_error("database: every connection stayed busy");
        if (!idle_.empty()) {
            PGconn* conn = idle_.back();
            idle_.pop_back();
            // An idle connection that lost its server is closed, its slot is freed, and the loop
            // tries again; the wait returns at once if more are idle.
            if (PQstatus(conn) == CONNECTION_OK) return {this, conn};
            PQfinish(conn);
            --open_;
            continue;
        }
        ++open_;
        lock.unlock();
        try {
            return {this, connect()};
        } catch (...) {
            lock.lock();
            --open_;
            freed_.notify_one();
            throw;
        }
    }
}

// Rolls back whatever the borrower left open, for example a method that returned early after
// BEGIN, such as add returning over_quota. This also releases the transaction's row locks and
// advisory locks.
void Pool::give_back(PGconn* conn) {
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PQclear(PQexec(conn, "ROLLBACK"));
    // Only a healthy connection that is idle outside any transaction goes back to the pool; any
    // other connection is closed and its slot freed.
    bool usable = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    std::lock_guard lock(mutex_);
    if (usable) {
        idle_.push_back(conn);
    } else {
        PQfinish(conn);
        --open_;
    }
    // One waiter is woken either way, because there is now an idle connection or a free slot.
    freed_.notify_one();
}

// --- PgStore -------------------------------------------------------------------------

namespace {

// Keywords and values are built in matching order. The password entry is present only when a
// password was given; otherwise libpq looks to its own sources.
std::vector<std::string> connection_keywords(const std::string& password) {
    std::vector<std::string> keys = {"dbname", "application_name"};
    if (!password.empty()) keys.emplace_back("password");
    return keys;
}

std::vector<std::string> connection_values(const std::string& database, const std::string& password) {
    std::vector<std::string> values = {database, "ombrelvistan-sync"};
    if (!password.empty()) values.push_back(password);
    return values;
}

}  // namespace

// The order of the steps matters. The folders come first, then claim_incoming makes own_incoming,
// which migrate may need for the part files of move_pieces_out. The first orphan sweep runs before
// any request, and the periodic thread starts last.
PgStore::PgStore(const std::string& database, const std::string& password, int max_connections,
                 const fs::path& archives, const Limits& limits)
    : limits_(limits),
      pool_(connection_keywords(password), connection_values(database, password), max_connections),
      archives_(archives),
      incoming_(archives / "incoming"),
      instance_(new_uuid()) {
    std::error_code ec;
    // A folder made here is the service's alone; one the operator made keeps its rights.
    if (fs::create_directories(archives_, ec)) ::chmod(archives_.c_str(), 0700);
    if (!ec) fs::create_directories(incoming_, ec);
    if (ec) throw std::runtime_error("cannot create " + incoming_.string() + ": " + ec.message());
    claim_incoming();
    migrate();
    remove_orphans();
    // What another instance leaves when it dies is swept while this one lives.
    sweeper_ = std::jthread([this](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        for (;;) {
            woken.wait_for(lock, stop, kOrphanSweep, [] { return false; });
            if (stop.stop_requested()) return;
            try {
                remove_orphans();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "error: sweeping the archive folder: %s\n", e.what());
            }
        }
    });
}

// Every step runs in one transaction under a transaction-scoped advisory lock. A second instance
// starting at the same time waits for the first to commit, then reads the new version and has
// nothing left to run.
void PgStore::migrate() {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    run(c, "SELECT pg_advisory_xact_lock($1)", {num(kSchemaLock)});
    run(c, "CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    Result current = run(c, "SELECT version FROM schema_version");
    // For example, a stored version of 1 runs only step index 1 (move the pieces out, then drop
    // them), and the stored version then becomes 2.
    std::size_t version = current.rows() ? static_cast<std::size_t>(current.integer(0, 0)) : 0;
    // A database migrated by a service with more steps is refused rather than used.
    if (version > kMigrations.size()) {
        throw std::runtime_error("the database holds schema version " + std::to_string(version) +
                                 ", newer than this service's " + std::to_string(kMigrations.size()));
    }
    for (std::size_t step = version; step < kMigrations.size(); ++step) {
        if (kMigrations[step].before) kMigrations[step].before(c, archives_, own_incoming());
        // PQexec is used here instead of run because a step's SQL holds several statements, which
        // PQexecParams does not accept.
        Result applied(PQexec(c, kMigrations[step].sql));
        if (!applied.ok()) {
            throw std::runtime_error("database: migration to version " + std::to_string(step + 1) + ": " +
                                     applied.error());
        }
    }
    // schema_version holds a single row: it is inserted on first creation and updated afterwards.
    if (current.rows() == 0) {
        run(c, "INSERT INTO schema_version (version) VALUES ($1)", {num(kMigrations.size())});
    } else if (version != kMigrations.size()) {
        run(c, "UPDATE schema_version SET version = $1", {num(kMigrations.size())});
    }
    if (!commit(c)) throw std::runtime_error("database: the schema could not be committed");
}

// Assigning an empty jthread requests a stop and joins the sweeper before anything is removed. The
// lock file's name is unlinked while its lock is still held, and the descriptor is closed last.
PgStore::~PgStore() {
    sweeper_ = {};
    std::error_code ec;
    fs::remove_all(own_incoming(), ec);
    ::unlink((incoming_ / (instance_ + ".lock")).c_str());
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

// For example, incoming/<instance uuid>, which sits beside incoming/<instance uuid>.lock.
fs::path PgStore::own_incoming() const {
    return incoming_ / instance_;
}

fs::path PgStore::archive_path(const std::string& number) const {
    return archive_file(archives_, number);
}

// This instance's uploads wait in a folder of its own under incoming/, beside
// a lock file it holds while it lives (an open file description's lock, which
// ends with the process however it ends, on every machine that mounts the
// folder). The lock is taken under a hidden name and the file only then given
// its own, so no instance ever finds it unlocked while its owner lives.
void PgStore::claim_incoming() {
    // O_EXCL on a name built from a fresh uuid means no two instances can share a lock file.
    const fs::path hidden = incoming_ / ("." + instance_ + ".lock");
    const fs::path lock_path = incoming_ / (instance_ + ".lock");
    lock_fd_ = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (lock_fd_ < 0 || ::fcntl(lock_fd_, F_OFD_SETLK, &lock) != 0 ||
        ::rename(hidden.c_str(), lock_path.c_str()) != 0 || ::mkdir(own_incoming().c_str(), 0700) != 0) {
        // errno is read before unlink, which can change it, so the message names the step that
        // failed.
        const std::string reason = std::strerror(errno);
        ::unlink(hidden.c_str());
        throw std::runtime_error("cannot claim a folder under " + incoming_.string() + ": " + reason);
    }
}

// The uploads of instances that are gone, and archive files that no record
// names and no instance is placing (what a crash between placing an archive
// and committing its record, or between removing a record and its file,
// leaves).
void PgStore::remove_orphans() {
    // The owner of an entry is its name without ".lock", or the folder's name itself, so
    // "abc.lock" and "abc" both belong to "abc". Entries of this instance, and those whose lock is
    // held, are skipped. A directory_iterator that fails to open yields no entries, because of
    // `ec`.
    std::error_code ec;
    Removed uploads, orphans;
    for (const auto& entry : fs::directory_iterator(incoming_, ec)) {
        const std::string name = entry.path().filename().string();
        const bool is_lock = name.ends_with(".lock");
        if (name.starts_with(".")) {
            // A lock that never got its name: its instance died at once. Old, so surely so.
            struct stat st {};
            // A hidden lock file older than an hour is removed.
            if (::stat(entry.path().c_str(), &st) == 0 && st.st_mtime < std::time(nullptr) - 3600)
                ::unlink(entry.path().c_str());
            continue;
        }
        const std::string owner = is_lock ? name.substr(0, name.size() - 5) : name;
        const fs::path lock = incoming_ / (owner + ".lock");
        if (owner == instance_ || held_elsewhere(lock)) continue;
        // The lock file is unlinked only when removing the owner's folder reports success.
        if (uploads.remove(incoming_ / owner)) ::unlink(lock.c_str());
    }
    uploads.log("unfinished uploads of instances that are gone");

    std::vector<std::string> numbers;
    // Candidates are only regular files named with digits plus ".zip": "17.zip" qualifies, while
    // "17a.zip" or ".zip" does not.
    for (const auto& entry : fs::directory_iterator(archives_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.ends_with(".zip")) continue;
        const std::string number = name.substr(0, name.size() - 4);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(number);
    }
    // With no candidates, no connection is leased at all.
    if (numbers.empty()) return;
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    std::set<std::string> named;
    {
        // A single read of every record gives a quick first filter. Each number that survives is
        // checked again under its own lock.
        Result all = run(c, "SELECT archive FROM files");
        for (int i = 0; i < all.rows(); ++i) named.insert(all.text(i, 0));
    }
    for (const auto& number : numbers) {
        if (named.contains(number)) continue;
        // An instance placing this archive holds its lock until its record is
        // committed; once the lock is free, a record is either there to see or
        // never comes.
        run(c, "BEGIN");
        // The lock is tried, not waited for: a number whose lock is held is being placed, so it is
        // left for a later sweep. The key matches the one place uses, and COMMIT ends the lock.
        if (run(c, "SELECT pg_try_advisory_xact_lock($1, hashint8($2::bigint))", {num(kArchiveLock), number})
                    .text(0, 0) == "t" &&
            run(c, "SELECT 1 FROM files WHERE archive = $1", {number}).rows() == 0) {
            orphans.remove(archive_path(number));
        }
        run(c, "COMMIT");
    }
    orphans.log("archives that no record names");
}

// Each DELETE commits on its own. Counts are kept for at least 60 seconds; with a 900-second
// window, rows with `at` ≤ now_ms − 900000 go. Only shares carry an `expires`, so backups are
// never removed here, and the files of expired shares are unlinked once their rows are gone.
void PgStore::sweep() {
    {
        auto lease = pool_.acquire();
        const std::string now = num(now_seconds());
        run(lease.get(), "DELETE FROM sessions WHERE expires <= $1", {now});
        const std::string counted_since =
            num(now_ms() - std::max(limits_.login_window_seconds, std::int64_t{60}) * 1000);
        run(lease.get(), "DELETE FROM login_failures WHERE at <= $1", {counted_since});
        run(lease.get(), "DELETE FROM sign_ups WHERE at <= $1", {counted_since});
        remove_archives(
            archives_,
            run(lease.get(),
                "DELETE FROM files WHERE expires IS NOT NULL AND expires <= $1 RETURNING archive", {now}))
            .log("expired shares");
    }
}

// ON CONFLICT without a target covers both unique columns. A clash therefore returns no row, and
// the result is empty rather than an exception.
std::optional<std::int64_t> PgStore::create_account(const std::string& username, const std::string& name_key,
                                                    const std::string& password_hash) {
    auto lease = pool_.acquire();
    // Taken when the name or its key is.
    Result made =
        run(lease.get(),
            "INSERT INTO accounts (username, name_key, password_hash, created) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT DO NOTHING RETURNING id",
            {username, name_key, password_hash, num(now_seconds())});
    if (made.rows() == 0) return std::nullopt;
    return made.integer(0, 0);
}

// Matches either an account without a name_key by its exact username, or an account by its key.
// Because false sorts before true, ORDER BY name_key IS NOT NULL lets a username-only match win
// when both rows exist.
std::optional<Store::Credentials> PgStore::find_account(const std::string& username,
                                                        const std::string& name_key) {
    auto lease = pool_.acquire();
    Result found = run(lease.get(),
                       "SELECT id, password_hash FROM accounts WHERE (username = $1 AND name_key IS NULL) OR "
                       "name_key = $2 ORDER BY name_key IS NOT NULL LIMIT 1",
                       {username, name_key});
    if (found.rows() == 0) return std::nullopt;
    return Credentials{found.integer(0, 0), found.text(0, 1)};
}

// The try is counted before its outcome is known, by inserting a row as if it had failed;
// login_succeeded deletes that row again. For example, with per_name_and_address 5 and four rows
// for the pair, the count is 4 < 5, so a row is added and its id returned, while the next try sees
// 5 and gets no id.
Store::LoginTry PgStore::reserve_login(const std::string& name_key, const std::string& address,
                                       std::int64_t window_ms, int per_name_and_address, int per_address) {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    const std::int64_t now = now_ms();
    const std::string since = num(now - window_ms);
    run(c, "BEGIN");
    // Tries from one address, on whichever instance, are counted one after another.
    run(c, "SELECT pg_advisory_xact_lock($1, hashtext($2))", {num(kLoginLock), address});
    // Counts older than the window no longer matter: the table holds one window at most.
    run(c, "DELETE FROM login_failures WHERE address = $1 AND at <= $2", {address, since});
    Result counts =
        run(c,
            "SELECT (SELECT COUNT(*) FROM login_failures WHERE name_key = $1 AND address = $2 AND at "
            "> $3), (SELECT COUNT(*) FROM login_failures WHERE address = $2 AND at > $3), (SELECT "
            "COUNT(*) FROM login_failures WHERE name_key = $1 AND at > $3)",
            {name_key, address, since});
    LoginTry out;
    auto pair = counts.integer(0, 0), from_address = counts.integer(0, 1);
    // This count is for the name from every address, unlike the two counts that limit the try.
    out.name_failures = static_cast<int>(counts.integer(0, 2));
    out.address_failed = from_address > 0;
    if (pair < per_name_and_address && from_address < per_address) {
        out.id = run(c, "INSERT INTO login_failures (name_key, address, at) VALUES ($1, $2, $3) RETURNING id",
                     {name_key, address, num(now)})
                     .integer(0, 0);
    }
    // When the commit fails, the try is neither allowed nor counted.
    if (!commit(c)) throw std::runtime_error("database: a log-in could not be counted");
    return out;
}

// Removes the reserved row together with every earlier count of this name from this address. The
// name's counts from other addresses stay.
void PgStore::login_succeeded(std::int64_t try_id, const std::string& name_key, const std::string& address) {
    auto lease = pool_.acquire();
    run(lease.get(), "DELETE FROM login_failures WHERE id = $1 OR (name_key = $2 AND address = $3)",
        {num(try_id), name_key, address});
}

// Follows the same pattern as reserve_login under its own lock class. For example, with a limit of
// 5 and five rows inside the window, it returns false and adds no row.
bool PgStore::reserve_sign_up(const std::string& address, std::int64_t window_ms, int limit) {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    const std::int64_t now = now_ms();
    run(c, "BEGIN");
    run(c, "SELECT pg_advisory_xact_lock($1, hashtext($2))", {num(kSignUpLock), address});
    run(c, "DELETE FROM sign_ups WHERE address = $1 AND at <= $2", {address, num(now - window_ms)});
    Result count = run(c, "SELECT COUNT(*) FROM sign_ups WHERE address = $1 AND at > $2",
                       {address, num(now - window_ms)});
    bool allowed = count.integer(0, 0) < limit;
    if (allowed) run(c, "INSERT INTO sign_ups (address, at) VALUES ($1, $2)", {address, num(now)});
    if (!commit(c)) throw std::runtime_error("database: a sign-up could not be counted");
    return allowed;
}

// Only the token's digest is stored, while the raw token goes back to the caller. session_account
// recomputes the digest to find the session.
std::string PgStore::create_session(std::int64_t account) {
    std::string token = new_session_token();
    auto lease = pool_.acquire();
    run(lease.get(), "INSERT INTO sessions (token_sha256, account, expires) VALUES ($1, $2, $3)",
        {token_digest(token), num(account), num(now_seconds() + limits_.session_seconds)});
    return token;
}

// An expired session fails here even before sweep deletes its row.
std::optional<Store::Account> PgStore::session_account(std::string_view token) {
    auto lease = pool_.acquire();
    Result found = run(lease.get(),
                       "SELECT accounts.id, accounts.username FROM sessions JOIN accounts ON accounts.id = "
                       "sessions.account WHERE token_sha256 = $1 AND expires > $2",
                       {token_digest(token), num(now_seconds())});
    if (found.rows() == 0) return std::nullopt;
    return Account{found.integer(0, 0), found.text(0, 1)};
}

// Records are deleted first, in the same transaction, to collect their archive numbers. The files
// are unlinked only after the commit, so a failed commit throws and keeps every file.
void PgStore::delete_account(std::int64_t account) {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    Result archives = run(c, "DELETE FROM files WHERE account = $1 RETURNING archive", {num(account)});
    // Its sessions go by the cascade.
    run(c, "DELETE FROM accounts WHERE id = $1", {num(account)});
    if (!commit(c)) throw std::runtime_error("database: the account could not be deleted");
    remove_archives(archives_, archives);
}

// The part file sits in this instance's own folder, which other instances' sweeps leave alone
// while this instance's lock is held.
std::unique_ptr<IncomingArchive> PgStore::receive() {
    return new_part(own_incoming());
}

// Ordering by seq lists the backups in the order they were added.
std::vector<StoredFile> PgStore::list_backups(std::int64_t account) {
    auto lease = pool_.acquire();
    Result list =
        run(lease.get(), "SELECT id, filename FROM files WHERE account = $1 AND kind = 'backup' ORDER BY seq",
            {num(account)});
    std::vector<StoredFile> out;
    for (int i = 0; i < list.rows(); ++i) out.push_back({list.text(i, 0), list.text(i, 1)});
    return out;
}

bool PgStore::owns_backup(std::int64_t account, const std::string& id) {
    auto lease = pool_.acquire();
    return run(lease.get(), "SELECT 1 FROM files WHERE id = $1 AND account = $2 AND kind = 'backup'",
               {id, num(account)})
               .rows() > 0;
}

std::uint64_t PgStore::usage(std::int64_t account) {
    auto lease = pool_.acquire();
    return usage_on(lease.get(), account);
}

// Only an IncomingFile made by receive can be placed; any other archive fails. An early return
// after BEGIN leaves the open transaction to the lease's give_back, which rolls it back and
// releases the row lock. Quota example: 5000 MiB used plus a 200 MiB upload exceeds 5120 MiB, so
// the result is over_quota.
Commit PgStore::add(std::int64_t account, FileKind kind, const std::string& filename,
                    IncomingArchive& archive, std::string& id) {
    auto* in = dynamic_cast<IncomingFile*>(&archive);
    if (!in) return Commit::failed;
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    // The account's row is held until the commit, so uploads of one account
    // on any instance count their quota one after another.
    if (run(c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {num(account)}).rows() == 0)
        return Commit::not_found;
    if (usage_on(c, account) + archive.size() > limits_.max_storage_bytes) return Commit::over_quota;
    // place takes the archive number's advisory lock inside this same transaction, so the lock
    // lasts until the commit.
    auto number = place(c, *in);
    if (!number) return Commit::failed;
    id = new_uuid();
    Param expires;
    // Shares expire after share_seconds; backups keep a NULL expiry.
    if (kind == FileKind::share) expires = num(now_seconds() + limits_.share_seconds);
    Placed placed(archive_path(*number));
    run(c,
        "INSERT INTO files (id, account, kind, filename, size, expires, archive) VALUES ($1, $2, $3, $4, $5, "
        "$6, $7)",
        {id, num(account), kind_name(kind), filename, num(static_cast<std::int64_t>(archive.size())), expires,
         *number});
    // Once the commit is sent, its outcome may be unknown here: whether the
    // file stays is left to the sweep, which reads the record.
    placed.keep();
    return commit(c) ? Commit::done : Commit::failed;
}

// A number drawn from the sequence is not handed out again even when the transaction rolls back,
// so a failed upload never reuses a number. The lock is taken before the file exists.
std::optional<std::string> PgStore::place(PGconn* conn, IncomingFile& archive) {
    std::string number = run(conn, "SELECT nextval('archive_ids')").text(0, 0);
    // Held until the record is committed or rolled back, so the sweep of
    // another instance leaves the file alone meanwhile.
    run(conn, "SELECT pg_advisory_xact_lock($1, hashint8($2::bigint))", {num(kArchiveLock), number});
    if (!archive.place(archive_path(number))) {
        ::unlink(archive_path(number).c_str());
        return std::nullopt;
    }
    return number;
}

// The account row is locked first, then the backup's row. The quota counts usage minus the old
// size plus the new size: 5000 MiB used, 300 MiB old, and 400 MiB new gives 5100 MiB, which is
// allowed. The record keeps its id and gets a new archive number.
Commit PgStore::replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive) {
    auto* in = dynamic_cast<IncomingFile*>(&archive);
    if (!in) return Commit::failed;
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    if (run(c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {num(account)}).rows() == 0)
        return Commit::not_found;
    Result found = run(
        c, "SELECT size, archive FROM files WHERE id = $1 AND account = $2 AND kind = 'backup' FOR UPDATE",
        {id, num(account)});
    if (found.rows() == 0) return Commit::not_found;
    auto old_size = static_cast<std::uint64_t>(found.integer(0, 0));
    const std::string old_number = found.text(0, 1);
    if (usage_on(c, account) - old_size + archive.size() > limits_.max_storage_bytes)
        return Commit::over_quota;
    auto number = place(c, *in);
    if (!number) return Commit::failed;
    Placed placed(archive_path(*number));
    run(c, "UPDATE files SET size = $1, archive = $2 WHERE id = $3",
        {num(static_cast<std::int64_t>(archive.size())), *number, id});
    placed.keep();
    if (!commit(c)) return Commit::failed;
    // Downloads that opened the old file read it to its end.
    ::unlink(archive_path(old_number).c_str());
    return Commit::done;
}

// A single autocommitted DELETE matches only this account's backup. It returns false when the id
// is missing, belongs to another account, or is a share.
bool PgStore::delete_backup(std::int64_t account, const std::string& id) {
    auto lease = pool_.acquire();
    Result removed = run(
        lease.get(), "DELETE FROM files WHERE id = $1 AND account = $2 AND kind = 'backup' RETURNING archive",
        {id, num(account)});
    remove_archives(archives_, removed);
    return removed.rows() > 0;
}

// Each round reads the record with a fresh lease and releases it before opening the file, so no
// connection is held while the archive is read. No matching record returns null. Only a missing
// file is retried, up to five rounds, and any other open error throws.
std::unique_ptr<OpenArchive> PgStore::open(const char* sql, const std::vector<std::string>& params) {
    const std::vector<Param> values(params.begin(), params.end());
    // A replace or a delete on any instance may remove the file between the
    // look-up and the open: then the record is read again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string filename, number;
        {
            auto lease = pool_.acquire();
            Result found = run(lease.get(), sql, values);
            if (found.rows() == 0) return nullptr;
            filename = found.text(0, 0);
            number = found.text(0, 1);
        }
        if (auto file = open_file(archive_path(number), filename)) return file;
        if (errno != ENOENT) {
            throw std::runtime_error("cannot open " + archive_path(number).string() + ": " +
                                     std::strerror(errno));
        }
    }
    throw std::runtime_error("an archive its record names is missing");
}

// The statement must yield filename and then archive, in the order open reads its columns.
std::unique_ptr<OpenArchive> PgStore::open_backup(std::int64_t account, const std::string& id) {
    return open("SELECT filename, archive FROM files WHERE id = $1 AND account = $2 AND kind = 'backup'",
                {id, num(account)});
}

// An expired share cannot be opened, even before sweep deletes its record.
std::unique_ptr<OpenArchive> PgStore::open_share(const std::string& id) {
    return open("SELECT filename, archive FROM files WHERE id = $1 AND kind = 'share' AND expires > $2",
                {id, num(now_seconds())});
}

// Builds a line for the log from the connection string. For example, "dbname=ov host=db port=5432
// user=sync" gives "records in PostgreSQL database ov on db:5432 as sync". Empty values are
// skipped, and any password in the string is refused.
std::string describe(const std::string& database) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.c_str(), &error);
    if (!options) {
        std::string reason = error ? error : "out of memory";
        PQfreemem(error);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw std::runtime_error("--database does not parse: " + reason);
    }
    std::string host, port, dbname, user;
    bool has_password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        std::string_view key = o->keyword;
        if (key == "password") has_password = true;
        if (key == "host" || key == "hostaddr") host = o->val;
        if (key == "port") port = o->val;
        if (key == "dbname") dbname = o->val;
        if (key == "user") user = o->val;
    }
    PQconninfoFree(options);
    if (has_password) {
        throw std::runtime_error(
            "--database holds a password; give it in PGPASSWORD, a PGPASSFILE or --database-password-file");
    }
    std::string out = "records in PostgreSQL";
    if (!dbname.empty()) out += " database " + dbname;
    if (!host.empty()) out += " on " + host + (port.empty() ? "" : ":" + port);
    if (!user.empty()) out += " as " + user;
    return out;
}

}  // namespace ov::sync::pg
