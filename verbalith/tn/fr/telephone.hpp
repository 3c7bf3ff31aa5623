// French written-to-spoken telephone numbers, digit by digit and group by group:
// "01 23 45 67 89" is "zero un, deux trois, quatre cinq, six sept, huit
// neuf". Seven digits and a group separator at least.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::fr::telephone {

using verbalith::tn::split_phone_groups;

// The digits of one group as their words, joined by single spaces.
std::string spell_digit_group(std::string_view group);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::telephone
