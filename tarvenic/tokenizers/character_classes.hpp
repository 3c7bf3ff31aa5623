// Classes of a character (one grapheme cluster of UTF-8 text), decided by its first code point.
#pragma once

#include <string_view>

namespace tarvenic::tokenizers {

char32_t firstCodePoint(std::string_view character);

// Space separators and the tab; line breaks are not separators here.
bool isSeparator(std::string_view character);

}  // namespace tarvenic::tokenizers
