#pragma once
// Readable names for the cases of parameterised tests, so ctest and the test
// reports show what a case is about rather than its index and raw bytes.

#include <cctype>
#include <string>
#include <string_view>

namespace ovtest {

// For tables whose cases carry a `name`.
inline constexpr auto by_name = [](const auto& info) { return std::string(info.param.name); };

// For tables of plain texts: every character that may not stand in a test name
// becomes "_", so texts that differ only there stay apart.
inline std::string identifier(std::string_view text) {
    std::string out;
    for (const char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}
inline constexpr auto by_text = [](const auto& info) { return identifier(info.param); };

}  // namespace ovtest
