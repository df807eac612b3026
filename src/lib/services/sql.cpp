#include "services/sql.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

#include "bridge/json_text.hpp"
#include "services/args.hpp"
#include "services/file_io.hpp"
#include "services/sql_answer.hpp"
#include "services/sql_value.hpp"
#include "services/sqlite_ptr.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"

namespace ov {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStatementCacheSize = 100;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxBoundParameters = 32766;
// Frames of the write-ahead log from which it is folded into the database
// (SQLite's own automatic checkpoint starts at 1000): once the queue has been
// idle for kIdleCheckpoint, so a large write (a picked photo) replies without
// waiting for the fold, or at once in the commit that grows it past
// kEagerCheckpointFrames, so a queue that never idles keeps a bounded log.
constexpr int kIdleCheckpointFrames = 1000;
constexpr int kEagerCheckpointFrames = 16 * kIdleCheckpointFrames;
constexpr std::chrono::milliseconds kIdleCheckpoint{250};
constexpr std::string_view kClosedPool = "attempted to acquire a connection on a closed pool";

template <typename T>
using Result = std::variant<T, Error>;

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

    std::optional<Entry> take(std::string_view sql) {
        const auto it = index_.find(sql);
        if (it == index_.end()) return std::nullopt;
        Entry e = std::move(*it->second);
        lru_.erase(it->second);
        index_.erase(it);
        return e;
    }

    void put(Entry e) {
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

private:
    std::list<Entry> lru_;
    // Keys view the texts held by the list's nodes, which never move.
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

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

bool inside(const fs::path& path, const fs::path& base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty()) continue;  // the trailing "" of a base ending in "/"
        if (p == path.end() || *p != *b) return false;
    }
    return p != path.end() && !p->empty();
}

class Connection {
public:
    static Result<std::unique_ptr<Connection>> open(const fs::path& file, bool is_new) {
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

    sqlite3* handle() const { return db_.get(); }

    // Whether the log has grown enough since the last fold to fold it when the queue is idle.
    bool log_grown() const { return wal_frames_ >= kIdleCheckpointFrames; }

    // Folds what it can of the log into the database without waiting for
    // readers of other processes; what a reader still needs stays for the next fold.
    void checkpoint() {
        int log = 0;
        int folded = 0;
        if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded) ==
                SQLITE_OK &&
            log == folded)
            wal_frames_ = 0;
    }

    // Runs every statement of `query` in turn; rows go to `rows` when given.
    std::optional<Error> run(std::string_view query, const Json& values, const RowSink* rows,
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

private:
    explicit Connection(SqlitePtr db) : db_(std::move(db)) {
        // Takes the place of the automatic checkpoint: the worker folds the log when idle.
        sqlite3_wal_hook(db_.get(), &Connection::committed, this);
    }

    static int committed(void* self, sqlite3* /*db*/, const char* /*schema*/, int frames) {
        auto* connection = static_cast<Connection*>(self);
        connection->wal_frames_ = frames;
        if (frames >= kEagerCheckpointFrames) connection->checkpoint();
        return SQLITE_OK;
    }

    static std::optional<Error> exec(sqlite3* db, const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Error{database_error(db)};
        return std::nullopt;
    }

    static std::optional<Error> configure(sqlite3* db, bool is_new) {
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

    Result<StatementCache::Entry> take(std::string_view rest) {
        if (auto cached = cache_.take(rest)) return std::move(*cached);
        if (rest.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            return Error{"error returned from database: (code: 18) string or blob too big"};
        }
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db_.get(), rest.data(), static_cast<int>(rest.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, &tail) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return Error{database_error(db_.get())};
        }
        const auto consumed = static_cast<std::size_t>(tail - rest.data());
        return StatementCache::Entry{std::string(rest), StatementPtr(raw), consumed};
    }

    std::optional<Error> step_all(sqlite3_stmt* stmt, const Json& values, std::size_t& bare_taken,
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

    // Declared first so the cached statements are finalised before the connection closes.
    SqlitePtr db_;
    StatementCache cache_;
    int wal_frames_ = 0;  // frames in the log at the last commit, 0 once folded
};

}  // namespace

