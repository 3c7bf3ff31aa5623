// French written-to-spoken money: "1,50 €" is "un euro et cinquante centimes", "£1,01"
// "une livre et un penny", "$2 millions" "deux millions de dollars".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_money.hpp"

namespace verbalith::tn::fr::money {

// "une" for one unit of a feminine currency, "un" for any other.
std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency);

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency);

std::optional<std::string> parse(std::string_view span);

// The currency records and scale words, for the grammars.
const MoneyStyle& style();

}  // namespace verbalith::tn::fr::money
