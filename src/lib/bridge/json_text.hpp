#pragma once
// Reading JSON text that came from outside. Values are copied, compared and
// written out again by recursion, one stack frame per level of nesting, so a
// text nested a hundred thousand deep ends the process wherever that happens
// first; every text is read here, with its nesting bounded, before anything
// else touches it.

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"

namespace ov {

// Far beyond anything the page sends (its deepest arguments are a few levels).
inline constexpr std::size_t kMaxJsonDepth = 128;

enum class JsonFault { none, not_json, too_deep };

// Reads a whole JSON text into `value` and says why it could not; `value` is
// then discarded.
JsonFault parse_json(std::string_view text, Json& value);

// "JSON nested deeper than 128 levels"
std::string too_deep_text();

// Whether a value holds lists or objects more than `depth` levels deep;
// looked at without recursion, so any value can be asked.
bool nested_deeper_than(const Json& value, std::size_t depth);

}  // namespace ov
