// Rewrites the numbers of a Mandarin text as Chinese numerals, which the pinyin dictionaries can
// read: dates, times, money, percentages, fractions, decimals and integers, by 14 ordered rules,
// each run over the whole output of the one before.
//
//   MandarinNumberNormalizer::normalize("2024年3月5号");   // "二零二四年三月五日"
//   MandarinNumberNormalizer::cardinal(100010);           // "十万零一十"
//
// The rules compile once; every function is pure and may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::tts {

struct MandarinNumberNormalizer {
    static std::string normalize(std::string_view text);

    // 2 is always 二. From 10^16 on, the digits are read one by one.
    static std::string cardinal(std::int64_t value);

    // "12.50" -> 十二点五: the integer part as a number, the fraction digit by digit.
    static std::string decimal(std::string_view text);

    // Each digit as its word, "-" as 负, "." as 点; anything else is dropped.
    static std::string digitString(std::string_view text);
};

}  // namespace kestrune::tts
