// German written-to-spoken money: "€2,02" is "zwei euro und zwei cent", "2 EUR" "zwei
// euro", "€1" "ein euro", "€ 2,5 millionen" "zwei komma fuenf millionen euro".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_money.hpp"

namespace verbalith::tn::de::money {

// "ein" for one unit; cents as the number words say them ("eins cent").
std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency);

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency);

std::optional<std::string> parse(std::string_view span);

// The currency records and scale words, for the grammars.
const MoneyStyle& style();

}  // namespace verbalith::tn::de::money
