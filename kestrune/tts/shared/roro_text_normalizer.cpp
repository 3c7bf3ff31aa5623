#include "kestrune/tts/shared/roro_text_normalizer.hpp"

#include "kestrune/tts/shared/verbalith_call.hpp"

namespace kestrune::tts {
namespace {

constexpr std::string_view codes[] = {"en", "zh", "ja", "fr", "es", "de", "hi"};

}  // namespace

std::optional<RoroTextNormalizer::Language> RoroTextNormalizer::languageFromRawValue(std::string_view code) {
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        if (codes[i] == code) return static_cast<Language>(i);
    }
    return std::nullopt;
}

std::string_view RoroTextNormalizer::rawValue(Language language) {
    return codes[static_cast<std::size_t>(language)];
}

std::string RoroTextNormalizer::normalize(std::string_view text, Language language) {
    std::optional<std::string> result = verbalithNormalize(text, rawValue(language));
    return result ? std::move(*result) : std::string(text);
}

}  // namespace kestrune::tts
