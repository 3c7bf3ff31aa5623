#include "kestrune/tts/lux_tts/g2p/lux_tts_text_classes.hpp"

#include <algorithm>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace lux_tts_text {

using platform::unicode::GeneralCategory;

bool isStressMark(char32_t c) { return c == U'ˈ' || c == U'ˌ'; }

bool isVowelScalar(char32_t c) { return std::u32string_view(U"aeiouæɑɐɔəɛɜɪʊʌʉɒɚᵻ").find(c) != std::u32string_view::npos; }

char32_t firstScalar(std::string_view character) {
    if (character.empty()) return 0;
    std::size_t position = 0;
    return platform::unicode::decodeNext(character, position);
}

bool isLetter(char32_t c) {
    const auto category = platform::unicode::generalCategory(c);
    return category == GeneralCategory::Lu || category == GeneralCategory::Ll || category == GeneralCategory::Lt ||
           category == GeneralCategory::Lm || category == GeneralCategory::Lo;
}

bool isUppercase(char32_t c) { return platform::unicode::isUppercaseLetter(c); }

bool isLowercase(char32_t c) { return platform::unicode::generalCategory(c) == GeneralCategory::Ll; }

bool isDecimalDigit(char32_t c) { return platform::unicode::generalCategory(c) == GeneralCategory::Nd; }

bool isAllUppercase(std::string_view word) {
    // Most words are ASCII, whose only case mapping is a-z: no trip through ICU for them.
    if (platform::unicode::isAscii(word))
        return std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return platform::unicode::uppercased(word) == word;
}

bool endsWith(std::string_view text, std::string_view ending) { return text.ends_with(ending); }

std::string withPlainApostrophes(std::string_view text) {
    static constexpr std::string_view curly = "\u2019";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, curly.size()) == curly) {
            out += '\'';
            at += curly.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace lux_tts_text

}  // namespace kestrune::tts
