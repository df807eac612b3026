#include "pg_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "secrets.hpp"

namespace ov::sync::pg {
namespace {

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Classes of the advisory locks that make one address's counts one step at a time.
constexpr int kLoginLock = 2;
constexpr int kSignUpLock = 3;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Upload pieces are written in one call each, and download pieces read so.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// Held by the instance that creates or migrates the schema, so that two
// starting at once take turns.
constexpr std::int64_t kSchemaLock = 0x6f76'7379'6e63;  // "ovsync"

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&&) = delete;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool ok() const {
        auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int rows() const { return PQntuples(result_); }
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    std::string text(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<std::size_t>(PQgetlength(result_, row, column))};
    }
    std::int64_t integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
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
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
}

// The same, throwing when it fails.
Result run(PGconn* conn, const char* sql, const std::vector<Param>& params = {}) {
    Result result = attempt(conn, sql, params);
    if (!result.ok()) throw std::runtime_error("database: " + result.error());
    return result;
}

std::string num(std::int64_t value) {
    return std::to_string(value);
}

const char* kind_name(FileKind kind) {
    return kind == FileKind::backup ? "backup" : "share";
}

// Each step moves the schema one version on; a database is at the version of
// the steps it has had. Steps are only ever added at the end.
const std::array kMigrations = {
    R"sql(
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
)sql",
};

// An upload arrives in a file of its own that has no name (it vanishes with
// its descriptor, whatever ends the process) and goes into the database only
// when the store takes it: a slow client holds no database connection.
class PgIncoming final : public IncomingArchive {
public:
    explicit PgIncoming(int fd) : fd_(fd) { buffer_.reserve(kPiece); }
    ~PgIncoming() override { ::close(fd_); }

    bool write(const char* data, std::size_t size) override {
        if (buffer_.size() + size > kPiece && !flush()) return false;
        buffer_.insert(buffer_.end(), data, data + size);
        size_ += size;
        return buffer_.size() < kPiece || flush();
    }
    // The bytes become durable with the commit that records them.
    bool finish() override { return flush(); }
    bool disk_full() const override { return error_ == ENOSPC || error_ == EDQUOT; }

    // Writes the pieces under a new archive id inside the open transaction; the id, or nothing.
    std::optional<std::string> store(PGconn* conn) {
        Result made = attempt(conn, "SELECT nextval('archive_ids')");
        if (!made.ok()) return std::nullopt;
        std::string archive = made.text(0, 0);
        // The pieces go one after another without waiting for each answer,
        // so the server stores one while the next is on its way.
        if (PQenterPipelineMode(conn) != 1) return std::nullopt;
        bool sent = send_pieces(conn, archive);
        bool stored = sent && PQpipelineSync(conn) == 1;
        // Every answer is read, also after a failure, so the connection leaves the pipeline clean.
        for (;;) {
            PGresult* result = PQgetResult(conn);
            if (!result) {
                if (!sent) break;
                continue;
            }
            auto status = PQresultStatus(result);
            PQclear(result);
            if (status == PGRES_PIPELINE_SYNC) break;
            if (status != PGRES_COMMAND_OK) stored = false;
            if (status == PGRES_FATAL_ERROR && PQstatus(conn) != CONNECTION_OK) break;
        }
        if (PQexitPipelineMode(conn) != 1) return std::nullopt;
        return stored ? std::optional(archive) : std::nullopt;
    }

private:
    bool send_pieces(PGconn* conn, const std::string& archive) {
        std::vector<char> piece(kPiece);
        for (std::uint64_t offset = 0, n = 0; offset < size_; offset += kPiece, ++n) {
            auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - offset));
            std::size_t got = 0;
            while (got < want) {
                ssize_t r = ::pread(fd_, piece.data() + got, want - got, static_cast<off_t>(offset + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return false;
                got += static_cast<std::size_t>(r);
            }
            const std::string number = std::to_string(n);
            const char* values[] = {archive.c_str(), number.c_str(), piece.data()};
            const int lengths[] = {0, 0, static_cast<int>(want)};
            const int formats[] = {0, 0, 1};
            if (PQsendQueryParams(conn, "INSERT INTO archive_pieces (archive, n, data) VALUES ($1, $2, $3)",
                                  3, nullptr, values, lengths, formats, 0) != 1)
                return false;
        }
        return true;
    }

    bool flush() {
        if (const int failed = write_all(fd_, buffer_.data(), buffer_.size())) {
            error_ = failed;
            return false;
        }
        buffer_.clear();
        return true;
    }

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

// Reads inside the snapshot of its own transaction, so a replace or a delete
// committed meanwhile does not change or cut what it sends. One piece is held
// at a time.
class PgOpen final : public OpenArchive {
public:
    PgOpen(Pool::Lease lease, std::string archive, std::uint64_t size, std::string filename)
        : OpenArchive(size, std::move(filename)), lease_(std::move(lease)), archive_(std::move(archive)) {}

