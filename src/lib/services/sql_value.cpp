/*
 * Carries values between the bridge's JSON and SQLite statements. bind_parameters walks a
 * statement's parameters, turns each into a 1-based index into `values` and hands that value to
 * bind_json. The bare-"?" counter is passed by reference, so the statements of one query keep
 * taking values in order: "SELECT ?; SELECT ?" with [a, b] binds a to the first and b to the
 * second. database_error formats the connection's latest error, and byte_list_bytes reads a
 * bracketed list of decimal bytes.
 */
#include "services/sql_value.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

#include "bridge/json_text.hpp"
#include "text/utf8.hpp"

namespace ov {

namespace {

// Accepts only a whole run of decimal digits that fits in 64 bits: "12" gives 12, while "", "1a",
// "-1" and any value past the range give nothing.
std::optional<std::uint64_t> parse_number(std::string_view digits) {
    std::uint64_t n = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, n);
    if (digits.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return n;
}

}  // namespace

std::string database_error(sqlite3* db) {
    return "error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) + ") " +
           repaired_utf8(sqlite3_errmsg(db));
}

int bind_json(sqlite3_stmt* stmt, int index, const Json& value) {
    if (value.is_null()) return sqlite3_bind_null(stmt, index);
    if (value.is_number()) return sqlite3_bind_double(stmt, index, value.get<double>());
    // A string is bound from where it stands (a stored file's text runs to megabytes); the engine copies it.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // Booleans, arrays and objects are bound as their compact JSON text, so true binds "true" and
    // [1,2] binds "[1,2]"; the replace handler substitutes invalid UTF-8 in strings instead of
    // throwing.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::optional<Bytes> byte_list_bytes(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    Bytes bytes;
    // Every value takes at least two characters of the text but the last.
    bytes.reserve((text.size() - 1) / 2);
    // -1 means no digit has been read since the bracket or the last comma.
    int value = -1;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value < 0 ? c - '0' : value * 10 + (c - '0');
            // Checked after every digit, so the running value never exceeds 2559 and cannot
            // overflow.
            if (value > 255) return std::nullopt;
        } else if (c == ',' && value >= 0) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            value = -1;
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    // "[5]" ends holding 5 and gives {5}; "[]" reaches here with nothing and gives an empty list;
    // "[1,]" has a byte but no pending digit and fails.
    if (value >= 0) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    } else if (!bytes.empty()) {
        return std::nullopt;  // a comma with nothing after it
    }
    return bytes;
}

// Parameters named with ':' or '@', or with a non-numeric suffix, fail the whole binding, and the
// parameters bound before that stay bound.
std::optional<Error> bind_parameters(sqlite3_stmt* stmt, const Json& values, std::size_t& bare_taken) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int index = 1; index <= count; ++index) {
        std::uint64_t n = 0;
        if (const char* raw = sqlite3_bind_parameter_name(stmt, index)) {
            const std::string_view name = raw;
            if (name.starts_with('?') || name.starts_with('$')) {
                const auto parsed = parse_number(name.substr(1));
                if (!parsed) {
                    return Error{"parameters with non-integer names are not currently supported: " +
                                 std::string(name.substr(1))};
                }
                n = *parsed;
            } else {
                return Error{"unsupported SQL parameter format: " + std::string(name)};
            }
        } else {
            // A bare "?" has no name, so it takes the next value; the count rises even when that
            // value is beyond the list.
            n = ++bare_taken;
        }
        // "$0" names no value at all, so it counts as beyond the list.
        if (n == 0 || n > values.size()) break;
        // Parameter numbers count from 1, and the list from 0.
        const Json& value = values[static_cast<std::size_t>(n - 1)];
        // Bound as its text, which is written out by recursion, a stack frame per level.
        if (nested_deeper_than(value, kMaxJsonDepth))
            return Error{"value " + std::to_string(n) + " cannot be bound: " + too_deep_text()};
        if (bind_json(stmt, index, value) != SQLITE_OK) {
            return Error{database_error(sqlite3_db_handle(stmt))};
        }
    }
    return std::nullopt;
}

}  // namespace ov
