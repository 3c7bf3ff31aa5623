// 128-bit integers to and from decimal digits, as the number taggers write and read
// them: no grouping, no plus sign, "-" before a negative value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith {

using Int128 = __int128;
using UInt128 = unsigned __int128;

std::string decimalString(UInt128 value);
std::string decimalString(Int128 value);

// ASCII digits only (at least one); nothing when the value does not fit.
std::optional<UInt128> parseUnsigned128(std::string_view digits);
std::optional<Int128> parseSigned128(std::string_view digits);

// True when every byte is an ASCII digit (the empty text included).
bool isAsciiDigits(std::string_view text);
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace verbalith
