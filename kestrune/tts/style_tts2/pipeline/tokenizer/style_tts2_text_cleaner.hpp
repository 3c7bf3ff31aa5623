// The StyleTTS2 symbol vocabulary: pad "$", punctuation and space, Latin letters and phonetic
// symbols, each symbol's position being its token id. Symbols are characters (grapheme
// clusters): an apostrophe with U+0329 below is one symbol. Text is compared under canonical
// equivalence, so "c" + U+0327 finds "ç". Pure; the tables are built once.
//
//   StyleTTS2TextCleaner::encode("hɛˈloʊ", true);   // {0, 50, 86, 156, 54, 57, 135}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

struct StyleTTS2TextCleaner {
    static constexpr std::string_view padSymbol = "$";
    static const std::string& punctuation();
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const std::string& ipaLetters();
    static const std::vector<std::string>& symbols();
    static const std::unordered_map<std::string, std::int32_t>& dictionary();
    static int vocabularySize() { return static_cast<int>(symbols().size()); }

    // Ids of the known characters in order (the pad id first when asked); others are skipped.
    static std::vector<std::int32_t> encode(std::string_view text, bool prependPad);
};

}  // namespace kestrune::tts
