// Reads a run of ASCII digits the way it is said in Japanese, in hiragana: up to nine digits as a
// number with the units じゅう, ひゃく, せん, まん, おく and their sound changes (さんびゃく, はっせん,
// いっせん before a larger unit), ten or more digit by digit. Pure.
//
//   JapaneseNumberReader::hiragana("11000");  // "いちまんいっせん"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct JapaneseNumberReader {
    using Digits = std::vector<char>;

    // Commas are dropped first; never fails.
    static std::string hiragana(std::string_view digits);

    // The parts; each returns pieces separated by spaces.
    static std::string convert(const Digits& digits);
    static std::string one(char digit);
    static std::string two(const Digits& digits);
    static std::string three(const Digits& digits);
    static std::string four(const Digits& digits, bool standalone);
    static std::string longNumber(const Digits& digits);
};

}  // namespace kestrune::tts
