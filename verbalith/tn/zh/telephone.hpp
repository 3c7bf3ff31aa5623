// Chinese written-to-spoken telephone numbers, read digit by digit in their groups:
// "+86 138 1234 5678" is "jia ba liu, yi san ba, yi er san si, wu liu qi ba". A plain
// run of digits is a number, not a telephone number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::telephone {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::telephone
