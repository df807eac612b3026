#pragma once
// How values cross from the bridge's JSON to SQLite: binding a command's
// values to a statement's parameters (the answer's way back is sql_answer).

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"

namespace ov {

// "error returned from database: (code: N) message", with the extended result code.
std::string database_error(sqlite3* db);

// null as NULL, a string as TEXT, every number as REAL, anything else as the
// text of its compact JSON.
int bind_json(sqlite3_stmt* stmt, int index, const Json& value);

// The bytes a text such as "[137,80,78]" lists: decimal values of at most 255
// parted by commas (spaces allowed), between brackets that open and close the
// text. Nothing for any other text, which the page reads as JSON instead.
std::optional<Bytes> byte_list_bytes(std::string_view text);

// Binds "$N" and "?N" to the N-th of `values` and each bare "?" to the value
// after the one the previous bare "?" took; `bare_taken` carries that count
// across the statements of one query. Binding stops at the first parameter
// numbered beyond `values`, which leaves it and all after it NULL.
std::optional<Error> bind_parameters(sqlite3_stmt* stmt, const Json& values, std::size_t& bare_taken);

}  // namespace ov
