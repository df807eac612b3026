#pragma once
// Percent-encoding as addresses and headers carry it.

#include <string>
#include <string_view>

namespace ov {

// "%XX" with two hex digits becomes that byte; anything else stays as written.
std::string percent_decode(std::string_view s);

}  // namespace ov
