// English written-to-spoken angles in degrees, minutes and seconds, and hour angles:
// "+22° 00′ 52″" is "plus twenty two degrees zero minutes fifty two seconds",
// "48°51'24\"" "forty eight degrees fifty one minutes twenty four seconds",
// "40°26′46″N" "... forty six seconds north", "05h 34m 31.9s" "five hours thirty four
// minutes thirty one point nine seconds".
// Degrees alone are the measure tagger's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::angle {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::angle
