// Reads a run of ASCII digits the way it is said in Japanese, in hiragana: up to nine digits as a
// number with the units じゅう, ひゃく, せん, まん, おく and their sound changes (さんびゃく, はっせん,
// いっせん before a larger unit), ten or more digit by digit. A number written in kanji numerals
// (三百, 二千二十四, 二〇二四) is first turned into its digits, so it is read the same way. Pure.
//
//   JapaneseNumberReader::hiragana("11000");                           // "いちまんいっせん"
//   JapaneseNumberReader::hiragana(*JapaneseNumberReader::kanjiDigits("三百"));  // "さんびゃく"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct JapaneseNumberReader {
    using Digits = std::vector<char>;

    // Commas are dropped first; never fails.
    static std::string hiragana(std::string_view digits);

    // A digit run as kanji numerals: 1 to 9 digits without a leading zero as the number with its
    // units (2024 -> 二千二十四, 10 -> 十, 10000 -> 一万), any other run digit by digit (007 -> 〇〇七).
    static std::string kanjiNumerals(std::string_view digits);
    // Whether a character is one of 〇一二三四五六七八九十百千万億.
    static bool isKanjiNumeral(std::string_view character);
    // The digits of a run of kanji numerals that reads as one number below 10^9: digits in place
    // (二〇二四, three or more of them or one 〇) or digits with the units 十百千万億 in their order
    // (三百, 一億二千万), or a lone 〇. None for any other single numeral, which the dictionary reads
    // in its words (一人, 三日, 千葉), for two plain digits (二三日 is "two or three days"), and for
    // runs that are no number (万一).
    static std::optional<std::string> kanjiDigits(std::string_view run);

    // The digits of a run of kanji numerals before a counter: those of kanjiDigits(), and a lone
    // numeral's too (三 -> 3, 十 -> 10).
    static std::optional<std::string> countDigits(std::string_view run);
    // The digits of a run of the numerals 〇 to 九 written in place (〇三 -> 03); none when the run
    // holds a unit or anything else.
    static std::optional<std::string> placeDigits(std::string_view run);
    // Each digit's reading in turn, as a telephone number is said (03 -> ゼロさん).
    static std::string digitByDigit(std::string_view digits);

    // The parts; each returns pieces separated by spaces.
    static std::string convert(const Digits& digits);
    static std::string one(char digit);
    static std::string two(const Digits& digits);
    static std::string three(const Digits& digits);
    static std::string four(const Digits& digits, bool standalone);
    static std::string longNumber(const Digits& digits);
};

}  // namespace kestrune::tts
