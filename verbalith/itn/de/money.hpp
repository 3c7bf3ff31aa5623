// German spoken-to-written money: "zwei euro und fünfzig cent" is "€2,50", "zwei euro
// fünfzig" "€2,50", "drei millionen dollar" "$3 millionen", "fünfzig cent" "€0,50".
// A count of 100 or more after the currency word is no subunit of the amount: that
// form is not used and the next one is tried.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::money {

// Digit words, one digit each; nothing for no words or a word that is no digit word.
std::optional<std::string> parse_decimal_digits(std::string_view text);
std::optional<std::string> parse_simple_money(std::string_view text);
std::optional<std::string> parse_cents_only(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::money
