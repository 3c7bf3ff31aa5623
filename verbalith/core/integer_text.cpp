#include "verbalith/core/integer_text.hpp"

#include <algorithm>

namespace verbalith {

std::string decimalString(UInt128 value) {
    std::string out;
    do {
        out.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

std::string decimalString(Int128 value) {
    if (value >= 0) return decimalString(static_cast<UInt128>(value));
    // The magnitude of the most negative value only fits the unsigned type.
    return "-" + decimalString(UInt128(0) - static_cast<UInt128>(value));
}

std::optional<UInt128> parseUnsigned128(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    UInt128 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, UInt128(10), &value)) return std::nullopt;
        if (__builtin_add_overflow(value, UInt128(c - '0'), &value)) return std::nullopt;
    }
    return value;
}

std::optional<Int128> parseSigned128(std::string_view digits) {
    const std::optional<UInt128> value = parseUnsigned128(digits);
    constexpr UInt128 largest = (UInt128(1) << 127) - 1;
    if (!value || *value > largest) return std::nullopt;
    return static_cast<Int128>(*value);
}

bool isAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace verbalith
