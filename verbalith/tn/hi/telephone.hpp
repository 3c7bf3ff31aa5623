// Hindi written-to-spoken telephone numbers, read digit by digit in their groups:
// "+91 98765 43210" is "plus nau ek, nau aath saat chhah paanch, chaar teen do ek
// shunya". A plain run of digits is a number, not a telephone number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::telephone {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::hi::telephone
