// UTF-8 helpers shared by the text services; every text in these libraries is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::unicode {

namespace detail {
char32_t decodeNextScanned(std::string_view text, std::size_t& position);
}

// Decodes the code point at `position` and moves past it. An ill-formed sequence
// reads as U+FFFD and advances by its maximal subpart, so a scan never stalls.
// Inline for ASCII and well-formed three-byte characters (all of CJK): the passes over
// Chinese and Japanese text decode nearly every character several times.
inline char32_t decodeNext(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    if ((lead & 0xF0) == 0xE0 && position + 2 < text.size()) {
        const auto second = static_cast<unsigned char>(text[position + 1]);
        const auto third = static_cast<unsigned char>(text[position + 2]);
        const char32_t c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
        // Two continuation bytes, no overlong form and no surrogate.
        if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            position += 3;
            return c;
        }
    }
    return detail::decodeNextScanned(text, position);
}

// Decodes the code point that ends at `position` and moves back to its start. It mirrors
// decodeNext: stepping back through a text meets the same characters and the same U+FFFD
// parts as stepping forward, so trimming from the end needs no scan from the start.
char32_t decodePrevious(std::string_view text, std::size_t& position);

void appendUtf8(std::string& out, char32_t codePoint);

// The length of the longest start of the text that ends between two characters and takes at
// most `bytes` bytes (an ill-formed part counts as a character, as in decodeNext).
std::size_t wholeCharactersWithin(std::string_view text, std::size_t bytes);

// Bytes as UTF-8 text, each maximal ill-formed subpart replaced by one U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);

std::u16string toUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

bool isAscii(std::string_view text);

// True when the bytes are well-formed UTF-8 (no stray, overlong, surrogate or
// truncated sequence); the empty text is valid.
bool isValidUtf8(std::string_view bytes);

}  // namespace platform::unicode
