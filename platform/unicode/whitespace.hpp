// Trimming Unicode white space and line breaks (the White_Space property) from both ends.
#pragma once

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

#include <algorithm>
#include <string_view>

namespace platform::unicode {

// Trims the code points for which `drop` holds from both ends.
template <typename Predicate>
std::string_view trimmingCharacters(std::string_view text, Predicate drop) {
    std::size_t first = text.size();
    std::size_t last = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        if (!drop(decodeNext(text, position))) {
            first = std::min(first, start);
            last = position;
        }
    }
    return first < last ? text.substr(first, last - first) : std::string_view();
}

inline std::string_view trimmingWhiteSpace(std::string_view text) { return trimmingCharacters(text, isWhiteSpace); }

// A space separator (Zs) or the tab; line breaks are not spaces here.
inline bool isSpaceOrTab(char32_t codePoint) {
    return codePoint == U'\t' || generalCategory(codePoint) == GeneralCategory::Zs;
}

inline std::string_view trimmingSpacesAndTabs(std::string_view text) { return trimmingCharacters(text, isSpaceOrTab); }

}  // namespace platform::unicode
