// French number words of written-to-spoken normalization: lower case without
// accents, compounds under one hundred hyphenated ("quatre-vingt-dix").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr {

// The whole signed 64-bit range: "zero" for 0, "moins " before a negative value.
std::string number_to_words(std::int64_t n);

// "" for 0; "cents" only when the whole number is below 1000.
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 ("" for 0); with `pluralHundreds`, "deux cents" at its end.
std::string chunk_to_words(std::uint32_t n, bool pluralHundreds);

// The words of a number that counts a feminine noun: a last "un" is "une" ("vingt et une
// heures", "quatre-vingt-une minutes"); any other number is as it was.
std::string feminine_number(std::string words);

std::string spell_digits(std::string_view text);

// "zero" to "neuf".
const DigitWords& digit_words();

}  // namespace verbalith::tn::fr