struct SqlService::State {
    struct Task {
        std::function<Reply()> job;
        Respond respond;
    };

    Dirs dirs;
    std::size_t answer_limit;
    // Touched only by the worker thread while it runs, and after it has ended.
    std::map<std::string, std::unique_ptr<Connection>> registry;
    // Strings whose connection was closed and not loaded since, so a late statement can say why it fails.
    std::set<std::string> closed;

    std::mutex mutex;
    std::condition_variable work_cv;
    std::condition_variable idle_cv;
    std::deque<Task> queue;
    bool accepting = true;
    bool stopping = false;
    bool busy = false;
    sqlite3* running = nullptr;  // the connection whose statement runs now
    std::thread worker;

    State(Dirs d, std::size_t limit) : dirs(std::move(d)), answer_limit(limit) {
        worker = std::thread([this] { loop(); });
    }

    static void deliver(const Respond& respond, Reply reply) {
        try {
            respond(std::move(reply));
        } catch (...) {
            // A transport that throws must not take the worker down with it.
        }
    }

    void enqueue(std::function<Reply()> job, Respond respond) {
        {
            std::lock_guard lock(mutex);
            if (accepting) {
                queue.push_back(Task{std::move(job), std::move(respond)});
                work_cv.notify_one();
                return;
            }
        }
        deliver(respond, Reply::error(std::string(kClosedPool)));
    }

    // Folds the logs that writes have grown, on the worker thread (which owns the registry).
    void checkpoint_grown_logs() {
        for (auto& [name, connection] : registry)
            if (connection->log_grown()) connection->checkpoint();
    }

    bool any_log_grown() const {
        for (const auto& [name, connection] : registry)
            if (connection->log_grown()) return true;
        return false;
    }