    std::ptrdiff_t read(std::uint64_t offset, char* data, std::size_t size) override {
        if (offset >= this->size()) return 0;
        auto n = static_cast<int>(offset / kPiece);
        if (n != loaded_) {
            const std::string number = std::to_string(n);
            const char* values[] = {archive_.c_str(), number.c_str()};
            Result piece(PQexecParams(lease_.get(),
                                      "SELECT data FROM archive_pieces WHERE archive = $1 AND n = $2", 2,
                                      nullptr, values, nullptr, nullptr, 1));
            if (!piece.ok() || piece.rows() != 1) return -1;
            piece_ = piece.text(0, 0);
            loaded_ = n;
        }
        std::size_t at = offset - static_cast<std::uint64_t>(n) * kPiece;
        if (at >= piece_.size()) return -1;
        std::size_t count = std::min(size, piece_.size() - at);
        std::copy_n(piece_.data() + at, count, data);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    Pool::Lease lease_;
    std::string archive_;
    int loaded_ = -1;
    std::string piece_;
};

PgIncoming* incoming(IncomingArchive& archive) {
    return dynamic_cast<PgIncoming*>(&archive);
}

std::uint64_t usage_on(PGconn* conn, std::int64_t account) {
    Result sum = run(conn,
                     "SELECT COALESCE(SUM(size), 0) FROM files WHERE account = $1 AND (expires IS NULL OR "
                     "expires > $2)",
                     {num(account), num(now_seconds())});
    return static_cast<std::uint64_t>(sum.integer(0, 0));
}

bool commit(PGconn* conn) {
    Result done = attempt(conn, "COMMIT");
    return done.ok() && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

}  // namespace

// --- Pool --------------------------------------------------------------------------

Pool::Pool(std::vector<std::string> keywords, std::vector<std::string> values, int max_connections)
    : keywords_(std::move(keywords)), values_(std::move(values)), max_(max_connections) {}

Pool::~Pool() {
    for (PGconn* conn : idle_) PQfinish(conn);
}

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
        std::string reason = conn ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw std::runtime_error("cannot connect to the database: " + reason);
    }
    return conn;
}

