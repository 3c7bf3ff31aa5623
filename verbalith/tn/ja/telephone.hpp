// Japanese written-to-spoken telephone numbers, read digit by digit in their groups:
// "03-1234-5678" is "zero san, ichi ni san yon, go roku nana hachi", a leading "+"
// "purasu". A plain run of digits is a number, not a telephone number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::ja::telephone {

std::optional<std::string> parse(std::string_view span);

// The digit groups between spaces, "(", ")", "-" and "."; other characters skipped.
std::vector<std::string> split_phone_groups(std::string_view text);

// The group's digits as digit words joined by single spaces.
std::string spell_digit_group(std::string_view group);

}  // namespace verbalith::tn::ja::telephone
