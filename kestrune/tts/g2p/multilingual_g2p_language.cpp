#include "kestrune/tts/g2p/multilingual_g2p_language.hpp"

#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

struct LanguageRow {
    std::string_view code;
    std::array<std::string_view, 2> voicePrefixes;
};

constexpr std::array<LanguageRow, 9> rows = {{
    {"eng-us", {"af", "am"}},
    {"eng-uk", {"bf", "bm"}},
    {"spa", {"ef", "em"}},
    {"fra", {"ff", "fm"}},
    {"hin", {"hf", "hm"}},
    {"ita", {"if", "im"}},
    {"jpn", {"jf", "jm"}},
    {"por-bz", {"pf", "pm"}},
    {"cmn", {"zf", "zm"}},
}};

}  // namespace

std::optional<MultilingualG2PLanguage> MultilingualG2PLanguage::fromRawValue(std::string_view code) {
    for (Value value : allCases) {
        if (rows[value].code == code) return MultilingualG2PLanguage(value);
    }
    return std::nullopt;
}

std::optional<MultilingualG2PLanguage> MultilingualG2PLanguage::fromKokoroVoice(std::string_view voice) {
    const auto characters = platform::unicode::graphemes(voice);
    if (characters.size() < 2) return std::nullopt;
    const std::string head = std::string(characters[0]) + std::string(characters[1]);
    for (Value value : allCases) {
        for (std::string_view prefix : rows[value].voicePrefixes) {
            if (prefix == head) return MultilingualG2PLanguage(value);
        }
    }
    return std::nullopt;
}

std::string_view MultilingualG2PLanguage::rawValue() const { return rows[value_].code; }

std::string MultilingualG2PLanguage::prefix() const { return "<" + std::string(rawValue()) + ">: "; }

}  // namespace kestrune::tts
