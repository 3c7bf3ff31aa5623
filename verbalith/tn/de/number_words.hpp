// German number words of written-to-spoken normalization: lower case, ASCII only,
// umlauts as two letters ("fuenf"), sharp s as "ss" ("dreissig"). Every German TN
// tagger that speaks a number goes through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::de {

// The whole signed 64-bit range: "null" for 0, "minus " before a negative value.
std::string number_to_words(std::int64_t n);

// "" for 0. Counts of billions beyond 999 are spoken with these same words.
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 ("" for 0); a count ending in 1 keeps "eins".
std::string chunk_to_words(std::uint32_t n);

// 0 to 99: "eins", "zwoelf", "einundzwanzig".
std::string two_digit_to_words(std::uint32_t n);

std::string spell_digits(std::string_view text);

// "null" to "neun".
const DigitWords& digit_words();

}  // namespace verbalith::tn::de
