#include "services/sql.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "services/args.hpp"
#include "services/byte_text.hpp"
#include "services/engine_read.hpp"
#include "services/file_io.hpp"
#include "services/scope.hpp"
#include "services/sql_answer.hpp"
#include "services/sql_connection.hpp"
#include "services/sql_value.hpp"
#include "services/sql_worker.hpp"
#include "text/utf8.hpp"

namespace ov {

namespace fs = std::filesystem;

// What the commands do, each on the SQL worker, over the databases it holds.
struct SqlService::State {
    Dirs dirs;
    std::size_t answer_limit;
    // Databases are opened and read only inside the data folder, judged by where their paths
    // really lead.
    FileScope scope;
    SqlWorker worker;  // last: its jobs use what is above

    State(Dirs d, std::size_t limit)
        : dirs(std::move(d)), answer_limit(limit), scope(FileScope::inside(dirs.app_data)) {}

    Reply load(Databases& databases, const std::string& connection) {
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
        const auto admitted = scope.admit(joined.string());
        if (!admitted) {
            return Reply::error("refusing to open " + joined.string() +
                                ": databases are opened only inside " + dirs.app_data);
        }
        const fs::path file(*admitted);
        const bool is_new = !fs::exists(file, ec);
        auto opened = Connection::open(file, is_new);
        if (auto* e = std::get_if<Error>(&opened)) return Reply::error(e->message);
        databases.open[connection] = std::move(std::get<std::unique_ptr<Connection>>(opened));
        databases.closed.erase(connection);
        return Reply::value(connection);
    }

    // Runs `query` on the connection of `db`, its rows going to `rows` when given.
    std::optional<Error> run_on(Databases& databases, const std::string& db, const std::string& query,
                                const Json& values, const RowSink* rows, std::int64_t& changes,
                                std::int64_t& last_id) {
        const auto it = databases.open.find(db);
        if (it == databases.open.end()) {
            if (databases.closed.contains(db)) return Error{std::string(kClosedPool)};
            return Error{"database " + db + " not loaded"};
        }
        Connection::reopen_if_writable(it->second);
        Connection& conn = *it->second;
        return worker.interruptible(conn.handle(),
                                    [&] { return conn.run(query, values, rows, changes, last_id); });
    }

    Reply run(Databases& databases, const std::string& db, const std::string& query, const Json& values,
              bool select) {
        std::int64_t changes = 0;
        std::int64_t last_id = 0;
        if (!select) {
            if (auto e = run_on(databases, db, query, values, nullptr, changes, last_id))
                return Reply::error(e->message);
            return Reply::value(Json::array({changes, last_id}));
        }
        AnswerWriter answer(answer_limit);
        const RowSink rows = [&answer](sqlite3_stmt* stmt, bool first) {
            return answer.add_row(stmt, first);
        };
        if (auto e = run_on(databases, db, query, values, &rows, changes, last_id))
            return Reply::error(e->message);
        return Reply::json_text(std::move(answer).finish());
    }

    // The select's one value, a text of byte values or a BLOB, as those bytes in a file of memory
    // the page reads itself: the text is three to four times the bytes, and reading it into bytes
    // here is many times faster than in the page. With the row count; without a file when there is
    // not exactly one row, its first value is neither, or no file could be made, and the page then
    // reads the rows as a select gives them.
    Reply run_bytes(Databases& databases, const std::string& db, const std::string& query,
                    const Json& values) {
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
        if (auto e = run_on(databases, db, query, values, &rows, changes, last_id))
            return Reply::error(e->message);
        Json answer{{"rows", count}};
        if (!bytes) return Reply::value(answer);
        UniqueFd fd(::memfd_create("ov-sql-value", MFD_CLOEXEC));
        if (fd.get() < 0 || write_all(fd.get(), bytes->data(), bytes->size(), 0) != 0)
            return Reply::value(answer);
        answer["size"] = bytes->size();
        return Reply::file(std::move(answer), fd.release());
    }

    Reply read_file(const Databases& databases, const std::string& given,
                    std::optional<std::pair<std::uint64_t, std::uint64_t>> range) {
        const auto admitted = scope.admit(given);
        if (!admitted)
            return Reply::error("refusing to read " + given + ": only files inside " + dirs.app_data);
        return read_engine_file(databases, *admitted, given, range);
    }

