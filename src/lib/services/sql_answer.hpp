#pragma once
// A select's answer written as JSON text row by row, straight from the
// engine's values, with no tree of JSON values in between: a BLOB as such a
// tree took some forty times its size, and a large one ended the process.
// Bounded: a value whose text would pass the bound is refused before the
// engine is asked for it, and so is the answer once its rows pass it.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge.hpp"

namespace ov {

// Far beyond any project's largest picture (a stored file's text is three to
// four times its bytes); what a page's script can still take in one string.
inline constexpr std::size_t kAnswerLimit = std::size_t{512} << 20;

// "512 MiB", or the bytes of a bound that is no whole number of MiB.
std::string limit_words(std::size_t limit);

// Bytes as the JSON text of their values ("[137,80,78]"), the form a stored file keeps.
std::string byte_values_text(const std::uint8_t* bytes, std::size_t size);
inline std::string byte_values_text(const Bytes& bytes) {
    return byte_values_text(bytes.data(), bytes.size());
}

class AnswerWriter {
public:
    explicit AnswerWriter(std::size_t limit = kAnswerLimit);

    // Adds the row `stmt` stands on; `first` for a statement's first row, whose column names the
    // rows after it share (read only after the first step, which may have prepared it anew).
    std::optional<Error> add_row(sqlite3_stmt* stmt, bool first);

    std::size_t rows() const { return rows_; }
    // The list of rows, "[{...},{...}]".
    std::string finish() &&;

private:
    void columns(sqlite3_stmt* stmt);
    std::optional<Error> add_value(sqlite3_stmt* stmt, int column, std::size_t key);
    // The refusal at the value of key `key`, whose text takes `value_size` (0: not known alone).
    Error too_large(std::size_t key, std::size_t value_size) const;

    std::size_t limit_;
    std::string text_ = "[";
    std::size_t rows_ = 0;
    // Each distinct column name as it is written ("\"name\":"), the column whose value it takes
    // (the last of that name, as a row object holds one value per key) and the name itself.
    std::vector<std::string> keys_;
    std::vector<int> sources_;
    std::vector<std::string> names_;
};

}  // namespace ov
