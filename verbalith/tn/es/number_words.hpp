// Spanish number words of written-to-spoken normalization: lower case, ASCII, no
// accents ("dieciseis", "millon"); long scale, so 10^9 is "mil millones".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::es {

// The whole signed 64-bit range: "cero" for 0, "menos " before a negative value.
std::string number_to_words(std::int64_t n);

// "" for 0. A count of millions or billions of 1000 or more is spoken with these
// same words ("mil millones"); a count is never shortened ("veintiuno mil").
std::string unsigned_to_words(std::uint64_t n);

// One group, 0 to 999 ("" for 0); "cien" only for exactly 100.
std::string chunk_to_words(std::uint32_t n);

// Number words with a final "uno" shortened before a noun: "uno" is "un", "treinta y
// uno" "treinta y un", "veintiuno" "veintiun"; any other text unchanged.
std::string apocope_uno(std::string_view words);

std::string spell_digits(std::string_view text);

// "cero" to "nueve".
const DigitWords& digit_words();

}  // namespace verbalith::tn::es
