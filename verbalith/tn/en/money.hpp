// English written-to-spoken money: an amount after a currency symbol ("$5", "£3.50",
// "€2.5M"), optionally a rate ("$12/hr"); cents up to two significant digits, a
// "point" reading beyond.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en {

// Number words of a money amount: "and" after the thousands ("one thousand and five").
std::string amount_words(std::int64_t n);

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::money {

std::optional<std::string> parse(std::string_view span);
// A sentence's amount: also with the currency after it ("25€").
std::optional<std::string> parse_in_sentence(std::string_view span);

}  // namespace verbalith::tn::en::money
