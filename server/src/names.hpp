#pragma once
// User names are compared in one form, so that "alice", "Alice" and a
// full-width "ａｌｉｃｅ" name one account: full-width and half-width forms
// mapped to their ordinary forms, case folded, NFC (the UsernameCaseMapped
// profile of RFC 8265). The name is still shown as it was first registered.

#include <optional>
#include <string>
#include <string_view>

namespace ov::sync {

// The form in which `username` is compared; nothing when it is not valid
// UTF-8. Surrounding blanks do not count.
std::optional<std::string> name_key(std::string_view username);

// True when the name begins or ends with a blank (any Unicode white space).
bool has_surrounding_blanks(std::string_view username);

}  // namespace ov::sync
