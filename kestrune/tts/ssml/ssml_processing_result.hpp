// The plain text of processed SSML with its phonetic overrides.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kestrune/tts/ssml/tts_phonetic_override.hpp"

namespace kestrune::tts {

struct SSMLProcessingResult {
    SSMLProcessingResult(std::string text, std::vector<TtsPhoneticOverride> phoneticOverrides)
        : text(std::move(text)), phoneticOverrides(std::move(phoneticOverrides)) {}

    std::string text;
    std::vector<TtsPhoneticOverride> phoneticOverrides;  // ascending word index
};

}  // namespace kestrune::tts
