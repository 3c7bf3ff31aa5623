// Values of the inline SSML subset (phoneme, sub, say-as) and of its processing result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct SSMLParsedTag {
    struct Phoneme {
        std::string alphabet;  // "ipa" when the tag names none
        std::string ph;
        std::string content;
    };
    struct Sub {
        std::string alias;
        std::string content;
    };
    struct SayAs {
        std::string interpretAs;
        std::optional<std::string> format;
        std::string content;
    };
    using TagType = std::variant<Phoneme, Sub, SayAs>;

    TagType type;
    platform::unicode::TextRange range;  // bytes, "<" of the opening tag to ">" of the closing one
};

// The phonemes a synthesizer is to use for one word of the processed text.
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

struct SSMLProcessingResult {
    SSMLProcessingResult(std::string text, std::vector<TtsPhoneticOverride> phoneticOverrides)
        : text(std::move(text)), phoneticOverrides(std::move(phoneticOverrides)) {}

    std::string text;
    std::vector<TtsPhoneticOverride> phoneticOverrides;  // ascending word index
};

}  // namespace kestrune::tts
