#include "services/sql_answer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "text/utf8.hpp"

namespace ov {

namespace {

// What closes the answer after a value: its row's "}" and the list's "]".
constexpr std::size_t kEnds = 2;

// Each byte value's digits and the comma after them, copied whole: a photo's
// megabytes are a few milliseconds so, where appending digit by digit took tens.
struct Digits {
    std::array<std::array<char, 4>, 256> text{};  // the digits, then ','
    std::array<std::uint8_t, 256> length{};       // digits and comma
};

const Digits& digits() {
    static const Digits table = [] {
        Digits d;
        for (unsigned v = 0; v < 256; ++v) {
            auto& t = d.text[v];
            std::uint8_t n = 0;
            if (v >= 100) t[n++] = static_cast<char>('0' + v / 100);
            if (v >= 10) t[n++] = static_cast<char>('0' + v / 10 % 10);
            t[n++] = static_cast<char>('0' + v % 10);
            t[n++] = ',';
            d.length[v] = n;
        }
        return d;
    }();
    return table;
}

// The length of the list's text: its brackets, each value's digits, the commas between.
std::size_t byte_values_size(const std::uint8_t* bytes, std::size_t size) {
    const auto& table = digits();
    std::size_t total = 2;
    for (std::size_t i = 0; i < size; ++i) total += table.length[bytes[i]];
    return size > 0 ? total - 1 : total;
}

// Writes the list into `out`, which holds its exact length and three bytes more: every value's
// cell is copied whole, and what a shorter value leaves of it the next one overwrites.
void write_byte_values(char* out, const std::uint8_t* bytes, std::size_t size, std::size_t text_size) {
    const auto& table = digits();
    char* at = out;
    *at++ = '[';
    for (std::size_t i = 0; i < size; ++i) {
        std::memcpy(at, table.text[bytes[i]].data(), 4);
        at += table.length[bytes[i]];
    }
    out[text_size - 1] = ']';
}

// Appends `text` as a JSON string, escaped as the JSON library writes it.
void append_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // where the characters that need no escape began
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
        }
    }
    out.append(text, run);
    out += '"';
}

void append_number(std::string& out, double d) {
    std::array<char, 32> buffer{};
    auto* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d).ptr;
    const std::string_view written(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    out += written;
    // A REAL stays a number with a fraction, as the JSON library writes it ("5.0").
    if (written.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

std::string limit_words(std::size_t limit) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (limit % kMiB == 0) return std::to_string(limit / kMiB) + " MiB";
    return std::to_string(limit) + " bytes";
}

std::string byte_values_text(const std::uint8_t* bytes, std::size_t size) {
    const std::size_t text_size = byte_values_size(bytes, size);
    std::string out(text_size + 3, ']');
    write_byte_values(out.data(), bytes, size, text_size);
    out.resize(text_size);
    return out;
}

AnswerWriter::AnswerWriter(std::size_t limit) : limit_(limit) {}

void AnswerWriter::columns(sqlite3_stmt* stmt) {
    keys_.clear();
    sources_.clear();
    names_.clear();
    std::unordered_map<std::string, std::size_t> seen;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* raw = sqlite3_column_name(stmt, i);
        std::string name = raw ? repaired_utf8(raw) : std::string();
        if (const auto it = seen.find(name); it != seen.end()) {
            sources_[it->second] = i;
            continue;
        }
        seen.emplace(name, keys_.size());
        std::string key;
        append_string(key, name);
        key += ':';
        keys_.push_back(std::move(key));
        sources_.push_back(i);
        names_.push_back(std::move(name));
    }
}

Error AnswerWriter::too_large(std::size_t key, std::size_t value_size) const {
    if (value_size > limit_) {
        return Error{"the value of column \"" + names_[key] + "\" in row " + std::to_string(rows_ + 1) +
                     " takes more than " + limit_words(limit_) +
                     " as JSON text, more than one answer may hold"};
    }
    return Error{"the answer passes " + limit_words(limit_) + " of JSON text at column \"" + names_[key] +
                 "\" of row " + std::to_string(rows_ + 1) + "; select fewer rows or smaller values"};
}

std::optional<Error> AnswerWriter::add_value(sqlite3_stmt* stmt, int column, std::size_t key) {
    // Whether a value whose text takes at least `least` still fits, with the row's and the list's ends.
    const auto room = [&](std::size_t least) { return text_.size() + least + kEnds <= limit_; };
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: {
            std::array<char, 24> buffer{};
            auto* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            sqlite3_column_int64(stmt, column))
                                  .ptr;
            text_.append(buffer.data(), end);
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, column);
            if (std::isfinite(d)) {
                append_number(text_, d);
            } else {
                text_ += "null";
            }
            break;
        }
        case SQLITE_TEXT: {
            // The size first: asking for it makes the engine read nothing more.
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            if (!room(n + 2)) return too_large(key, n + 2);
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const std::string_view text = p ? std::string_view(p, n) : std::string_view();
            if (is_valid_utf8(text)) {
                append_string(text_, text);
            } else {
                append_string(text_, repaired_utf8(text));
            }
            break;
        }
        case SQLITE_BLOB: {
            // A zero-filled BLOB (zeroblob) has its size without being made: it is made only when read.
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            const std::size_t least = n > 0 ? 2 * n + 1 : 2;
            if (!room(least)) return too_large(key, least);
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
            const std::size_t size = p ? byte_values_size(p, n) : 2;
            if (!room(size)) return too_large(key, size);
            const std::size_t at = text_.size();
            // Grown by doubling, so rows of large values are not each copied again.
            if (at + size + 3 > text_.capacity())
                text_.reserve(std::max(at + size + 3, 2 * text_.capacity()));
            text_.resize(at + size + 3);
            write_byte_values(text_.data() + at, p, p ? n : 0, size);
            text_.resize(at + size);
            break;
        }
        default:
            text_ += "null";
    }
    if (text_.size() + kEnds > limit_) return too_large(key, 0);
    return std::nullopt;
}

std::optional<Error> AnswerWriter::add_row(sqlite3_stmt* stmt, bool first) {
    if (first) columns(stmt);
    if (rows_ > 0) text_ += ',';
    text_ += '{';
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (k > 0) text_ += ',';
        text_ += keys_[k];
        if (auto e = add_value(stmt, sources_[k], k)) return e;
    }
    text_ += '}';
    ++rows_;
    return std::nullopt;
}

std::string AnswerWriter::finish() && {
    text_ += ']';
    return std::move(text_);
}

}  // namespace ov
