#pragma once
// Bytes as the JSON text of their values ("[137,80,78]"), the form a stored
// file keeps in its project, and back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"

namespace ov {

// The length of the text of `size` bytes: its brackets, each value's digits, the commas between.
std::size_t byte_values_size(const std::uint8_t* bytes, std::size_t size);

// Writes the text into `out`, which holds its exact length `text_size` and three bytes more: every
// value's cell is copied whole, and what a shorter value leaves of it the next one overwrites.
void write_byte_values(char* out, const std::uint8_t* bytes, std::size_t size, std::size_t text_size);

std::string byte_values_text(const std::uint8_t* bytes, std::size_t size);
inline std::string byte_values_text(const Bytes& bytes) {
    return byte_values_text(bytes.data(), bytes.size());
}

// The bytes a text such as "[137,80,78]" lists: decimal values of at most 255
// parted by commas (spaces allowed), between brackets that open and close the
// text. Nothing for any other text, which the page reads as JSON instead.
std::optional<Bytes> byte_list_bytes(std::string_view text);

}  // namespace ov
