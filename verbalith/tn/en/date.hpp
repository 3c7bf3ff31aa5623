// English written-to-spoken dates: word dates ("January 5, 2020"), numeric dates
// ("25/12/2020", "2020-01-05"), decades ("1980s"), quarters ("3 Q 21"), eras
// ("44 BC") and bare years ("1984").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en {

// The full lower-case month of a name or abbreviation ("SEPT." is "september").
std::optional<std::string> parse_month(std::string_view text);

// 1 to 31, suffixes stripped without checking them ("2st" is 2).
std::optional<std::uint32_t> parse_day(std::string_view text);

// "nineteen eighty four", "two thousand five", "nineteen oh five".
std::string verbalize_year(std::uint32_t year);

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::date {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::date
