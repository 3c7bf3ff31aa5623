// Cuts a phoneme string into pieces a model accepts, preferring to cut after whitespace
// or a boundary mark. Pure; any thread may call it.
//
//     PhonemeChunker::chunk(phonemes, 510, PhonemeChunker::defaultBoundaryPunctuation(), true);
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct PhonemeChunker {
    // , . ; : ! ? … —
    static const std::set<std::string>& defaultBoundaryPunctuation();

    // Lengths count Unicode scalars when `countsUnicodeScalars`, else grapheme clusters.
    // `maxLength` must be at least 1. Every chunk is trimmed of white space; empty ones
    // are dropped.
    static std::vector<std::string> chunk(std::string_view text, int maxLength,
                                          const std::set<std::string>& boundaryPunctuation,
                                          bool countsUnicodeScalars);
};

}  // namespace kestrune::tts
