// English number words of written-to-spoken normalization: the one source of number
// wording for every English TN tagger. Lower case, single spaces, no hyphens, no
// commas: 21 is "twenty one".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::tn::en {

// 0 to 999 without "and"; "" for 0.
std::string chunk_to_words(std::uint32_t n);

// The whole signed 64-bit range; "zero" for 0, "minus " before a negative value.
std::string number_to_words(std::int64_t n);

// With "and" inside the last group only ("one hundred and five"); "zero" for 0.
// Nothing from 10^21 on: there is no scale word above "quintillion".
std::optional<std::string> number_to_words_and(UInt128 n);

// Each ASCII digit as its word; every other character is dropped.
std::string spell_digits(std::string_view text);

}  // namespace verbalith::tn::en
