// English spoken-to-written fractions: "three quarters" is "3/4", "one half" "1/2",
// "three hundredths" "3/100". A numerator other than one needs a plural denominator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::fraction {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::fraction
