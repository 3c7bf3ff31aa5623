// English spoken-to-written money: "twenty dollars" is "$20", "five dollars and five
// cents" "$5.05", "two point five million dollars" "$2.5 million", "fifty cents"
// "$0.50", "five million won" "₩5 million". Cents of 100 or more, and amounts beyond
// 64 bits, are declined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::money {

// The words before "dollars": "fifteen hundred" is 1500, "one fifty" 150.
std::optional<std::int64_t> parse_money_number(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// A sentence's written cents after an amount in another currency are that currency's,
// no dollars: "9 euros $0.50" is "9 euros 50 cents".
std::string write_cents_after_other_currency(std::string written);

}  // namespace verbalith::itn::en::money
