#include "osmilune/core/text/language_recognizer.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

#include <algorithm>
#include <array>

namespace osmilune {

namespace {

enum Script { han, kana, hangul, thai, lao, myanmar, other, scriptCount };

Script scriptOf(char32_t c) {
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2EBEF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x30000 && c <= 0x3134F))
        return han;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) return kana;
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F)) return hangul;
    if (c >= 0x0E00 && c <= 0x0E7F) return thai;
    if (c >= 0x0E80 && c <= 0x0EFF) return lao;
    if ((c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F)) return myanmar;
    return other;
}

bool isLetterOrMark(char32_t c) {
    using platform::unicode::GeneralCategory;
    auto category = platform::unicode::generalCategory(c);
    // Thai, Lao and Myanmar write many vowels as combining marks.
    return category <= GeneralCategory::Me;
}

}  // namespace

std::optional<std::string> LanguageRecognizer::dominantLanguage(std::string_view text) const {
    std::array<std::size_t, scriptCount> counts{};
    for (std::size_t position = 0; position < text.size();) {
        char32_t c = platform::unicode::decodeNext(text, position);
        if (isLetterOrMark(c)) ++counts[scriptOf(c)];
    }
    // Japanese mixes kanji with kana: together they count for Japanese when any kana shows.
    const std::size_t cjk = counts[han] + counts[kana];
    std::array<std::size_t, 6> contenders{cjk, counts[hangul], counts[thai], counts[lao], counts[myanmar], counts[other]};
    const auto best = std::max_element(contenders.begin(), contenders.end()) - contenders.begin();
    if (contenders[best] == 0) return std::nullopt;
    switch (best) {
    case 0: return counts[kana] > 0 ? "ja" : "zh";
    case 1: return "ko";
    case 2: return "th";
    case 3: return "lo";
    case 4: return "my";
    default: return std::nullopt;
    }
}

}  // namespace osmilune
