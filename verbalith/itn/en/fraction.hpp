// English spoken-to-written fractions: "three quarters" is "3/4", "one half" "1/2",
// "three hundredths" "3/100". A numerator other than one needs a plural denominator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::fraction {

std::optional<std::string> parse(std::string_view span);

// A whole number and a fraction ("seven and three quarters" is "7 3/4", "four and a
// half" "4 1/2"), or nothing.
std::optional<std::string> parse_mixed(std::string_view span);

// A year after a word that dates it, read as a fraction of thirty-seconds with the word
// "seconds" after it ("In nineteen thirty seconds were scarce" came out "In 19/32 were
// scarce"): written back as the year and the word, "In 1930 seconds were scarce".
std::string years_before_seconds(std::string written, std::string_view spoken);

}  // namespace verbalith::itn::en::fraction