    static Reply close(Databases& databases, const std::optional<std::string>& db) {
        if (!db) {
            for (const auto& [name, conn] : databases.open) databases.closed.insert(name);
            databases.open.clear();
            return Reply::value(true);
        }
        const auto it = databases.open.find(*db);
        if (it == databases.open.end()) return Reply::error("database " + *db + " not loaded");
        databases.open.erase(it);
        databases.closed.insert(*db);
        return Reply::value(true);
    }
};

SqlService::SqlService(Dirs dirs, std::size_t answer_limit)
    : state_(std::make_unique<State>(std::move(dirs), answer_limit)) {
    State* const state = state_.get();
    // Every command's work runs over the databases on the worker, in arrival order.
    SqlWorker* const worker = &state->worker;
    // execute, select and select_bytes read the same arguments; select answers with the rows.
    const auto statement = [state, worker](std::string_view command) -> Command {
        const bool select = command == "select";
        const bool as_bytes = command == "select_bytes";
        return [state, worker, command, select, as_bytes](Request req, Respond respond) {
            Args args(command, req.args);
            auto db = args.string("db");
            auto query = args.string("query");
            const bool has_values = args.list("values") != nullptr;
            if (args.refused(respond)) return;
            // Moved, not copied: a large save binds tens of thousands of values.
            Json values = has_values ? std::move(req.args["values"]) : Json::array();
            worker->enqueue(
                [s = state, db = std::move(db), query = std::move(query), values = std::move(values), select,
                 as_bytes](Databases& databases) {
                    return as_bytes ? s->run_bytes(databases, db, query, values)
                                    : s->run(databases, db, query, values, select);
                },
                std::move(respond));
        };
    };
    commands_ = {
        {"load",
         [state, worker](const Request& req, Respond respond) {
             Args args("load", req.args);
             auto db = args.string("db");
             if (args.refused(respond)) return;
             worker->enqueue(
                 [s = state, db = std::move(db)](Databases& databases) { return s->load(databases, db); },
                 std::move(respond));
         }},
        {"execute", statement("execute")},
        {"select", statement("select")},
        // A statement whose last value is the raw body as the JSON text of its byte values, made
        // on the SQL worker: a stored file crosses the bridge as its bytes, not as a text three
        // to four times as long. The other arguments travel beside the body.
        {"execute_bytes",
         [state, worker](Request req, Respond respond) {
             if (!req.args.is_object()) {
                 respond(Reply::error("invalid arguments for command execute_bytes: expected an object"));
                 return;
             }
             Args args("execute_bytes", req.args);
             auto db = args.string("db");
             auto query = args.string("query");
             const bool has_values = args.list("values") != nullptr;
             if (args.refused(respond)) return;
             Json values = has_values ? std::move(req.args["values"]) : Json::array();
             Bytes body = req.body ? std::move(*req.body) : Bytes{};
             worker->enqueue(
                 [s = state, db = std::move(db), query = std::move(query), values = std::move(values),
                  body = std::move(body)](Databases& databases) mutable {
                     values.push_back(byte_values_text(body));
                     Bytes().swap(body);
                     return s->run(databases, db, query, values, false);
                 },
                 std::move(respond));
         }},
        {"close",
         [worker](const Request& req, Respond respond) {
             Args args("close", req.args);
             auto db = args.optional_string("db");
             if (args.refused(respond)) return;
             worker->enqueue(
                 [db = std::move(db)](Databases& databases) { return State::close(databases, db); },
                 std::move(respond));
         }},
        {"select_bytes", statement("select_bytes")},
        {"read_file",
         [state, worker](const Request& req, Respond respond) {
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
             worker->enqueue([s = state, path = std::move(path),
                              range](Databases& databases) { return s->read_file(databases, path, range); },
                             std::move(respond));
         }},
    };
}

SqlService::~SqlService() {
    shutdown(kDefaultShutdownBound);
}

bool SqlService::shutdown(std::chrono::milliseconds bound) {
    return state_->worker.shutdown(bound);
}

std::shared_ptr<SqlService> make_sql_service(const Dirs& dirs) {
    return std::make_shared<SqlService>(dirs);
}

}  // namespace ov
