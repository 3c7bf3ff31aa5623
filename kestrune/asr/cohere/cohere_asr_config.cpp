#include "kestrune/asr/cohere/cohere_asr_config.hpp"

namespace kestrune::asr {
namespace {

struct LanguageRow {
    std::string_view code, name;
    int tokenId;
};

// In the order of CohereAsrConfig::Language.
constexpr std::array<LanguageRow, 14> rows = {{
    {"en", "English", 62},  {"fr", "French", 69},    {"de", "German", 76},   {"es", "Spanish", 169},
    {"it", "Italian", 97},  {"pt", "Portuguese", 149}, {"nl", "Dutch", 60},  {"pl", "Polish", 148},
    {"el", "Greek", 77},    {"ar", "Arabic", 28},    {"ja", "Japanese", 98}, {"zh", "Chinese", 50},
    {"vi", "Vietnamese", 194}, {"ko", "Korean", 110},
}};

const LanguageRow& row(CohereAsrConfig::Language language) { return rows[std::size_t(language)]; }

}  // namespace

std::optional<CohereAsrConfig::Language> CohereAsrConfig::language(std::string_view rawValue) {
    for (const auto candidate : allLanguages)
        if (row(candidate).code == rawValue) return candidate;
    return std::nullopt;
}

std::string_view CohereAsrConfig::rawValue(Language language) { return row(language).code; }
std::string_view CohereAsrConfig::englishName(Language language) { return row(language).name; }
int CohereAsrConfig::tokenId(Language language) { return row(language).tokenId; }

std::array<int, 10> CohereAsrConfig::promptSequence(Language language) {
    using T = SpecialTokens;
    const int id = tokenId(language);
    return {T::wordBoundary, T::startOfContext, T::startToken, T::emoUndefined, id, id,
            T::pnc,          T::noitn,          T::notimestamp, T::nodiarize};
}

}  // namespace kestrune::asr
