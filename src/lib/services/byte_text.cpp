#include "services/byte_text.hpp"

#include <array>
#include <cstring>

namespace ov {

namespace {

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

}  // namespace

std::size_t byte_values_size(const std::uint8_t* bytes, std::size_t size) {
    const auto& table = digits();
    std::size_t total = 2;
    for (std::size_t i = 0; i < size; ++i) total += table.length[bytes[i]];
    return size > 0 ? total - 1 : total;
}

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

std::string byte_values_text(const std::uint8_t* bytes, std::size_t size) {
    const std::size_t text_size = byte_values_size(bytes, size);
    std::string out(text_size + 3, ']');
    write_byte_values(out.data(), bytes, size, text_size);
    out.resize(text_size);
    return out;
}

std::optional<Bytes> byte_list_bytes(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    Bytes bytes;
    // Every value takes at least two characters of the text but the last.
    bytes.reserve((text.size() - 1) / 2);
    int value = -1;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value < 0 ? c - '0' : value * 10 + (c - '0');
            if (value > 255) return std::nullopt;
        } else if (c == ',' && value >= 0) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            value = -1;
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    if (value >= 0) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    } else if (!bytes.empty()) {
        return std::nullopt;  // a comma with nothing after it
    }
    return bytes;
}

}  // namespace ov
