// Japanese and Chinese text cut into bounded pieces for work whose cost grows with the piece
// (the lattice tokenizer, the normalizer): a paragraph without 。 would otherwise be one piece,
// however long. A piece that has reached the limit ends after its next clause or sentence mark
// or line break; one that has reached one and a half times the limit without any ends where a
// word does, after a blank or where kana gives way to a kanji or a katakana word; one that has
// reached twice the limit without either ends between the next two kana or Han characters,
// though never inside a syllable (before a small kana or an iteration mark, after a small tsu). Marks and cuts beside
// a numeral are passed over, so that a number, a telephone number (〇三、一二三四) and a numeral's
// counter stay in one piece. Text that gives none of these places (one letter, mark or emoji
// repeated, one long Latin word) ends at any character outside a numeral once the piece has reached
// twice the limit and 1 kB, and at any character at all at twice that, so that no piece grows with
// the text. Text up to the limit is one piece; the pieces, in order, are the whole text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

namespace ideographic_pieces {

inline constexpr std::size_t defaultLimit = 2048;
// A run this long without a word's end is no word: Latin letters are cut only past it.
inline constexpr std::size_t longestRun = 1024;

inline bool isMark(char32_t c) {
    return c == U'。' || c == U'！' || c == U'？' || c == U'、' || c == U'，' || c == U'；' || c == U'：' ||
           c == U'\n' || c == U'\r' || c == U'!' || c == U'?' || c == U',' || c == U';';
}

inline bool isNumeral(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９') ||
           std::u32string_view(U"〇零一二三四五六七八九十百千万億兆两点").find(c) != std::u32string_view::npos;
}

inline bool isKanaOrHan(char32_t c) {
    return (c >= 0x3041 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

inline bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
inline bool isKatakana(char32_t c) { return c >= 0x30A1 && c <= 0x30FA; }
inline bool isHan(char32_t c) { return isKanaOrHan(c) && !isHiragana(c) && !isKatakana(c); }
inline bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Kana that end the syllable of the kana before them (ゃ, ッ, ァ) and the iteration marks (ゝ).
inline bool endsASyllable(char32_t c) {
    return std::u32string_view(U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶゝゞ").find(c) != std::u32string_view::npos;
}

}  // namespace ideographic_pieces

inline std::vector<std::string_view> ideographicPieces(std::string_view text,
                                                       std::size_t limit = ideographic_pieces::defaultLimit) {
    using ideographic_pieces::isKanaOrHan, ideographic_pieces::isMark, ideographic_pieces::isNumeral,
        ideographic_pieces::isHiragana, ideographic_pieces::isKatakana, ideographic_pieces::isHan,
        ideographic_pieces::isBlank, ideographic_pieces::endsASyllable;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    char32_t previous = 0, beforePrevious = 0;
    const std::size_t runLimit = std::max(2 * limit, ideographic_pieces::longestRun);
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t at = position;
        const char32_t c = platform::unicode::decodeNext(text, position);
        const std::size_t length = at - start;
        // Most characters are short of the limit: the places are looked at only past it.
        const auto cutHere = [&] {
            if (length >= 2 * runLimit) return true;
            if (isNumeral(c)) return false;
            const bool afterMark = isMark(previous) && !isMark(c) && !isNumeral(beforePrevious);
            const bool betweenWords = 2 * length >= 3 * limit && !isNumeral(previous) &&
                                      ((isBlank(previous) && !isBlank(c)) || (isHiragana(previous) && (isHan(c) || isKatakana(c))));
            const bool betweenPlain = length >= 2 * limit && isKanaOrHan(previous) && isKanaOrHan(c) && !isNumeral(previous) &&
                                      !endsASyllable(c) && previous != U'っ' && previous != U'ッ';
            // Where betweenPlain waits for its place inside kana and Han, this does not cut.
            const bool betweenOther = length >= runLimit && !isNumeral(previous) &&
                                      !(isKanaOrHan(previous) && isKanaOrHan(c));
            return afterMark || betweenWords || betweenPlain || betweenOther;
        };
        if (length >= limit && cutHere()) {
            pieces.push_back(text.substr(start, length));
            start = at;
        }
        beforePrevious = previous;
        previous = c;
    }
    if (start < text.size() || pieces.empty()) pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace kestrune::tts
