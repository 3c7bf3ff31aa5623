// The phonemes a caller's synthesizer is to use for one word of processed SSML.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::tts {

struct TtsPhoneticOverride {
    TtsPhoneticOverride(std::int64_t wordIndex, std::vector<std::string> tokens, std::vector<std::string> scalarTokens,
                        std::string raw, std::string word)
        : wordIndex(wordIndex), tokens(std::move(tokens)), scalarTokens(std::move(scalarTokens)), raw(std::move(raw)),
          word(std::move(word)) {}

    std::int64_t wordIndex;
    std::vector<std::string> tokens;        // the phoneme string cut at spaces
    std::vector<std::string> scalarTokens;  // one string per Unicode scalar, spaces included
    std::string raw;                        // as the tag gives it
    std::string word;                       // the tag's content, trimmed
};

}  // namespace kestrune::tts
