// Spanish written-to-spoken money: "$2.50" is "dos dolares con cincuenta centavos",
// "$21" "veintiun dolares", "£21" "veintiuno libras", "€3 mil millones" "tres mil
// millones de euros".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/european_money.hpp"

namespace verbalith::tn::es::money {

// "una" for one unit of a feminine currency, the short "un" at the end of the units
// of any other and of the cents always.
std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency);

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency);

std::optional<std::string> parse(std::string_view span);

// The currency records and scale words, for the grammars.
const MoneyStyle& style();

}  // namespace verbalith::tn::es::money
