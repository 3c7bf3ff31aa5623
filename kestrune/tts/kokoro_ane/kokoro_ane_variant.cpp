#include "kestrune/tts/kokoro_ane/kokoro_ane_variant.hpp"

#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"

namespace kestrune::tts {

std::optional<KokoroAneVariant> KokoroAneVariant::fromRawValue(std::string_view rawValue) {
    for (Value value : allCases) {
        if (KokoroAneVariant(value).rawValue() == rawValue) return KokoroAneVariant(value);
    }
    return std::nullopt;
}

std::string_view KokoroAneVariant::rawValue() const {
    switch (value_) {
    case english: return "english";
    case mandarin: return "mandarin";
    case japanese: return "japanese";
    case spanish: return "spanish";
    case french: return "french";
    }
    return "english";
}

Repo KokoroAneVariant::repo() const {
    switch (value_) {
    case mandarin: return Repo::kokoroAneZh;
    case japanese: return Repo::kokoroAneJa;
    default: return Repo::kokoroAne;
    }
}

std::string_view KokoroAneVariant::defaultVoice() const {
    switch (value_) {
    case mandarin: return KokoroAneConstants::defaultVoiceMandarin;
    case japanese: return KokoroAneConstants::defaultVoiceJapanese;
    case spanish: return KokoroAneConstants::defaultVoiceSpanish;
    case french: return KokoroAneConstants::defaultVoiceFrench;
    default: return KokoroAneConstants::defaultVoice;
    }
}

const std::vector<std::string>& KokoroAneVariant::knownVoices() const {
    switch (value_) {
    case mandarin: return KokoroAneConstants::mandarinVoices();
    case japanese: return KokoroAneConstants::japaneseVoices();
    case spanish: return KokoroAneConstants::spanishVoices();
    case french: return KokoroAneConstants::frenchVoices();
    default: return KokoroAneConstants::englishVoices();
    }
}

}  // namespace kestrune::tts
