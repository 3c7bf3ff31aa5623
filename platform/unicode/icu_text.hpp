// Between UTF-8 and ICU's UTF-16 strings, for the code that hands text to ICU services
// (collation, time zones, date and measure formats, regular expressions).
#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::unicode {

// Ill-formed bytes become U+FFFD.
inline icu::UnicodeString toIcuText(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Unpaired surrogates become U+FFFD.
inline std::string fromIcuText(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace platform::unicode
