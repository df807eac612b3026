#pragma once
// Text from outside (file names, database contents, messages of the system)
// that must reach the page as UTF-8.

#include <string>
#include <string_view>

namespace ov {

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The text as it is when it is valid UTF-8; otherwise every ill-formed
// sequence replaced by U+FFFD, so the reply can always be serialised.
std::string repaired_utf8(std::string_view text);

}  // namespace ov
