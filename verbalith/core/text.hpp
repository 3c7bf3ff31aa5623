// Small text steps every part of the library shares: Unicode trimming, full
// lower-casing and word counting. All texts are UTF-8; every function is pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/words.hpp"

namespace verbalith {

using platform::unicode::isWhiteSpace;

namespace detail {
std::string_view trimDecoding(std::string_view text);
}  // namespace detail

// The text without White_Space characters at either end (a view into `text`). Inline:
// every reader trims the spans it is asked about, most of which open and close with a
// printable ASCII byte, which is no white space: nothing to decode at either end.
inline std::string_view trim(std::string_view text) {
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front()), last = static_cast<unsigned char>(text.back());
        if (first > ' ' && first < 0x80 && last > ' ' && last < 0x80) return text;
    }
    return detail::trimDecoding(text);
}

// Full Unicode lower-case mapping; the result may differ in length from the input.
std::string lowercase(std::string_view text);

// Number of maximal runs of characters that are not white space.
std::size_t countWords(std::string_view text);

// The text with only its ASCII letters lower-cased.
std::string asciiLowercase(std::string_view text);

// ASCII letter classes, for readers of codes and names.
inline bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// An ASCII letter or digit, or a byte of a character beyond ASCII: a word's edge found
// in UTF-8 text without decoding it.
inline bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (static_cast<unsigned char>(c) & 0x80) != 0;
}

// Whether the text holds an ASCII digit. A loop of its own: find_first_of with the ten
// digits searches them once for every byte, and readers ask it of every window.
inline bool hasAsciiDigit(std::string_view text) {
    for (const char c : text) {
        if (c >= '0' && c <= '9') return true;
    }
    return false;
}

// Byte-wise equality that folds only the ASCII letters.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Splits at white space; no empty words.
using platform::unicode::forEachWord;

// Calls visit(begin, end, codePoint) for every character of the text, in order.
template <class Visit>
void forEachCharacter(std::string_view text, Visit&& visit);

}  // namespace verbalith

#include "platform/unicode/utf8.hpp"

namespace verbalith {

template <class Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t begin = position;
        const char32_t codePoint = platform::unicode::decodeNext(text, position);
        visit(begin, position, codePoint);
    }
}

}  // namespace verbalith
