// Reads a decimal 64-bit integer written as an optional "+" or "-" followed by one or more
// digits and nothing else; absent for anything else, including values out of range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

std::optional<std::int64_t> parseStrictInteger(std::string_view text);

}  // namespace platform
