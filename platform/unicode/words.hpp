// A text as its list of words. Every piece is a view into the text; none is empty.
#pragma once

#include <string_view>
#include <vector>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace platform::unicode {

namespace detail {
// Whether the character at `position` (its first byte not ASCII) is white space; moves past it.
// Out of line, so that the loop over ASCII text stays as small as it was.
bool nonAsciiWhiteSpace(std::string_view text, std::size_t& position);
}  // namespace detail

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
        } else {
            space = detail::nonAsciiWhiteSpace(text, position);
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
