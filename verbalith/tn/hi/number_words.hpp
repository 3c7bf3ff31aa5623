// Hindi number words of written-to-spoken normalization, in romanised lower-case
// ASCII: every value 0 to 99 has its own word ("saat" 7, "saath" 60), larger values
// go by the Indian scale (hazaar, lakh, crore, arab, kharab) with no connecting word.
// Every Hindi TN tagger that speaks a number goes through these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi {

// The word of every value 0 to 99, indexed by the value.
const std::array<std::string_view, 100>& WORDS_0_TO_99();

// "shunya" to "nau".
const DigitWords& digit_words();

// The whole signed 64-bit range: "shunya" for 0, "rhin " before a negative value.
std::string number_to_words(std::int64_t n);

// By the scale ladder; "" for 0.
std::string unsigned_to_words(std::uint64_t n);

// The count in front of a scale word: one word below 100, else read with "sau"
// (2500 is "pachchees sau", 10000 "ek sau sau").
std::string small_number_to_words(std::uint64_t n);

// The ASCII digits of the text as digit words joined by single spaces; every other
// character dropped.
std::string spell_digits(std::string_view text);

}  // namespace verbalith::tn::hi
