#pragma once
// One connection to one database file: opened and configured as every
// project's is, its prepared statements cached, its statements stepped and
// its write-ahead log folded when it has grown.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "bridge/bridge.hpp"
#include "services/sqlite_ptr.hpp"

namespace ov {

// Frames of the write-ahead log from which it is folded into the database
// (SQLite's own automatic checkpoint starts at 1000): once the queue has been
// idle for kIdleCheckpoint, so a large write (a picked photo) replies without
// waiting for the fold, or at once in the commit that grows it past
// kEagerCheckpointFrames, so a queue that never idles keeps a bounded log.
inline constexpr int kIdleCheckpointFrames = 1000;
inline constexpr int kEagerCheckpointFrames = 16 * kIdleCheckpointFrames;
inline constexpr std::chrono::milliseconds kIdleCheckpoint{250};

// Where a statement's rows go, each as the statement stands on it; `first` for the statement's
// first row. What it answers fails the statement.
using RowSink = std::function<std::optional<Error>(sqlite3_stmt* stmt, bool first)>;

// The most recently used prepared statements of one connection, keyed by the
// query text they were prepared from. A statement is taken out while it runs
// and put back reset, so nothing in the cache is ever in use.
class StatementCache {
public:
    struct Entry {
        std::string sql;
        StatementPtr stmt;
        std::size_t consumed = 0;  // bytes of `sql` the statement covers
    };

    std::optional<Entry> take(std::string_view sql);
    void put(Entry e);

private:
    std::list<Entry> lru_;
    // Keys view the texts held by the list's nodes, which never move.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

class Connection {
public:
    using Opened = std::variant<std::unique_ptr<Connection>, Error>;

    // Opens `file` (created when missing, in WAL mode when `is_new`), never through a link at its end.
    static Opened open(const std::filesystem::path& file, bool is_new);

    // The engine opens a file it may not write read-only, and a connection so opened stays so:
    // once the file can be written again (its mode or its mount mended), it is opened anew, so
    // the next try of a failed save stores it. Not inside a transaction, which the new connection
    // would not have.
    static void reopen_if_writable(std::unique_ptr<Connection>& conn);

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_.get(); }

    // Whether the log has grown enough since the last fold to fold it when the queue is idle.
    bool log_grown() const { return wal_frames_ >= kIdleCheckpointFrames; }

    // Folds what it can of the log into the database without waiting for
    // readers of other processes; what a reader still needs stays for the next fold.
    void checkpoint();

    // Runs every statement of `query` in turn; rows go to `rows` when given.
    std::optional<Error> run(std::string_view query, const Json& values, const RowSink* rows,
                             std::int64_t& changes, std::int64_t& last_id);

private:
    explicit Connection(SqlitePtr db);

    static int committed(void* self, sqlite3* db, const char* schema, int frames);
    static std::optional<Error> configure(sqlite3* db, bool is_new);

    std::variant<StatementCache::Entry, Error> take(std::string_view rest);
    std::optional<Error> step_all(sqlite3_stmt* stmt, const Json& values, std::size_t& bare_taken,
                                  const RowSink* rows, std::int64_t& changes, std::int64_t& last_id);

    // Declared first so the cached statements are finalised before the connection closes.
    SqlitePtr db_;
    StatementCache cache_;
    int wal_frames_ = 0;  // frames in the log at the last commit, 0 once folded
};

}  // namespace ov
