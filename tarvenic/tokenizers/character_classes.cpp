#include "tarvenic/tokenizers/character_classes.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

char32_t firstCodePoint(std::string_view character) {
    std::size_t position = 0;
    return unicode::decodeNext(character, position);
}

bool isSeparator(std::string_view character) {
    const char32_t c = firstCodePoint(character);
    return c == U'\t' || unicode::generalCategory(c) == unicode::GeneralCategory::Zs;
}

}  // namespace tarvenic::tokenizers
