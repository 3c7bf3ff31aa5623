// Finds the phoneme, sub and say-as tags of a text. Nested markup matches only its
// innermost tag; a tag missing its required attribute is not returned and stays text.
// Pure; any thread may call it.
#pragma once

#include <string_view>
#include <vector>

#include "kestrune/tts/ssml/ssml_parsed_tag.hpp"

namespace kestrune::tts {

struct SSMLTagParser {
    // Ordered by start, the latest first (stable across the three kinds).
    static std::vector<SSMLParsedTag> parse(std::string_view text);
};

}  // namespace kestrune::tts
