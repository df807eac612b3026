#include "services/sql_connection.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <limits>

#include "services/sql_value.hpp"

namespace ov {

namespace {

constexpr std::size_t kStatementCacheSize = 100;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxBoundParameters = 32766;

// Refuses what the application never does and what lets a statement reach past its own rows: other
// files, hand-made virtual tables (the fts3 tokenizer hook takes a raw function pointer), and
// edits of the schema table itself.
int authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_CREATE_VTABLE:
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            return arg2 && sqlite3_stricmp(arg2, "fts3_tokenizer") == 0 ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_PRAGMA:
            return arg1 && sqlite3_stricmp(arg1, "writable_schema") == 0 ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

std::optional<Error> exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Error{database_error(db)};
    return std::nullopt;
}

}  // namespace

std::optional<StatementCache::Entry> StatementCache::take(std::string_view sql) {
    const auto it = index_.find(sql);
    if (it == index_.end()) return std::nullopt;
    Entry e = std::move(*it->second);
    lru_.erase(it->second);
    index_.erase(it);
    return e;
}

void StatementCache::put(Entry e) {
    sqlite3_reset(e.stmt.get());
    sqlite3_clear_bindings(e.stmt.get());
    if (index_.contains(e.sql)) return;
    lru_.push_front(std::move(e));
    index_.emplace(lru_.front().sql, lru_.begin());
    if (lru_.size() > kStatementCacheSize) {
        index_.erase(lru_.back().sql);
        lru_.pop_back();
    }
}

Connection::Opened Connection::open(const std::filesystem::path& file, bool is_new) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) {
        if (!db) {
            return Error{"error returned from database: (code: " + std::to_string(rc) + ") " +
                         sqlite3_errstr(rc)};
        }
        return Error{database_error(db.get())};
    }
    if (auto e = configure(db.get(), is_new)) return *e;
    return std::unique_ptr<Connection>(new Connection(std::move(db)));
}

void Connection::reopen_if_writable(std::unique_ptr<Connection>& conn) {
    sqlite3* db = conn->handle();
    if (sqlite3_db_readonly(db, "main") != 1 || sqlite3_get_autocommit(db) == 0) return;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file || ::faccessat(AT_FDCWD, file, W_OK, AT_EACCESS) != 0) return;
    auto reopened = open(file, false);
    if (auto* fresh = std::get_if<std::unique_ptr<Connection>>(&reopened)) conn = std::move(*fresh);
}

Connection::Connection(SqlitePtr db) : db_(std::move(db)) {
    // Takes the place of the automatic checkpoint: the worker folds the log when idle.
    sqlite3_wal_hook(db_.get(), &Connection::committed, this);
}

int Connection::committed(void* self, sqlite3* /*db*/, const char* /*schema*/, int frames) {
    auto* connection = static_cast<Connection*>(self);
    connection->wal_frames_ = frames;
    if (frames >= kEagerCheckpointFrames) connection->checkpoint();
    return SQLITE_OK;
}

void Connection::checkpoint() {
    int log = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded) ==
            SQLITE_OK &&
        log == folded)
        wal_frames_ = 0;
}

std::optional<Error> Connection::configure(sqlite3* db, bool is_new) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, kMaxBoundParameters);
    // ATTACH is refused below anyway; no attached database is ever wanted.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    if (auto e = exec(db,
                      "PRAGMA foreign_keys = ON;"
                      "PRAGMA recursive_triggers = OFF;"
                      "PRAGMA synchronous = FULL;"))
        return e;
    // Reading the schema here makes a file that is no database fail the load, not a later statement.
    if (auto e = exec(db, is_new ? "PRAGMA journal_mode = WAL" : "SELECT 1 FROM sqlite_schema LIMIT 1"))
        return e;
    sqlite3_set_authorizer(db, authorize, nullptr);
    return std::nullopt;
}

std::optional<Error> Connection::run(std::string_view query, const Json& values, const RowSink* rows,
                                     std::int64_t& changes, std::int64_t& last_id) {
    std::size_t bare_taken = 0;
    std::string_view rest = query;
    while (!rest.empty()) {
        auto prepared = take(rest);
        if (auto* e = std::get_if<Error>(&prepared)) return *e;
        auto entry = std::move(std::get<StatementCache::Entry>(prepared));
        const std::size_t consumed = entry.consumed;
        if (!entry.stmt) {  // only blanks or comments left, or a lone ";"
            if (consumed == 0) break;
            rest.remove_prefix(consumed);
            continue;
        }
        auto e = step_all(entry.stmt.get(), values, bare_taken, rows, changes, last_id);
        cache_.put(std::move(entry));
        if (e) return e;
        rest.remove_prefix(consumed);
    }
    return std::nullopt;
}

std::variant<StatementCache::Entry, Error> Connection::take(std::string_view rest) {
    if (auto cached = cache_.take(rest)) return std::move(*cached);
    if (rest.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return Error{"error returned from database: (code: 18) string or blob too big"};
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_.get(), rest.data(), static_cast<int>(rest.size()), SQLITE_PREPARE_PERSISTENT,
                           &raw, &tail) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return Error{database_error(db_.get())};
    }
    const auto consumed = static_cast<std::size_t>(tail - rest.data());
    return StatementCache::Entry{std::string(rest), StatementPtr(raw), consumed};
}

std::optional<Error> Connection::step_all(sqlite3_stmt* stmt, const Json& values, std::size_t& bare_taken,
                                          const RowSink* rows, std::int64_t& changes, std::int64_t& last_id) {
    if (auto e = bind_parameters(stmt, values, bare_taken)) return e;
    const std::int64_t total_before = sqlite3_total_changes64(db_.get());
    // Names are read after the first step: a schema change since the statement was cached
    // re-prepares it there, and "*" may stand for other columns now.
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return Error{database_error(db_.get())};
        if (!rows) continue;
        if (auto e = (*rows)(stmt, first)) return e;
    }
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE,
    // so it only speaks for this statement when this one changed anything.
    if (sqlite3_total_changes64(db_.get()) != total_before) changes += sqlite3_changes64(db_.get());
    last_id = sqlite3_last_insert_rowid(db_.get());
    return std::nullopt;
}

}  // namespace ov
