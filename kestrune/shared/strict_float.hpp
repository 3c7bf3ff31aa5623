// Reads a 32-bit float written as the C library writes it in the C locale (decimal or
// hexadecimal, "inf", "nan", any case), consuming the whole text; absent for empty text, a
// leading white-space character or anything left over. Overflow gives infinity, as in C.
#pragma once

#include <optional>
#include <string_view>

namespace kestrune {

std::optional<float> parseStrictFloat(std::string_view text);

}  // namespace kestrune
