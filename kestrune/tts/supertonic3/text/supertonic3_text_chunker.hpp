// Cuts text into pieces the synthesizer takes at once, at blank lines, then
// sentence ends, then commas, and only then between words; small pieces are
// packed back together up to the limit. Lengths count user-perceived
// characters (grapheme clusters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

namespace Supertonic3TextChunker {

std::vector<std::string> chunk(std::string_view text, int64_t maxLen);

}  // namespace Supertonic3TextChunker

}  // namespace kestrune::tts
