// Raw DEFLATE streams (RFC 1951: no zlib header, no Adler-32 trailer), the packing of the
// LuxTts lexicon file.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts::raw_deflate {

// Throws LuxTtsError::tokenizerFailed("cannot decompress lexicon: " + zlib's reason).
std::string inflate(std::string_view compressed);
// Best compression; deterministic for the same input.
std::string deflate(std::string_view text);

}  // namespace kestrune::tts::raw_deflate
