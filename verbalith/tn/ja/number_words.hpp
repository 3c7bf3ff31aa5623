// Japanese number words of written-to-spoken normalization, in lower-case romaji:
// groups of four digits counted in "man" (10^4) and "oku" (10^8), a count of oku of
// 10,000 or more read with "man" inside ("ichi man oku" is 10^12). A 1 drops before
// juu, hyaku and sen but not before man and oku; "sanbyaku", "roppyaku",
// "happyaku", "sanzen" and "hassen" are one word each.
// Every Japanese TN tagger that speaks a number goes through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::ja {

// Magnitudes below this have a reading; the taggers decline anything larger.
inline constexpr std::uint64_t READABLE_LIMIT = 10'000'000'000'000'000ULL;

// "zero" to "kyuu".
const DigitWords& digit_words();

// "zero" for 0, "mainasu " before a negative value. Only for magnitudes below
// READABLE_LIMIT.
std::string number_to_words(std::int64_t n);

// A value from 1 to READABLE_LIMIT - 1.
std::string unsigned_to_words(std::uint64_t n);

// One group of four digits, 0 to 9999; "" for 0.
std::string chunk_to_words(std::uint64_t n);

// The ASCII digits of the text as digit words joined by single spaces; every other
// character dropped.
std::string spell_digits(std::string_view text);

// Non-empty ASCII digits whose value is below READABLE_LIMIT; nothing otherwise.
std::optional<std::int64_t> readable_value(std::string_view digits);

}  // namespace verbalith::tn::ja
