// A text as its list of words. Every piece is a view into the text; none is empty.
#pragma once

#include <string_view>
#include <vector>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace platform::unicode {

// Calls visit(word) for each maximal run of characters that are not White_Space, in order.
template <class Visit>
void forEachWord(std::string_view text, Visit&& visit) {
    std::size_t wordBegin = std::string_view::npos;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t begin = position;
        // An ASCII byte is its own character: told here, without decoding or a call.
        const auto byte = static_cast<unsigned char>(text[position]);
        bool space = false;
        if (byte < 0x80) {
            space = byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
            ++position;
        } else if (byte == 0xC2 || byte == 0xE1 || byte == 0xE2 ||
                   (byte == 0xE3 && position + 2 < text.size() && text[position + 1] == '\x80' &&
                    text[position + 2] == '\x80')) {
            // Only these leads begin a white space (U+0085, U+00A0, U+1680, U+2000..U+205F, U+3000).
            space = isWhiteSpace(decodeNext(text, position));
        } else {
            // Any other character, or an ill-formed part, is a word's: its continuation bytes
            // can neither be white space nor begin a character that is, so they are skipped
            // without decoding (Devanagari, kana and Han go by here).
            ++position;
            while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
        }
        if (space) {
            if (wordBegin != std::string_view::npos) visit(text.substr(wordBegin, begin - wordBegin));
            wordBegin = std::string_view::npos;
        } else if (wordBegin == std::string_view::npos) {
            wordBegin = begin;
        }
    }
    if (wordBegin != std::string_view::npos) visit(text.substr(wordBegin));
}

// The maximal runs of characters that are not White_Space.
std::vector<std::string_view> splitWords(std::string_view text);

// The pieces between occurrences of the byte `separator` (for texts whose words are
// joined by exactly that byte, such as decoder output joined with ' '); empty pieces are left out.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator);

}  // namespace platform::unicode