    void loop() {
        bool grown = false;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex);
                const auto arrived = [&] { return stopping || !queue.empty(); };
                if (grown && !work_cv.wait_for(lock, kIdleCheckpoint, arrived)) {
                    // Counted as busy, so a closing window waits for the fold as for a statement.
                    busy = true;
                    lock.unlock();
                    checkpoint_grown_logs();
                    lock.lock();
                    busy = false;
                    idle_cv.notify_all();
                }
                grown = false;
                work_cv.wait(lock, arrived);
                if (queue.empty()) break;
                task = std::move(queue.front());
                queue.pop_front();
                busy = true;
            }
            Reply reply = Reply::error("");
            try {
                reply = task.job();
            } catch (const std::exception& e) {
                reply = Reply::error(e.what());
            } catch (...) {
                reply = Reply::error("unknown error in the SQL worker");
            }
            deliver(task.respond, std::move(reply));
            grown = any_log_grown();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle_cv.notify_all();
        }
        registry.clear();
    }

    bool shutdown(std::chrono::milliseconds bound) {
        std::deque<Task> dropped;
        bool drained = true;
        {
            std::unique_lock lock(mutex);
            if (!worker.joinable()) return true;
            accepting = false;
            drained = idle_cv.wait_for(lock, bound, [&] { return queue.empty() && !busy; });
            if (!drained) {
                dropped.swap(queue);
                if (running) sqlite3_interrupt(running);
            }
            stopping = true;
        }
        work_cv.notify_all();
        for (auto& t : dropped) deliver(t.respond, Reply::error(std::string(kClosedPool)));
        worker.join();
        return drained;
    }

    // The canonical form of `given` when it names something inside the data folder: canonical forms
    // follow every symlink, so a link cannot lead out of it, and a link left at the end is dangling
    // (canonicalising resolved the others) and could name a file anywhere.
    std::optional<fs::path> inside_data(const fs::path& given) const {
        std::error_code ec;
        std::error_code base_ec;
        const fs::path base = fs::weakly_canonical(fs::absolute(dirs.app_data, base_ec), base_ec);
        const fs::path file = fs::weakly_canonical(fs::absolute(given, ec), ec);
        if (base_ec || ec || base.empty() || !inside(file, base) ||
            fs::is_symlink(fs::symlink_status(file, ec)))
            return std::nullopt;
        return file;
    }

    Reply load(const std::string& connection) {
        const auto colon = connection.find(':');
        if (colon == std::string::npos || connection.compare(0, colon, "sqlite") != 0) {
            return Reply::error("invalid connection url: " + connection);
        }
        const fs::path given(connection.substr(colon + 1));
        std::error_code ec;
        fs::create_directories(dirs.app_config, ec);
        if (ec && given.is_relative()) {
            return Reply::error("unable to create " + dirs.app_config + ": " + ec.message());
        }
        const fs::path joined = fs::path(dirs.app_config) / given;

        const auto inside_file = inside_data(joined);
        if (!inside_file) {
            return Reply::error("refusing to open " + joined.string() +
                                ": databases are opened only inside " + dirs.app_data);
        }
        const fs::path& file = *inside_file;
        const bool is_new = !fs::exists(file, ec);
        auto opened = Connection::open(file, is_new);
        if (auto* e = std::get_if<Error>(&opened)) return Reply::error(e->message);
        registry[connection] = std::move(std::get<std::unique_ptr<Connection>>(opened));
        closed.erase(connection);
        return Reply::value(connection);
    }

    // Runs `query` on the connection of `db`, its rows going to `rows` when given.
    std::optional<Error> run_on(const std::string& db, const std::string& query, const Json& values,
                                const RowSink* rows, std::int64_t& changes, std::int64_t& last_id) {
        const auto it = registry.find(db);
        if (it == registry.end()) {
            if (closed.contains(db)) return Error{std::string(kClosedPool)};
            return Error{"database " + db + " not loaded"};
        }
        reopen_if_writable(it->second);
        Connection& conn = *it->second;
        {
            std::lock_guard lock(mutex);
            running = conn.handle();
        }
        auto e = conn.run(query, values, rows, changes, last_id);
        {
            std::lock_guard lock(mutex);
            running = nullptr;
        }
        return e;
    }

    // The engine opens a file it may not write read-only, and a connection so opened stays so:
    // once the file can be written again (its mode or its mount mended), it is opened anew, so
    // the next try of a failed save stores it. Not inside a transaction, which the new connection
    // would not have.
    static void reopen_if_writable(std::unique_ptr<Connection>& conn) {
        sqlite3* db = conn->handle();
        if (sqlite3_db_readonly(db, "main") != 1 || sqlite3_get_autocommit(db) == 0) return;
        const char* file = sqlite3_db_filename(db, "main");
        if (!file || !*file || ::faccessat(AT_FDCWD, file, W_OK, AT_EACCESS) != 0) return;
        auto reopened = Connection::open(file, false);
        if (auto* fresh = std::get_if<std::unique_ptr<Connection>>(&reopened)) conn = std::move(*fresh);
    }

    Reply run(const std::string& db, const std::string& query, const Json& values, bool select) {
        std::int64_t changes = 0;
        std::int64_t last_id = 0;
        if (!select) {
            if (auto e = run_on(db, query, values, nullptr, changes, last_id))
                return Reply::error(e->message);
            return Reply::value(Json::array({changes, last_id}));
        }
        AnswerWriter answer(answer_limit);
        const RowSink rows = [&answer](sqlite3_stmt* stmt, bool first) {
            return answer.add_row(stmt, first);
        };
        if (auto e = run_on(db, query, values, &rows, changes, last_id)) return Reply::error(e->message);
        return Reply::json_text(std::move(answer).finish());
    }

    // The select's one value, a text of byte values or a BLOB, as those bytes in a file of memory
    // the page reads itself: the text is three to four times the bytes, and reading it into bytes
    // here is many times faster than in the page. With the row count; without a file when there is
    // not exactly one row, its first value is neither, or no file could be made, and the page then
    // reads the rows as a select gives them.
    Reply run_bytes(const std::string& db, const std::string& query, const Json& values) {
        std::size_t count = 0;
        std::optional<Bytes> bytes;
        const RowSink rows = [&](sqlite3_stmt* stmt, bool first) -> std::optional<Error> {
            if (++count > 1) {
                bytes.reset();
                return std::nullopt;
            }
            if (!first || sqlite3_column_count(stmt) == 0) return std::nullopt;
            const int type = sqlite3_column_type(stmt, 0);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT) return std::nullopt;
            // Known before the engine reads it; a text of byte values holds at most half as many.
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
            if ((type == SQLITE_BLOB ? size : size / 2) > answer_limit) {
                const char* name = sqlite3_column_name(stmt, 0);
                return Error{"the value of column \"" + repaired_utf8(name ? name : "") +
                             "\" in row 1 takes more than " + limit_words(answer_limit) +
                             ", more than one answer may hold"};
            }
            if (type == SQLITE_BLOB) {
                const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 0));
                bytes = p ? Bytes(p, p + size) : Bytes();
            } else {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                if (p) bytes = byte_list_bytes(std::string_view(p, size));
            }
            return std::nullopt;
        };
        std::int64_t changes = 0;
        std::int64_t last_id = 0;
        if (auto e = run_on(db, query, values, &rows, changes, last_id)) return Reply::error(e->message);
        Json answer{{"rows", count}};
        if (!bytes) return Reply::value(answer);
        UniqueFd fd(::memfd_create("ov-sql-value", MFD_CLOEXEC));
        if (fd.get() < 0 || write_all(fd.get(), bytes->data(), bytes->size(), 0) != 0)
            return Reply::value(answer);
        answer["size"] = bytes->size();
        return Reply::file(std::move(answer), fd.release());
    }

    // A file of or beside an open database, read through the engine's own handle where the engine
    // holds locks on it (the database itself, and its shared-memory index in WAL mode). Closing any
    // descriptor of a file drops every POSIX lock this process holds on it, the engine's too: another
    // process opening the project would then take itself for the only one, check the write-ahead log
    // into the database and remove it, and the edits written after that would go to a log nobody reads.
    // Any other file is read plainly. The whole file goes to a file of memory the page reads itself;
    // with `range`, that part of it comes back as bytes, for transports that hand over no file.
    Reply read_file(const std::string& given, std::optional<std::pair<std::uint64_t, std::uint64_t>> range) {
        const auto found = inside_data(given);
        if (!found) return Reply::error("refusing to read " + given + ": only files inside " + dirs.app_data);
        const std::string path = found->string();
        auto source = engine_source(path);
        if (auto* e = std::get_if<Error>(&source)) return Reply::error(e->message);
        auto& reader = std::get<FileReader>(source);
        if (range) {
            const auto [offset, length] = *range;
            const std::uint64_t end = std::min(reader.size, offset + std::min(length, reader.size));
            Bytes out(offset < end ? static_cast<std::size_t>(end - offset) : 0);
            if (auto e = reader.read(out.data(), out.size(), offset)) return Reply::error(e->message);
            return Reply::bytes(std::move(out));
        }
        UniqueFd fd(::memfd_create("ov-sql-file", MFD_CLOEXEC));
        if (fd.get() < 0 || ::ftruncate(fd.get(), static_cast<off_t>(reader.size)) != 0)
            return Reply::error("failed to read " + given + ": " + std::strerror(errno));
        if (reader.size > 0) {
            void* mapped = ::mmap(nullptr, reader.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
            if (mapped == MAP_FAILED)
                return Reply::error("failed to read " + given + ": " + std::strerror(errno));
            auto e = reader.read(static_cast<std::uint8_t*>(mapped), reader.size, 0);
            ::munmap(mapped, reader.size);
            if (e) return Reply::error(e->message);
        }
        return Reply::file(Json{{"size", reader.size}}, fd.release());
    }

    struct FileReader {
        std::uint64_t size = 0;
        std::function<std::optional<Error>(std::uint8_t* into, std::size_t count, std::uint64_t offset)> read;
    };

    Result<FileReader> engine_source(const std::string& path) {
        for (const auto& [name, conn] : registry) {
            sqlite3* db = conn->handle();
            const char* main_name = sqlite3_db_filename(db, "main");
            if (!main_name || !*main_name) continue;
            std::error_code ec;
            const std::string main = fs::weakly_canonical(fs::path(main_name), ec).string();
            if (ec) continue;
            sqlite3_file* file = nullptr;
            if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
                !file->pMethods)
                continue;
            if (path == main) return database_reader(path, file);
            if (path == main + "-shm" && in_wal_mode(db) && file->pMethods->iVersion >= 2 &&
                file->pMethods->xShmMap)
                return index_reader(path, file);
        }
        return plain_reader(path);
    }

    static bool in_wal_mode(sqlite3* db) {
        std::string mode;
        sqlite3_exec(
            db, "PRAGMA main.journal_mode",
            [](void* out, int n, char** values, char**) {
                if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
        return sqlite3_stricmp(mode.c_str(), "wal") == 0;
    }

    static Error read_failure(const std::string& path, const std::string& why) {
        return Error{"failed to read " + path + ": " + why};
    }

    static Result<FileReader> database_reader(const std::string& path, sqlite3_file* file) {
        sqlite3_int64 size = 0;
        if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
            return read_failure(path, sqlite3_errstr(rc));
        return FileReader{static_cast<std::uint64_t>(std::max<sqlite3_int64>(size, 0)),
                          [path, file](std::uint8_t* into, std::size_t count,
                                       std::uint64_t offset) -> std::optional<Error> {
                              constexpr std::size_t kStep = 1 << 20;
                              for (std::size_t done = 0; done < count;) {
                                  const std::size_t n = std::min(kStep, count - done);
                                  const std::uint64_t at = offset + done;
                                  const int rc = file->pMethods->xRead(file, into + done, static_cast<int>(n),
                                                                       static_cast<sqlite3_int64>(at));
                                  if (rc != SQLITE_OK) return read_failure(path, sqlite3_errstr(rc));
                                  done += n;
                              }
                              return std::nullopt;
                          }};
    }

    // The index as the engine maps it, in its regions of 32 KiB; its size is the file's, which a
    // look at the name tells without opening it.
    static Result<FileReader> index_reader(const std::string& path, sqlite3_file* file) {
        constexpr std::uint64_t kRegion = 32768;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return read_failure(path, std::strerror(errno));
        const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
        return FileReader{
            size,
            [path, file, size](std::uint8_t* into, std::size_t count,
                               std::uint64_t offset) -> std::optional<Error> {
                for (std::size_t done = 0; done < count;) {
                    const std::uint64_t at = offset + done;
                    void volatile* region = nullptr;
                    const int rc = file->pMethods->xShmMap(file, static_cast<int>(at / kRegion),
                                                           static_cast<int>(kRegion), 0, &region);
                    if (rc != SQLITE_OK) return read_failure(path, sqlite3_errstr(rc));
                    if (!region || at >= size) return read_failure(path, "the file got shorter");
                    const std::size_t n = std::min<std::uint64_t>(count - done, kRegion - at % kRegion);
                    std::memcpy(into + done,
                                const_cast<const std::uint8_t*>(static_cast<volatile std::uint8_t*>(region)) +
                                    at % kRegion,
                                n);
                    done += n;
                }
                return std::nullopt;
            }};
    }

    static Result<FileReader> plain_reader(const std::string& path) {
        auto fd = std::make_shared<UniqueFd>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0) return read_failure(path, std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return read_failure(path, "not a regular file");
        return FileReader{
            static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)),
            [path, fd](std::uint8_t* into, std::size_t count, std::uint64_t offset) -> std::optional<Error> {
                for (std::size_t done = 0; done < count;) {
                    const ssize_t n =
                        ::pread(fd->get(), into + done, count - done, static_cast<off_t>(offset + done));
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) return read_failure(path, std::strerror(errno));
                    if (n == 0) return read_failure(path, "the file got shorter");
                    done += static_cast<std::size_t>(n);
                }
                return std::nullopt;
            }};
    }

    Reply close(const std::optional<std::string>& db) {
        if (!db) {
            for (const auto& [name, conn] : registry) closed.insert(name);
            registry.clear();
            return Reply::value(true);
        }
        const auto it = registry.find(*db);
        if (it == registry.end()) return Reply::error("database " + *db + " not loaded");
        registry.erase(it);
        closed.insert(*db);
        return Reply::value(true);
    }
};

