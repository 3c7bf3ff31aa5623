// The form in which the round trip compares a line with what came back: spacing
// is dropped ("$ 5" and "$5", or a space the spoken form put between two Chinese
// characters, are the same text), except between two digits, so that numbers the
// line kept apart ("6.57 203.76", "2 3") do not match when they come back joined.
#pragma once

#include <cstddef>
#include <string>

namespace verbalith::tools {

// The bytes of the digit that starts at `at` (ASCII, Devanagari U+0966..U+096F or
// full-width U+FF10..U+FF19), or 0.
inline std::size_t digitLength(const std::string& s, std::size_t at) {
    if (at >= s.size()) return 0;
    if (s[at] >= '0' && s[at] <= '9') return 1;
    if (at + 2 >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[at + 2]);
    if (s.compare(at, 2, "\xe0\xa5") == 0 && c >= 0xa6 && c <= 0xaf) return 3;
    if (s.compare(at, 2, "\xef\xbc") == 0 && c >= 0x90 && c <= 0x99) return 3;
    return 0;
}

// The bytes of the space that starts at `at`: ASCII spacing, U+3000, and the
// no-break spaces U+00A0 and U+202F that some routes write; else 0.
inline std::size_t spaceLength(const std::string& s, std::size_t at) {
    if (s[at] == ' ' || s[at] == '\t' || s[at] == '\n') return 1;
    if (s.compare(at, 3, "\xe3\x80\x80") == 0 || s.compare(at, 3, "\xe2\x80\xaf") == 0) return 3;
    if (s.compare(at, 2, "\xc2\xa0") == 0) return 2;
    return 0;
}

inline std::string comparedText(const std::string& s) {
    std::string out;
    std::size_t lastDigitEnd = std::string::npos;   // where in `out` the last digit ended
    bool spaced = false;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = spaceLength(s, i)) {
            spaced = true;
            i += n;
            continue;
        }
        const std::size_t digit = digitLength(s, i);
        if (spaced && digit > 0 && lastDigitEnd == out.size()) out += ' ';
        spaced = false;
        const std::size_t n = digit > 0 ? digit : 1;
        out.append(s, i, n);
        i += n;
        if (digit > 0) lastDigitEnd = out.size();
    }
    return out;
}

}  // namespace verbalith::tools
