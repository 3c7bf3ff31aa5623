// English written-to-spoken numbers in scientific notation: "1.2e-5" is "one point two
// times ten to the power of minus five", "6.022×10²³" "six point zero two two times ten
// to the power of twenty three", "10^6" "ten to the power of six"; a unit after them is
// said in the plural ("5.97 × 10^24 kg": "... kilograms").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::scientific {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::scientific
