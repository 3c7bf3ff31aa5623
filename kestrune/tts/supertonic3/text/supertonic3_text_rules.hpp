// Character classes both text steps of Supertonic3 use.
#pragma once

#include "platform/unicode/character_properties.hpp"

namespace kestrune::tts::supertonic3_text {

// Trimmed at both ends: the separators (Z), U+000A to U+000D and U+0085; not the tab.
inline bool isTrimmed(char32_t c) {
    using platform::unicode::GeneralCategory;
    auto category = platform::unicode::generalCategory(c);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || category == GeneralCategory::Zs || category == GeneralCategory::Zl ||
           category == GeneralCategory::Zp;
}

// The white-space class of the patterns: tab, line feed, form feed, carriage
// return and the separators. ICU's own \s also takes U+000B and U+0085.
inline constexpr const char* whiteSpaceClass = "[\\t\\n\\f\\r\\p{Z}]";

}  // namespace kestrune::tts::supertonic3_text
