// English written-to-spoken ranges: two quantities joined by "-", "+" or a lower-case
// "x", and "mid-" before a date. "5-10 km" is "five to ten kilometers", "1990-2000"
// "nineteen ninety to two thousand", "3+4" "three plus four", "5-10" "five - ten".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::range {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::range
