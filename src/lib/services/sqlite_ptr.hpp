#pragma once
// Owning handles for SQLite connections and statements.

#include <sqlite3.h>

#include <memory>

namespace ov {

struct SqliteClose {
    // close_v2 defers the close until every statement of the connection is finalised.
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

struct SqliteFinalize {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

using SqlitePtr = std::unique_ptr<sqlite3, SqliteClose>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

}  // namespace ov
