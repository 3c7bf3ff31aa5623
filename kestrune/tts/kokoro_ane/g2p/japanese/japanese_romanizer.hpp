// Turns Japanese prose into the phoneme text of the Kokoro Japanese voice: the text is prepared
// (range tildes before digits, rare katakana, compatibility forms, digits written as kanji
// numerals), split into words by the lattice tokenizer, the words of a number joined into one
// read as it is said (三百 さんびゃく), each word's reading mapped kana by kana onto the phoneme
// table (ʲ palatalization, ɯ, ɾ, ligature affricates, ː for ー, ʔ for っ, the moraic nasal by the
// next sound), and the words joined with single spaces. All-ASCII words pass unchanged.
//
//   JapaneseRomanizer::phonemize("学校", tokenizer, words);  // "ɡaʔkoː"
//
// Pure functions over tables built once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"

namespace kestrune::tts {

struct JapaneseRomanizer {
    // Category indices of the standard character definitions.
    static constexpr std::int64_t symbolType = 3;
    static constexpr std::int64_t hiraganaType = 6;
    static constexpr std::int64_t katakanaType = 7;

    struct Word {
        std::string surface;
        std::string hira;
        std::int64_t charType = 0;
    };

    struct Token {
        std::string surface;
        bool space = false;
        bool operator==(const Token&) const = default;
    };

    using WordSet = std::unordered_set<std::string>;

    static std::string phonemize(std::string_view text, const JapaneseTokenizer& tokenizer, const WordSet& words);
    static std::string foldingHalfWidthForms(std::string_view text);
    static std::string normalize(std::string_view text);
    // Each run of words that are kanji numerals and together form a number becomes one word
    // with the number reader's reading (三 百 -> さんびゃく); other words stay as they are.
    static std::vector<Word> readingNumbers(const std::vector<Word>& words);
    static std::string katakanaToHiragana(std::string_view text);
    static bool isDecimalDigit(std::string_view character);
    static std::vector<Token> romajiTokens(const std::vector<Word>& words, const WordSet& dictionaryWords);
    static std::string romajiWord(const Word& word);
    static std::string singleMapping(const std::optional<std::string>& previous, const std::string& current,
                                     const std::optional<std::string>& next);
    static std::optional<std::string> addDakuten(std::string_view character);
    static std::string removingSpacesAroundGlottalStop(std::string_view text);
};

}  // namespace kestrune::tts
