// English written-to-spoken quantities with a unit: "5 km" is "five kilometers",
// "25°C" "twenty five degrees Celsius", "3x4 m2" "three by four square meters",
// "60 km/min" "sixty kilometers per minute".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::tn::en::measure {

struct UnitInfo {
    std::string_view singular;
    std::string_view plural;
};

// The 56 unit keys, built once on first use.
const std::unordered_map<std::string_view, UnitInfo>& UNITS();

std::optional<std::string> parse(std::string_view span);

// "3x4 m2": two integers joined by "x" and an area or volume suffix.
std::optional<std::string> parse_dimension(std::string_view span);

}  // namespace verbalith::tn::en::measure
