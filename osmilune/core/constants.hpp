// The engine's fixed values: languages, sizes, punctuation sets and model hub defaults.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace osmilune {

struct Constants {
    // Language name to code, 112 names (12 of them alternative names) for 100 codes.
    static const std::map<std::string, std::string>& languages();
    static const std::set<std::string>& languageCodes();
    static constexpr std::string_view defaultLanguageCode = "en";

    static constexpr std::int64_t maxTokenContext = 224;
    static constexpr std::int64_t sampleRate = 16000;  // the models' input, in Hz
    static constexpr std::int64_t defaultWindowSamples = 480000;   // 30 s at 16 kHz
    static constexpr std::uint32_t defaultAudioReadFrameSize = 1323000;  // 30 s at 44.1 kHz

    // UTF-8; attached to the following word by the word-timing step.
    static constexpr std::string_view defaultPrependPunctuations = "\"'\u201c\u00a1\u00bf([{-";
    // UTF-8; attached to the preceding word.
    static constexpr std::string_view defaultAppendPunctuations =
        "\"'.\u3002,\uff0c!\uff01?\uff1f:\uff1a\u201d)]}\u3001";
    // "<", "|" and ">", trimmed from special-token texts ("<|en|>" gives "en").
    static const std::set<char>& specialTokenCharacters();
    static std::string trimmingSpecialTokenCharacters(std::string_view text);

    // The model hub's base address: the hub client's own default (HUB_ENDPOINT when
    // set, else the public hub).
    static std::string defaultRemoteEndpoint();
    static constexpr std::string_view defaultRemoteConfigName = "config.json";

    static const std::vector<std::string>& knownModels();
};

}  // namespace osmilune
