#include "services/sql_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at `i`, or the negated length of
// the longest prefix of one (at least 1) that must be replaced.
int sequence_at(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return -k;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < lo || b > hi) return -k;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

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
           valid_utf8(sqlite3_errmsg(db));
}

std::string valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const int n = sequence_at(text, i);
        if (n < 0) break;
        i += static_cast<std::size_t>(n);
    }
    if (i == text.size()) return std::string(text);

    std::string out(text.substr(0, i));
    while (i < text.size()) {
        const int n = sequence_at(text, i);
        if (n > 0) {
            out.append(text.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append(kReplacement);
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

int bind_json(sqlite3_stmt* stmt, int index, const Json& value) {
    if (value.is_null()) return sqlite3_bind_null(stmt, index);
    if (value.is_number()) return sqlite3_bind_double(stmt, index, value.get<double>());
    const std::string text = value.is_string() ? value.get<std::string>()
                                               : value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Json column_json(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(stmt, column);
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, column);
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            return p ? valid_utf8({p, n}) : std::string();
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            return p ? Json(std::vector<std::uint8_t>(p, p + n)) : Json::array();
        }
        default:
            return nullptr;
    }
}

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
            n = ++bare_taken;
        }
        // "$0" names no value at all, so it counts as beyond the list.
        if (n == 0 || n > values.size()) break;
        if (bind_json(stmt, index, values[static_cast<std::size_t>(n - 1)]) != SQLITE_OK) {
            return Error{database_error(sqlite3_db_handle(stmt))};
        }
    }
    return std::nullopt;
}

}  // namespace ov
