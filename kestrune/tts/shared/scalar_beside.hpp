// What kind of character stands just before a byte offset of UTF-8 text, or from it: the byte
// passes that look for a sign between words ask whether a letter or a digit of any script is
// its neighbour, as a pattern's \p{L} and \p{N} would. Header-only. Pure; any thread.
//
//   ScalarBeside::letter("éC#", 2, false);  // true: é stands before C
#pragma once

#include <string_view>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

struct ScalarBeside {
    static bool letter(std::string_view text, std::size_t at, bool after) { return is(text, at, after, false); }
    static bool letterOrDigit(std::string_view text, std::size_t at, bool after) { return is(text, at, after, true); }

private:
    static bool is(std::string_view text, std::size_t at, bool after, bool orDigit) {
        if (after ? at >= text.size() : at == 0) return false;
        std::size_t position = at;
        const char32_t c = after ? platform::unicode::decodeNext(text, position) : platform::unicode::decodePrevious(text, position);
        using Category = platform::unicode::GeneralCategory;
        const Category category = platform::unicode::generalCategory(c);
        return (category >= Category::Lu && category <= Category::Lo) || (orDigit && category >= Category::Nd && category <= Category::No);
    }
};

}  // namespace kestrune::tts
