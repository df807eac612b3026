/*
 * Keeps accounts, sessions, log-in and sign-up attempt records in one SQLite database, and stores
 * each uploaded archive as a file under data/archives named by its record's id. The constructor
 * prepares the directories, opens the database in WAL mode, applies the schema, fills missing name
 * keys, deletes leftover files and sweeps expired rows, in that order. After construction, each
 * method that touches the database holds mutex_, and the *_locked helpers expect their caller to
 * hold it already. An upload is first written by receive() into incoming as a .part file; add or
 * replace_backup then moves it into archives under the lock and records it.
 */
#include "sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "names.hpp"
#include "secrets.hpp"

namespace ov::sync {
namespace fs = std::filesystem;
namespace {

// Milliseconds since the Unix epoch, used for the login_failures and sign_ups times; session and
// file expiries use now_seconds, so the two must not be compared with each other.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Adds the connection's latest SQLite error message; being noreturn lets callers such as step end
// without a return.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// One prepared statement, bound by position, finalised on scope exit.
class Statement {
public:
    // A length of -1 reads up to the terminating NUL, and only the first SQL statement is
    // compiled, so strings holding several statements go through exec instead. On failure SQLite
    // leaves stmt_ null and the throw skips the destructor.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
    }
    // Finalising a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    // Copies are deleted so that one handle is never finalised twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positions start at 1; a parameter left unbound is NULL, which add relies on to give backups
    // no expiry.
    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so views of temporaries such as
        // token_digest's result may die before the step.
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Any other result code throws; fail never returns.
        fail(db_, "step");
    }
    // Steps once; the extended result code.
    int run() {
        // Used for statements that yield no rows. It does not throw; the extended code lets
        // create_account tell SQLITE_CONSTRAINT_UNIQUE apart from other failures.
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    // Column positions start at 0, unlike bind.
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        // A NULL column gives a null pointer and becomes an empty string; the length comes from
        // column_bytes, so embedded NUL bytes are kept.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, "exec");
}

// IF NOT EXISTS lets this run at each start against an existing database, but it adds no column to
// an existing table. files.seq keeps upload order, files.id names the archive file, and expires
// stays NULL for backups. The cascades work only with foreign_keys on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created INTEGER NOT NULL,
    name_key TEXT
);
CREATE TABLE IF NOT EXISTS sessions (
    token_sha256 TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account);
CREATE TABLE IF NOT EXISTS files (
    seq INTEGER PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('backup', 'share')),
    filename TEXT NOT NULL,
    size INTEGER NOT NULL,
    expires INTEGER
);
CREATE INDEX IF NOT EXISTS files_account ON files(account);
CREATE TABLE IF NOT EXISTS login_failures (
    id INTEGER PRIMARY KEY,
    name_key TEXT NOT NULL,
    address TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_pair ON login_failures(name_key, address, at);
CREATE INDEX IF NOT EXISTS login_failures_address ON login_failures(address, at);
CREATE INDEX IF NOT EXISTS login_failures_at ON login_failures(at);
CREATE TABLE IF NOT EXISTS sign_ups (
    id INTEGER PRIMARY KEY,
    address TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sign_ups_address ON sign_ups(address, at);
)sql";

// The key of every name, added to databases made before names were
// compared by it; made unique once every key is filled in.
constexpr const char* kNameKeyIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS accounts_name_key ON accounts(name_key)";

// Must yield exactly the two values allowed by the CHECK on files.kind.
const char* kind_name(FileKind kind) {
    return kind == FileKind::backup ? "backup" : "share";
}

}  // namespace

// --- SqliteStore ---------------------------------------------------------------