SqlService::SqlService(Dirs dirs, std::size_t answer_limit)
    : state_(std::make_unique<State>(std::move(dirs), answer_limit)) {
    State* const state = state_.get();
    // execute, select and select_bytes read the same arguments; select answers with the rows.
    const auto statement = [state](std::string_view command) -> Command {
        const bool select = command == "select";
        const bool as_bytes = command == "select_bytes";
        return [state, command, select, as_bytes](Request req, Respond respond) {
            Args args(command, req.args);
            auto db = args.string("db");
            auto query = args.string("query");
            const bool has_values = args.list("values") != nullptr;
            if (args.refused(respond)) return;
            // Moved, not copied: a large save binds tens of thousands of values.
            Json values = has_values ? std::move(req.args["values"]) : Json::array();
            state->enqueue(
                [s = state, db = std::move(db), query = std::move(query), values = std::move(values), select,
                 as_bytes] {
                    return as_bytes ? s->run_bytes(db, query, values) : s->run(db, query, values, select);
                },
                std::move(respond));
        };
    };
    commands_ = {
        {"load",
         [state](const Request& req, Respond respond) {
             Args args("load", req.args);
             auto db = args.string("db");
             if (args.refused(respond)) return;
             state->enqueue([s = state, db = std::move(db)] { return s->load(db); }, std::move(respond));
         }},
        {"execute", statement("execute")},
        {"select", statement("select")},
        // A statement whose last value is the raw body as the JSON text of its byte values, made
        // on the SQL worker: a stored file crosses the bridge as its bytes, not as a text three
        // to four times as long. The other arguments come as percent-encoded JSON in `args`.
        {"execute_bytes",
         [state](Request req, Respond respond) {
             const auto header = req.headers.find("args");
             Json parsed;
             if (header != req.headers.end() &&
                 parse_json(percent_decode(header->second), parsed) == JsonFault::too_deep) {
                 respond(Reply::error("invalid arguments for command execute_bytes: " + too_deep_text()));
                 return;
             }
             if (!parsed.is_object()) {
                 respond(Reply::error("invalid arguments for command execute_bytes: expected an object"));
                 return;
             }
             Args args("execute_bytes", parsed);
             auto db = args.string("db");
             auto query = args.string("query");
             const bool has_values = args.list("values") != nullptr;
             if (args.refused(respond)) return;
             Json values = has_values ? std::move(parsed["values"]) : Json::array();
             Bytes body = req.body ? std::move(*req.body) : Bytes{};
             state->enqueue(
                 [s = state, db = std::move(db), query = std::move(query), values = std::move(values),
                  body = std::move(body)]() mutable {
                     values.push_back(byte_values_text(body));
                     Bytes().swap(body);
                     return s->run(db, query, values, false);
                 },
                 std::move(respond));
         }},
        {"close",
         [state](const Request& req, Respond respond) {
             Args args("close", req.args);
             auto db = args.optional_string("db");
             if (args.refused(respond)) return;
             state->enqueue([s = state, db = std::move(db)] { return s->close(db); }, std::move(respond));
         }},
        {"select_bytes", statement("select_bytes")},
        {"read_file",
         [state](const Request& req, Respond respond) {
             Args args("read_file", req.args);
             auto path = args.string("path");
             const auto count = [&](std::string_view key) -> std::optional<std::uint64_t> {
                 const Json* v = args.find(key);
                 if (!v) return std::nullopt;
                 if (!v->is_number_integer() || v->get<std::int64_t>() < 0) {
                     args.fail(key, "invalid value, expected a whole number of bytes");
                     return std::nullopt;
                 }
                 return v->get<std::uint64_t>();
             };
             const auto offset = count("offset");
             const auto length = count("length");
             if (args.refused(respond)) return;
             std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
             if (offset || length) range.emplace(offset.value_or(0), length.value_or(UINT64_MAX));
             state->enqueue([s = state, path = std::move(path), range] { return s->read_file(path, range); },
                            std::move(respond));
         }},
    };
}

SqlService::~SqlService() {
    shutdown(kDefaultShutdownBound);
}

bool SqlService::shutdown(std::chrono::milliseconds bound) {
    return state_->shutdown(bound);
}

std::shared_ptr<SqlService> make_sql_service(const Dirs& dirs) {
    return std::make_shared<SqlService>(dirs);
}

}  // namespace ov
