// German written-to-spoken telephone numbers, digit by digit and group by group:
// "+49 (30) 123-4567" is "plus vier neun, drei null, eins zwei drei, vier fuenf
// sechs sieben". Seven digits and a group separator at least.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/telephone_groups.hpp"

namespace verbalith::tn::de::telephone {

using verbalith::tn::split_phone_groups;

// The digits of one group as their words, joined by single spaces.
std::string spell_digit_group(std::string_view group);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::de::telephone
