#pragma once

#include <string_view>

#include "platform/base/json_value.hpp"

namespace platform {

// Parses one JSON text (RFC 8259, UTF-8, any top-level value) into a JsonValue.
// Throws JsonError for anything else: bad syntax, ill-formed UTF-8, trailing
// text, or nesting deeper than maxJsonDepth. A key that appears twice keeps
// its last value at the place of its first appearance.
JsonValue parseJson(std::string_view text);

inline constexpr int maxJsonDepth = 512;

}  // namespace platform
