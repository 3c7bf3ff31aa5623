// French spoken-to-written money, the symbol after the amount: "cinq euros et
// cinquante centimes" is "5,50 €", "mille deux cents dollars" "1 200 $", "deux
// millions d'euros" "2 millions d'euros". A count of 100 or more is no subunit: a form
// that would write it after the comma is not used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::money {

// The figures of a French number, thousands set apart by U+0020: "1 234".
std::optional<std::string> parse_money_number(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::fr::money
