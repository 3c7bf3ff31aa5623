// Trimming white space from both ends of a UTF-8 text. Three sets, one per need:
//   trimmingWhiteSpace     the White_Space property, line breaks included (text people wrote);
//   trimmingSpacesAndTabs  space separators (Zs) and the tab, line breaks kept (one line's content);
//   trimmingAscii          fixed ASCII bytes (protocol fields, config files, /proc), by default
//                          the C locale's white space; trimmingTrailingAscii the same at the end only.
// Each returns a view into `text`; a text of nothing but trimmed characters gives an empty view.
// collapsingSpaces makes each run of spaces one, wherever it stands.
#pragma once

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

#include <string>
#include <string_view>

namespace platform::unicode {

// Trims the code points for which `drop` holds from both ends, working inwards from each
// end so a long text costs only what is trimmed. An ill-formed part reads as U+FFFD.
template <typename Predicate>
std::string_view trimmingCharacters(std::string_view text, Predicate drop) {
    std::size_t first = 0;
    while (first < text.size()) {
        std::size_t next = first;
        if (!drop(decodeNext(text, next))) break;
        first = next;
    }
    std::size_t last = text.size();
    while (last > first) {
        std::size_t previous = last;
        if (!drop(decodePrevious(text, previous))) break;
        last = previous;
    }
    return text.substr(first, last - first);
}

inline std::string_view trimmingWhiteSpace(std::string_view text) { return trimmingCharacters(text, isWhiteSpace); }

// A space separator (Zs) or the tab; line breaks are not spaces here.
inline bool isSpaceOrTab(char32_t codePoint) {
    if (codePoint < 0x80) return codePoint == U' ' || codePoint == U'\t';
    return generalCategory(codePoint) == GeneralCategory::Zs;
}

inline std::string_view trimmingSpacesAndTabs(std::string_view text) { return trimmingCharacters(text, isSpaceOrTab); }

// Space, tab, line feed, vertical tab, form feed and carriage return.
inline constexpr std::string_view asciiWhiteSpace = " \t\n\v\f\r";

// Trims the bytes listed in `characters`, which must be ASCII, from both ends.
inline std::string_view trimmingAscii(std::string_view text, std::string_view characters = asciiWhiteSpace) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// Trims the bytes listed in `characters`, which must be ASCII, from the end only, where what
// leads the text is part of it (an indent, an opening mark).
inline std::string_view trimmingTrailingAscii(std::string_view text, std::string_view characters = asciiWhiteSpace) {
    const std::size_t last = text.find_last_not_of(characters);
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Each run of spaces (U+0020) as one space; every other byte as it was: "a  b " gives "a b ".
inline std::string collapsingSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace platform::unicode
