#include "kestrune/tts/pocket_tts/pocket_tts_language.hpp"

namespace kestrune::tts {

std::string_view rawValue(PocketTtsLanguage language) {
    static constexpr std::array<std::string_view, 10> names = {
        "english", "french_24l", "german", "german_24l", "italian", "italian_24l", "portuguese", "portuguese_24l",
        "spanish", "spanish_24l"};
    return names[static_cast<size_t>(language)];
}

std::optional<PocketTtsLanguage> pocketTtsLanguage(std::string_view text) {
    for (auto language : allPocketTtsLanguages) {
        if (rawValue(language) == text) return language;
    }
    return std::nullopt;
}

std::string repoSubdirectory(PocketTtsLanguage language) { return "v2.1/" + std::string(rawValue(language)); }

int64_t transformerLayers(PocketTtsLanguage language) {
    auto raw = rawValue(language);
    return raw.size() > 4 && raw.substr(raw.size() - 4) == "_24l" ? 24 : 6;
}

}  // namespace kestrune::tts
