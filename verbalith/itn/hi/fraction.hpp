// Hindi spoken-to-written fractions in Devanagari digits: "तीन बटा चार" is "३/४",
// "दो सही तीन बटा चार" "२ ३/४", "तीन चौथाई" "३/४", and a modifier before a small
// number "साढ़े तीन" "३ १/२". A modifier before a scale word or a time word is left
// to the cardinal and time readings ("साढ़े तीन सौ" is 350).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::fraction {

// From the position, through the numeric words, a scale word comes before any other.
bool has_scale_word(std::span<const std::string_view> words, std::size_t position);

// "बजे", "बजकर", "बजके", "घंटे", "घंटा".
bool is_non_fraction_context(std::string_view word);

// "<numerator words> बटा <denominator words>" at the position: the written fraction
// and the number of words it takes.
std::optional<std::pair<std::string, std::size_t>> try_parse_bata_fraction(std::span<const std::string_view> words,
                                                                           std::size_t position);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::fraction
