// Chinese number words of written-to-spoken normalization, in toneless pinyin: values
// are read by groups of four digits ("wan" 10^4, "yi" 10^8, "zhao" 10^12, "jing"
// 10^16), two is always "er", and "ling" stands for missing hundreds inside a group
// and once before a final remainder below 1000 after a scale group. Every Chinese TN
// tagger that speaks a number goes through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::zh {

// "ling" to "jiu".
const DigitWords& digit_words();

// The whole signed 64-bit range: "ling" for 0, "fu " before a negative value.
std::string number_to_words(std::int64_t n);

// By the scales of ten thousand; "" for 0.
std::string unsigned_to_words(std::uint64_t n);

// One group of four digits, 0 to 9999 (callers never pass more); "" for 0. The bare
// "shi" is used only when the whole group is 10 to 19.
std::string wan_group_to_words(std::uint64_t n);

// The ASCII digits of the text as digit words joined by single spaces; every other
// character dropped.
std::string spell_digits(std::string_view text);

// The spoken items joined by single spaces.
std::string join_spoken(const std::vector<std::string>& items);

}  // namespace verbalith::tn::zh