SqliteStore::SqliteStore(const fs::path& data, const Limits& limits)
    : archives_(data / "archives"), incoming_(data / "incoming"), limits_(limits) {
    // incoming is created only if archives succeeded, so ec holds the first error.
    std::error_code ec;
    fs::create_directories(archives_, ec);
    if (!ec) fs::create_directories(incoming_, ec);
    if (ec) throw std::runtime_error("cannot create " + data.string() + ": " + ec.message());
    ::chmod(data.c_str(), 0700);

    if (sqlite3_open_v2((data / "sync.db").c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // A failed open can still return a handle carrying the message; only a failed allocation
        // leaves db_ null. Closing a null handle does nothing.
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the database: " + reason);
    }
    // Waits up to 5000 ms for locks held by other connections before a statement reports
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // foreign_keys applies per connection and must be set for the ON DELETE CASCADE clauses to
        // take effect.
        exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        exec(db_, kSchema);
        // The order matters: on an older database the schema leaves accounts without name_key, the
        // migration adds and fills it, and only then can the unique index be built. The migration
        // leaves duplicate keys NULL, and several NULLs do not break uniqueness.
        migrate_name_keys();
        exec(db_, kNameKeyIndex);
    } catch (...) {
        // A throwing constructor runs no destructor, so the handle is closed here.
        sqlite3_close(db_);
        throw;
    }
    remove_orphans();
    sweep();
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

// Archive files are named by the record id plus ".zip"; remove_orphans matches names in the same
// form.
fs::path SqliteStore::archive_path(const std::string& id) const {
    return archives_ / (id + ".zip");
}

// Accounts made before names were compared by their key get it here, the
// first registered first. A later look-alike (its key already taken) keeps
// no key: it still logs in by its exact name, and its name stays as it is.
void SqliteStore::migrate_name_keys() {
    // Example: if accounts 3 and 7 map to the same key, id 3 is handled first and gets the key,
    // while 7 keeps NULL and is found by find_account's exact-name query.
    bool has_column = false;
    {
        Statement columns(db_, "SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'name_key'");
        has_column = columns.step();
    }
    // Databases made before the column existed get it here.
    if (!has_column) exec(db_, "ALTER TABLE accounts ADD COLUMN name_key TEXT");
    // Rows are collected first so the read statement is finished before the updates run.
    std::vector<std::pair<std::int64_t, std::string>> missing;
    {
        Statement rows(db_, "SELECT id, username FROM accounts WHERE name_key IS NULL ORDER BY id");
        while (rows.step()) missing.emplace_back(rows.integer(0), rows.text(1));
    }
    if (missing.empty()) return;
    // IMMEDIATE takes the write lock at once, so all keys are assigned in one commit.
    exec(db_, "BEGIN IMMEDIATE");
    try {
        for (const auto& [id, username] : missing) {
            auto key = name_key(username);
            // A name with no key, or an empty one, stays NULL and logs in by its exact name.
            if (!key || key->empty()) continue;
            // Inside the same transaction this also sees keys assigned earlier in this loop, so
            // the lowest id wins.
            Statement taken(db_, "SELECT 1 FROM accounts WHERE name_key = ?");
            if (taken.bind(1, *key).step()) continue;
            Statement(db_, "UPDATE accounts SET name_key = ? WHERE id = ?").bind(1, *key).bind(2, id).run();
        }
        exec(db_, "COMMIT");
    } catch (...) {
        // The rollback's own error is ignored so that the original exception is rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// What a crash can leave: partial uploads, and archives whose record never
// got written or was already deleted.
void SqliteStore::remove_orphans() {
    // With an error code the iterators end quietly if a directory cannot be read.
    std::error_code ec;
    Removed uploads, orphans;
    // Runs only from the constructor, before any upload can be in flight, so every entry in
    // incoming is treated as unfinished.
    for (const auto& entry : fs::directory_iterator(incoming_, ec)) uploads.remove(entry.path());
    std::set<std::string> known;
    {
        Statement all(db_, "SELECT id FROM files");
        while (all.step()) known.insert(all.text(0) + ".zip");
    }
    for (const auto& entry : fs::directory_iterator(archives_, ec)) {
        // Any entry that is not an id from the table plus ".zip", including unrelated files, is
        // removed.
        if (!known.contains(entry.path().filename().string())) orphans.remove(entry.path());
    }
    uploads.log("unfinished uploads");
    orphans.log("archives that no record names");
}

// Rows are deleted under the lock; the expired shares' files are removed after it is released.
void SqliteStore::sweep() {
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex_);
        std::int64_t now = now_seconds();
        Statement(db_, "DELETE FROM sessions WHERE expires <= ?").bind(1, now).run();
        // Keeps at least 60 seconds of attempt records even when the log-in window is shorter: a
        // 30 s window gives a cutoff of now − 60000 ms. sign_ups is cut at the same point.
        std::int64_t counted_since =
            now_ms() - std::max(limits_.login_window_seconds, std::int64_t{60}) * 1000;
        Statement(db_, "DELETE FROM login_failures WHERE at <= ?").bind(1, counted_since).run();
        Statement(db_, "DELETE FROM sign_ups WHERE at <= ?").bind(1, counted_since).run();
        // RETURNING yields the ids of the deleted rows so their archives can be removed
        // afterwards.
        Statement expired(db_, "DELETE FROM files WHERE expires IS NOT NULL AND expires <= ? RETURNING id");
        expired.bind(1, now);
        while (expired.step()) gone.push_back(expired.text(0));
    }
    Removed expired;
    for (const auto& id : gone) expired.remove(archive_path(id));
    expired.log("expired shares");
}

// username and name_key are both UNIQUE, so a clash on either returns nullopt; any other failure
// throws. The result is the new row id.
std::optional<std::int64_t> SqliteStore::create_account(const std::string& username,
                                                        const std::string& name_key,
                                                        const std::string& password_hash) {
    std::lock_guard lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO accounts (username, name_key, password_hash, created) VALUES (?, ?, ?, ?)");
    int rc = insert.bind(1, username).bind(2, name_key).bind(3, password_hash).bind(4, now_seconds()).run();
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return std::nullopt;
    if (rc != SQLITE_OK) fail(db_, "create account");
    return sqlite3_last_insert_rowid(db_);
}

// First looks for an account that has no key, matched by its exact name; these are the look-alikes
// the migration left without one. Otherwise the account is found by its key.
std::optional<Store::Credentials> SqliteStore::find_account(const std::string& username,
                                                            const std::string& name_key) {
    std::lock_guard lock(mutex_);
    {
        Statement exact(db_,
                        "SELECT id, password_hash FROM accounts WHERE username = ? AND name_key IS NULL");
        if (exact.bind(1, username).step()) return Credentials{exact.integer(0), exact.text(1)};
    }
    Statement find(db_, "SELECT id, password_hash FROM accounts WHERE name_key = ?");
    find.bind(1, name_key);
    if (!find.step()) return std::nullopt;
    return Credentials{find.integer(0), find.text(1)};
}

// Records a failure before the password is checked; login_succeeded deletes it again. Example:
// with per_name_and_address 5, four earlier failures still allow a try and insert a fifth row,
// while five refuse it and out.id is not set.
Store::LoginTry SqliteStore::reserve_login(const std::string& name_key, const std::string& address,
                                           std::int64_t window_ms, int per_name_and_address,
                                           int per_address) {
    std::lock_guard lock(mutex_);
    std::int64_t now = now_ms(), since = now - window_ms;
    LoginTry out;
    exec(db_, "BEGIN IMMEDIATE");
    try {
        // Counts older than the window no longer matter: the table holds one window at most.
        Statement(db_, "DELETE FROM login_failures WHERE at <= ?").bind(1, since).run();
        // Binds the arguments in order from position 1 through the fold expression; COUNT(*)
        // always yields one row, so step's result is not checked.
        auto count = [&](const char* sql, auto... values) {
            Statement s(db_, sql);
            int index = 0;
            (s.bind(++index, values), ...);
            s.step();
            return static_cast<int>(s.integer(0));
        };
        int pair = count("SELECT COUNT(*) FROM login_failures WHERE name_key = ? AND address = ? AND at > ?",
                         std::string_view(name_key), std::string_view(address), since);
        int from_address = count("SELECT COUNT(*) FROM login_failures WHERE address = ? AND at > ?",
                                 std::string_view(address), since);
        // Counts across every address and does not refuse the try here; it is only reported to the
        // caller.
        out.name_failures = count("SELECT COUNT(*) FROM login_failures WHERE name_key = ? AND at > ?",
                                  std::string_view(name_key), since);
        // True when this address has any failure within the window.
        out.address_failed = from_address > 0;
        if (pair < per_name_and_address && from_address < per_address) {
            Statement insert(db_, "INSERT INTO login_failures (name_key, address, at) VALUES (?, ?, ?)");
            if (insert.bind(1, name_key).bind(2, address).bind(3, now).run() != SQLITE_OK)
                fail(db_, "reserve log-in");
            out.id = sqlite3_last_insert_rowid(db_);
        }
        exec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return out;
}

// Deletes the reserved row and every failure of this name from this address; failures of the name
// from other addresses remain.
void SqliteStore::login_succeeded(std::int64_t try_id, const std::string& name_key,
                                  const std::string& address) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM login_failures WHERE id = ? OR (name_key = ? AND address = ?)")
        .bind(1, try_id)
        .bind(2, name_key)
        .bind(3, address)
        .run();
}

// The count and the insert share one IMMEDIATE transaction, so another connection cannot slip a
// row in between. Example: with a limit of 3 and 3 rows in the window, it returns false and
// inserts nothing.
bool SqliteStore::reserve_sign_up(const std::string& address, std::int64_t window_ms, int limit) {
    std::lock_guard lock(mutex_);
    std::int64_t now = now_ms();
    exec(db_, "BEGIN IMMEDIATE");
    try {
        Statement(db_, "DELETE FROM sign_ups WHERE at <= ?").bind(1, now - window_ms).run();
        Statement count(db_, "SELECT COUNT(*) FROM sign_ups WHERE address = ? AND at > ?");
        count.bind(1, address).bind(2, now - window_ms).step();
        bool allowed = count.integer(0) < limit;
        if (allowed && Statement(db_, "INSERT INTO sign_ups (address, at) VALUES (?, ?)")
                               .bind(1, address)
                               .bind(2, now)
                               .run() != SQLITE_OK)
            fail(db_, "reserve sign-up");
        exec(db_, "COMMIT");
        return allowed;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The token is made before locking, and only its digest is stored, so the database never holds the
// token itself.
std::string SqliteStore::create_session(std::int64_t account) {
    std::string token = new_session_token();
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO sessions (token_sha256, account, expires) VALUES (?, ?, ?)");
    if (insert.bind(1, token_digest(token))
            .bind(2, account)
            .bind(3, now_seconds() + limits_.session_seconds)
            .run() != SQLITE_OK)
        fail(db_, "create session");
    return token;
}

// The expires check rejects sessions that have lapsed but have not yet been swept.
std::optional<Store::Account> SqliteStore::session_account(std::string_view token) {
    std::string digest = token_digest(token);
    std::lock_guard lock(mutex_);
    Statement find(db_,
                   "SELECT accounts.id, accounts.username FROM sessions JOIN accounts ON accounts.id = "
                   "sessions.account WHERE token_sha256 = ? AND expires > ?");
    find.bind(1, digest).bind(2, now_seconds());
    if (!find.step()) return std::nullopt;
    return Account{find.integer(0), find.text(1)};
}

// Files are deleted explicitly with RETURNING to learn which archives to unlink; the cascade would
// remove them without reporting the ids.
void SqliteStore::delete_account(std::int64_t account) {
    std::vector<std::string> ids;
    {
        std::lock_guard lock(mutex_);
        exec(db_, "BEGIN IMMEDIATE");
        try {
            Statement files(db_, "DELETE FROM files WHERE account = ? RETURNING id");
            files.bind(1, account);
            while (files.step()) ids.push_back(files.text(0));
            Statement(db_, "DELETE FROM sessions WHERE account = ?").bind(1, account).run();
            if (Statement(db_, "DELETE FROM accounts WHERE id = ?").bind(1, account).run() != SQLITE_OK)
                fail(db_, "delete account");
            exec(db_, "COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Removed under the lock, so a replace that waits for it finds no record afterwards.
        for (const auto& id : ids) ::unlink(archive_path(id).c_str());
    }
    // Runs after the lock is released and makes the unlinks durable.
    sync_directory(archives_);
}

// O_EXCL with a fresh uuid name never opens an existing file; nullptr means the file could not be
// created. No lock is needed because no database work is done.
std::unique_ptr<IncomingArchive> SqliteStore::receive() {
    fs::path path = incoming_ / (new_uuid() + ".part");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<IncomingFile>(std::move(path), fd);
}

std::vector<StoredFile> SqliteStore::list_backups(std::int64_t account) {
    std::lock_guard lock(mutex_);
    // seq ascends with insertion, so backups are listed in upload order.
    Statement list(db_, "SELECT id, filename FROM files WHERE account = ? AND kind = 'backup' ORDER BY seq");
    list.bind(1, account);
    std::vector<StoredFile> out;
    while (list.step()) out.push_back({list.text(0), list.text(1)});
    return out;
}

bool SqliteStore::owns_backup(std::int64_t account, const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT 1 FROM files WHERE id = ? AND account = ? AND kind = 'backup'");
    return find.bind(1, id).bind(2, account).step();
}

std::uint64_t SqliteStore::usage(std::int64_t account) {
    std::lock_guard lock(mutex_);
    return usage_locked(account);
}

// The caller must hold mutex_. Shares past their expiry count for nothing even before sweep
// deletes them.
std::uint64_t SqliteStore::usage_locked(std::int64_t account) {
    Statement sum(
        db_,
        "SELECT COALESCE(SUM(size), 0) FROM files WHERE account = ? AND (expires IS NULL OR expires > ?)");
    sum.bind(1, account).bind(2, now_seconds());
    sum.step();
    return static_cast<std::uint64_t>(sum.integer(0));
}

// Only an IncomingFile can be placed; any other IncomingArchive makes add and replace_backup
// return Commit::failed.
bool SqliteStore::place_locked(IncomingArchive& incoming, const std::string& id) {
    auto* archive = dynamic_cast<IncomingFile*>(&incoming);
    return archive && archive->place(archive_path(id));
}

// Order: account exists, quota, then move the file, then insert the row. Example: with a 100 MB
// limit, 90 MB used and a 15 MB archive, it returns over_quota. If the insert fails the placed
// file is unlinked; a crash between these steps is cleaned up by remove_orphans at the next start.
Commit SqliteStore::add(std::int64_t account, FileKind kind, const std::string& filename,
                        IncomingArchive& archive, std::string& id) {
    std::lock_guard lock(mutex_);
    {
        Statement alive(db_, "SELECT 1 FROM accounts WHERE id = ?");
        if (!alive.bind(1, account).step()) return Commit::not_found;
    }
    if (usage_locked(account) + archive.size() > limits_.max_storage_bytes) return Commit::over_quota;
    id = new_uuid();
    if (!place_locked(archive, id)) return Commit::failed;
    Statement insert(
        db_, "INSERT INTO files (id, account, kind, filename, size, expires) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, id)
        .bind(2, account)
        .bind(3, kind_name(kind))
        .bind(4, filename)
        .bind(5, static_cast<std::int64_t>(archive.size()));
    // Backups leave position 6 unbound, so their expires is NULL and they never expire.
    if (kind == FileKind::share) insert.bind(6, now_seconds() + limits_.share_seconds);
    if (insert.run() != SQLITE_OK) {
        ::unlink(archive_path(id).c_str());
        return Commit::failed;
    }
    return Commit::done;
}

// The new archive is placed over the file of the same id, and the quota counts the new size in
// place of the old one. Example: 90 MB used, old size 20, new size 25 gives 95 against a limit of
// 100. usage_locked includes this backup, since backups never expire, so the subtraction cannot
// wrap.
Commit SqliteStore::replace_backup(std::int64_t account, const std::string& id, IncomingArchive& archive) {
    std::lock_guard lock(mutex_);
    std::uint64_t old_size = 0;
    {
        Statement find(db_, "SELECT size FROM files WHERE id = ? AND account = ? AND kind = 'backup'");
        if (!find.bind(1, id).bind(2, account).step()) return Commit::not_found;
        old_size = static_cast<std::uint64_t>(find.integer(0));
    }
    if (usage_locked(account) - old_size + archive.size() > limits_.max_storage_bytes)
        return Commit::over_quota;
    if (!place_locked(archive, id)) return Commit::failed;
    Statement update(db_, "UPDATE files SET size = ? WHERE id = ?");
    if (update.bind(1, static_cast<std::int64_t>(archive.size())).bind(2, id).run() != SQLITE_OK)
        return Commit::failed;
    return Commit::done;
}

// sqlite3_changes reports whether a row matched, and the file is unlinked only then.
bool SqliteStore::delete_backup(std::int64_t account, const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM files WHERE id = ? AND account = ? AND kind = 'backup'");
    remove.bind(1, id).bind(2, account).run();
    if (sqlite3_changes(db_) == 0) return false;
    ::unlink(archive_path(id).c_str());
    return true;
}

// Called with the lock held, so a delete cannot unlink the file between the lookup and the open.
std::unique_ptr<OpenArchive> SqliteStore::open_locked(const std::string& id, const std::string& filename) {
    return open_file(archive_path(id), filename);
}

std::unique_ptr<OpenArchive> SqliteStore::open_backup(std::int64_t account, const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT filename FROM files WHERE id = ? AND account = ? AND kind = 'backup'");
    if (!find.bind(1, id).bind(2, account).step()) return nullptr;
    return open_locked(id, find.text(0));
}

// Needs no account: any holder of the id can open a share until its expiry, even one that has not
// yet been swept.
std::unique_ptr<OpenArchive> SqliteStore::open_share(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT filename FROM files WHERE id = ? AND kind = 'share' AND expires > ?");
    if (!find.bind(1, id).bind(2, now_seconds()).step()) return nullptr;
    return open_locked(id, find.text(0));
}

}  // namespace ov::sync
