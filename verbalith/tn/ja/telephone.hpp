// Japanese written-to-spoken telephone numbers, read digit by digit in their groups:
// "03-1234-5678" is "zero san, ichi ni san yon, go roku nana hachi", a leading "+"
// "purasu". A plain run of digits is a number, not a telephone number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::telephone {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::ja::telephone
