# The names the page and the host meet by (ui/native/wire.json, which the
# page's scripts import as it stands) as C++ constants: each key "fooBar"
# becomes ov::kFooBar in the generated header `wire_names.hpp`.
function(ov_wire_names json header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  string(JSON count LENGTH "${text}")
  math(EXPR last "${count} - 1")
  set(constants "")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${text}" ${i})
    string(JSON type TYPE "${text}" ${key})
    string(JSON value GET "${text}" ${key})
    # Written into a C++ string literal as they stand.
    if(NOT type STREQUAL "STRING" OR NOT key MATCHES "^[a-z][A-Za-z]*$" OR NOT value MATCHES "^[ -~]*$"
       OR value MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${json}: \"${key}\" must be a camelCase name of printable ASCII text without quotes or backslashes")
    endif()
    string(SUBSTRING ${key} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${key} 1 -1 rest)
    string(APPEND constants "inline constexpr std::string_view k${first}${rest} = \"${value}\";\n")
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT "#pragma once
// Generated from ui/native/wire.json by config/wire_names.cmake; edit that file.

#include <string_view>

namespace ov {

@constants@
}  // namespace ov
" @ONLY)
endfunction()