Pool::Lease Pool::acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!freed_.wait_for(lock, std::chrono::seconds(20), [&] { return !idle_.empty() || open_ < max_; }))
            throw std::runtime_error("database: every connection stayed busy");
        if (!idle_.empty()) {
            PGconn* conn = idle_.back();
            idle_.pop_back();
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

void Pool::give_back(PGconn* conn) {
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PQclear(PQexec(conn, "ROLLBACK"));
    bool usable = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    std::lock_guard lock(mutex_);
    if (usable) {
        idle_.push_back(conn);
    } else {
        PQfinish(conn);
        --open_;
    }
    freed_.notify_one();
}

// --- PgStore -------------------------------------------------------------------------

namespace {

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

PgStore::PgStore(const std::string& database, const std::string& password, int max_connections,
                 const Limits& limits)
    : limits_(limits),
      pool_(connection_keywords(password), connection_values(database, password), max_connections) {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    run(c, "SELECT pg_advisory_xact_lock($1)", {num(kSchemaLock)});
    run(c, "CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    Result current = run(c, "SELECT version FROM schema_version");
    std::size_t version = current.rows() ? static_cast<std::size_t>(current.integer(0, 0)) : 0;
    if (version > kMigrations.size()) {
        throw std::runtime_error("the database holds schema version " + std::to_string(version) +
                                 ", newer than this service's " + std::to_string(kMigrations.size()));
    }
    for (std::size_t step = version; step < kMigrations.size(); ++step) {
        Result applied(PQexec(c, kMigrations[step]));
        if (!applied.ok()) {
            throw std::runtime_error("database: migration to version " + std::to_string(step + 1) + ": " +
                                     applied.error());
        }
    }
    if (current.rows() == 0) {
        run(c, "INSERT INTO schema_version (version) VALUES ($1)", {num(kMigrations.size())});
    } else if (version != kMigrations.size()) {
        run(c, "UPDATE schema_version SET version = $1", {num(kMigrations.size())});
    }
    if (!commit(c)) throw std::runtime_error("database: the schema could not be committed");
}

void PgStore::sweep() {
    auto lease = pool_.acquire();
    const std::string now = num(now_seconds());
    run(lease.get(), "DELETE FROM sessions WHERE expires <= $1", {now});
    const std::string counted_since =
        num(now_ms() - std::max(limits_.login_window_seconds, std::int64_t{60}) * 1000);
    run(lease.get(), "DELETE FROM login_failures WHERE at <= $1", {counted_since});
    run(lease.get(), "DELETE FROM sign_ups WHERE at <= $1", {counted_since});
    run(lease.get(), "DELETE FROM files WHERE expires IS NOT NULL AND expires <= $1", {now});
}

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
    out.name_failures = static_cast<int>(counts.integer(0, 2));
    out.address_failed = from_address > 0;
    if (pair < per_name_and_address && from_address < per_address) {
        out.id = run(c, "INSERT INTO login_failures (name_key, address, at) VALUES ($1, $2, $3) RETURNING id",
                     {name_key, address, num(now)})
                     .integer(0, 0);
    }
    if (!commit(c)) throw std::runtime_error("database: a log-in could not be counted");
    return out;
}

void PgStore::login_succeeded(std::int64_t try_id, const std::string& name_key, const std::string& address) {
    auto lease = pool_.acquire();
    run(lease.get(), "DELETE FROM login_failures WHERE id = $1 OR (name_key = $2 AND address = $3)",
        {num(try_id), name_key, address});
}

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

std::string PgStore::create_session(std::int64_t account) {
    std::string token = new_session_token();
    auto lease = pool_.acquire();
    run(lease.get(), "INSERT INTO sessions (token_sha256, account, expires) VALUES ($1, $2, $3)",
        {token_digest(token), num(account), num(now_seconds() + limits_.session_seconds)});
    return token;
}

std::optional<Store::Account> PgStore::session_account(std::string_view token) {
    auto lease = pool_.acquire();
    Result found = run(lease.get(),
                       "SELECT accounts.id, accounts.username FROM sessions JOIN accounts ON accounts.id = "
                       "sessions.account WHERE token_sha256 = $1 AND expires > $2",
                       {token_digest(token), num(now_seconds())});
    if (found.rows() == 0) return std::nullopt;
    return Account{found.integer(0, 0), found.text(0, 1)};
}

void PgStore::delete_account(std::int64_t account) {
    auto lease = pool_.acquire();
    // Sessions, files and their archives' pieces go by the cascade.
    run(lease.get(), "DELETE FROM accounts WHERE id = $1", {num(account)});
}

std::unique_ptr<IncomingArchive> PgStore::receive() {
    const char* dir = std::getenv("TMPDIR");
    int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<PgIncoming>(fd);
}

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

Commit PgStore::add(std::int64_t account, FileKind kind, const std::string& filename,
                    IncomingArchive& archive, std::string& id) {
    PgIncoming* in = incoming(archive);
    if (!in) return Commit::failed;
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    // The account's row is held until the commit, so uploads of one account
    // on any instance count their quota one after another.
    if (run(c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {num(account)}).rows() == 0)
        return Commit::not_found;
    if (usage_on(c, account) + archive.size() > limits_.max_storage_bytes) return Commit::over_quota;
    auto pieces = in->store(c);
    if (!pieces) return Commit::failed;
    id = new_uuid();
    Param expires;
    if (kind == FileKind::share) expires = num(now_seconds() + limits_.share_seconds);
    run(c,
        "INSERT INTO files (id, account, kind, filename, size, expires, archive) VALUES ($1, $2, $3, $4, $5, "
        "$6, $7)",
        {id, num(account), kind_name(kind), filename, num(static_cast<std::int64_t>(archive.size())), expires,
         *pieces});
    return commit(c) ? Commit::done : Commit::failed;
}

Commit PgStore::replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive) {
    PgIncoming* in = incoming(archive);
    if (!in) return Commit::failed;
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN");
    if (run(c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {num(account)}).rows() == 0)
        return Commit::not_found;
    Result found =
        run(c, "SELECT size FROM files WHERE id = $1 AND account = $2 AND kind = 'backup' FOR UPDATE",
            {id, num(account)});
    if (found.rows() == 0) return Commit::not_found;
    auto old_size = static_cast<std::uint64_t>(found.integer(0, 0));
    if (usage_on(c, account) - old_size + archive.size() > limits_.max_storage_bytes)
        return Commit::over_quota;
    auto pieces = in->store(c);
    if (!pieces) return Commit::failed;
    // The trigger removes the archive this one replaces.
    run(c, "UPDATE files SET size = $1, archive = $2 WHERE id = $3",
        {num(static_cast<std::int64_t>(archive.size())), *pieces, id});
    return commit(c) ? Commit::done : Commit::failed;
}

bool PgStore::delete_backup(std::int64_t account, const std::string& id) {
    auto lease = pool_.acquire();
    return run(lease.get(), "DELETE FROM files WHERE id = $1 AND account = $2 AND kind = 'backup'",
               {id, num(account)})
               .changed() > 0;
}

std::unique_ptr<OpenArchive> PgStore::open(const char* sql, const std::vector<std::string>& params) {
    auto lease = pool_.acquire();
    PGconn* c = lease.get();
    run(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::vector<Param> values(params.begin(), params.end());
    Result found = run(c, sql, values);
    if (found.rows() == 0) return nullptr;
    return std::make_unique<PgOpen>(std::move(lease), found.text(0, 2),
                                    static_cast<std::uint64_t>(found.integer(0, 1)), found.text(0, 0));
}

std::unique_ptr<OpenArchive> PgStore::open_backup(std::int64_t account, const std::string& id) {
    return open(
        "SELECT filename, size, archive FROM files WHERE id = $1 AND account = $2 AND kind = 'backup'",
        {id, num(account)});
}

std::unique_ptr<OpenArchive> PgStore::open_share(const std::string& id) {
    return open("SELECT filename, size, archive FROM files WHERE id = $1 AND kind = 'share' AND expires > $2",
                {id, num(now_seconds())});
}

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
