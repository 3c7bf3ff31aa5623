// Turns Japanese prose into the phoneme text of the Kokoro Japanese voice: the text is prepared
// (range tildes before digits, rare katakana, compatibility forms, digits written as kanji
// numerals), split into words by the lattice tokenizer, the words of a number joined into one
// read as it is said (三百 さんびゃく), each word's reading mapped kana by kana onto the phoneme
// table (ʲ palatalization, ɯ, ɾ, ligature affricates, ː for ー, ʔ for っ, the moraic nasal by the
// next sound), and the words joined with single spaces. All-ASCII words pass unchanged.
//
//   JapaneseRomanizer::phonemize("学校", tokenizer, words);  // "ɡaʔkoː"
//
// Pure functions over tables built once. Time is linear in the text; a stop request ends
// phonemize() with CancellationError.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_latin_reader.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"

namespace kestrune::tts {

struct JapaneseRomanizer {
    // Category indices of the standard character definitions.
    static constexpr std::int64_t kanjiType = 2;
    static constexpr std::int64_t symbolType = 3;
    static constexpr std::int64_t hiraganaType = 6;
    static constexpr std::int64_t katakanaType = 7;

    struct Word {
        std::string surface;
        std::string hira;
        std::int64_t charType = 0;
        // A counter read with its number, or a format's number before its counter: the dictionary
        // joins no word after it to it.
        bool counter = false;
    };

    struct Token {
        std::string surface;
        bool space = false;
        bool operator==(const Token&) const = default;
    };

    // The dictionary words that merge a run of tokenizer words into one. It knows its longest
    // member, so the merge never tries a longer candidate.
    class WordSet {
    public:
        WordSet() = default;
        WordSet(std::initializer_list<std::string> words);
        void insert(std::string word);
        bool contains(std::string_view word) const { return words_.find(word) != words_.end(); }
        bool empty() const { return words_.empty(); }
        std::size_t longestByteCount() const { return longest_; }
        bool operator==(const WordSet& other) const { return words_ == other.words_; }

    private:
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        };
        std::unordered_set<std::string, Hash, std::equal_to<>> words_;
        std::size_t longest_ = 0;
    };

    // With `english`, an English word is said by its pronunciation (JapaneseLatinReader::inKana).
    static std::string phonemize(std::string_view text, const JapaneseTokenizer& tokenizer, const WordSet& words,
                                 const std::stop_token& stop = {},
                                 const JapaneseLatinReader::EnglishPronunciation& english = {});
    static std::string foldingHalfWidthForms(std::string_view text);
    // The text as the text normalizer is given it: half-width forms folded, signs of arithmetic in
    // words (√ ルート, ± プラスマイナス), and ten minutes in digits (10分) kept a count, which the
    // normalizer writes 十分, the spelling of "enough".
    static std::string beforeNormalizing(std::string_view text);
    // With `words` (none: no list to go by), a word in small letters is romaji only where it spells
    // one of them.
    static std::string normalize(std::string_view text, const WordSet* words = nullptr,
                                 const JapaneseLatinReader::EnglishPronunciation& english = {});
    // Each run of words that are kanji numerals and together form a number becomes one word
    // with the number reader's reading (三 百 -> さんびゃく); other words stay as they are.
    // Digits written in place that begin with 〇 or are joined by separators (a telephone number)
    // are read one by one.
    static std::vector<Word> readingNumbers(const std::vector<Word>& words);
    // Each number followed by a counter, across words, becomes the number and the counter with
    // the readings the pair is said with (三本 さん ぼん, 二人 ふたり); 十分 is ten minutes only
    // after a time or before a span of time, and 分 before の and a number is a fraction; 行 is a
    // line of text (ぎょう), with or without a number.
    static std::vector<Word> readingCounters(const std::vector<Word>& words);
    // A kanji compound the dictionary lacks, `next` the word after it: each kanji's Sino-Japanese
    // reading in katakana (簡体 カンタイ), or empty when a kanji has none or kana after it make it a
    // verb's stem.
    // `given` holds, where not empty, the reading to use for a kanji in place of the table's.
    static std::string onReading(std::string_view surface, std::string_view next, const std::vector<std::string_view>& given = {});
    static std::string katakanaToHiragana(std::string_view text);
    static bool isDecimalDigit(std::string_view character);
    // The longest run of same-category words from each word on that is a dictionary word becomes
    // one word, then each word one token.
    static std::vector<Token> romajiTokens(const std::vector<Word>& words, const WordSet& dictionaryWords,
                                           const std::stop_token& stop = {});
    static std::string romajiWord(const Word& word);
    static std::string singleMapping(const std::optional<std::string>& previous, const std::string& current,
                                     const std::optional<std::string>& next);
    static std::optional<std::string> addDakuten(std::string_view character);
    static std::string removingSpacesAroundGlottalStop(std::string_view text);
};

}  // namespace kestrune::tts
