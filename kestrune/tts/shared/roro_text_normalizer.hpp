// Language-tagged entry to Verbalith's written-to-spoken normalization. Never fails:
// without a result from the library the text comes back unchanged. Stateless.
//
//     RoroTextNormalizer::normalize("12 €", RoroTextNormalizer::Language::french);
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct RoroTextNormalizer {
    enum class Language { english, mandarin, japanese, french, spanish, german, hindi };

    static constexpr bool isAvailable = true;

    // Exact, case-sensitive code ("en", "zh", "ja", "fr", "es", "de", "hi").
    static std::optional<Language> languageFromRawValue(std::string_view code);
    static std::string_view rawValue(Language language);

    static std::string normalize(std::string_view text, Language language);
};

}  // namespace kestrune::tts
