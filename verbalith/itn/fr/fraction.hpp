// French spoken-to-written fractions: "un tiers" is "1/3", "deux et demi" "2 1/2",
// "une quatre-vingt-dixième" "1/90". There is no sign word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::fraction {

std::optional<std::string> parse_simple_fraction(std::string_view text);
std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::fr::fraction
